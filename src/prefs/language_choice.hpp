// The interface language: chosen at process start (the settings value first,
// then the system locale command, then the locale environment variables) and
// switched later by the user, which is remembered in the settings.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/i18n.hpp"
#include "platform/os/env.hpp"
#include "platform/os/process_runner.hpp"
#include "prefs/settings.hpp"

namespace morv {

// A hanging locale command must not block start-up.
inline constexpr std::chrono::milliseconds kLocaleCommandTimeout{2000};

// The settings' "lang": English only for exactly "en" in any ASCII case.
Language language_from_setting(std::string_view lang);

// The start-up decision without the settings file: `settings_lang` is the
// stored "lang" when the file was read and holds one.
Language decide_start_language(const std::optional<std::string>& settings_lang, const Env& env,
                               ProcessRunner& runner);

// The start-up decision with the settings as read at start (load_settings:
// the defaults, without "lang", when the file cannot be used); the result
// becomes the process-wide language. Runs before any window exists.
void choose_start_language(const Settings& settings, const Env& env, ProcessRunner& runner);

// The settings' "lang" that stores `language`: "en" or "fr".
std::string_view language_setting(Language language);

}  // namespace morv
