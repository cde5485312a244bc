// The interface language: chosen at process start (the settings value first,
// then the system locale command, then the locale environment variables) and
// switched later by the user, which is remembered in the settings.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "i18n.hpp"
#include "platform/os/env.hpp"
#include "platform/os/process_runner.hpp"
#include "result.hpp"

namespace morv {

// A hanging locale command must not block start-up.
inline constexpr std::chrono::milliseconds kLocaleCommandTimeout{2000};

// The settings' "lang": English only for exactly "en" in any ASCII case.
Language language_from_setting(std::string_view lang);

// The start-up decision without the settings file: `settings_lang` is the
// stored "lang" when the file was read and holds one.
Language decide_start_language(const std::optional<std::string>& settings_lang, const Env& env,
                               ProcessRunner& runner);

// The start-up decision with the settings file of `env`'s HOME; the result
// becomes the process-wide language. Runs before any window exists.
void choose_start_language(const Env& env, ProcessRunner& runner);

// Switches the process-wide language first, so that a failed write still
// changes the running editor, then stores "en" or "fr" as "lang".
Status set_language(Language language, const Env& env = process_env());

}  // namespace morv
