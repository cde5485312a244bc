/*
 * Decides whether the interface starts in French or English and makes the answer process-wide. The
 * first source with a usable value wins: the stored setting, then the locale command, then the
 * environment. The two tests lean opposite ways: a stored "de" gives French, while a locale of
 * "de_DE" gives English.
 */
#include "prefs/language_choice.hpp"

#include "base/text_util.hpp"

namespace morv {
namespace {

Language from_locale_text(std::string_view lowered) {
  return lowered.starts_with("fr") ? Language::Fr : Language::En;
}

}  // namespace

Language language_from_setting(std::string_view lang) {
  return lang.size() == 2 && to_lower_ascii(lang) == "en" ? Language::En : Language::Fr;
}

Language decide_start_language(const std::optional<std::string>& settings_lang, const Env& env,
                               ProcessRunner& runner) {
  if (settings_lang) return language_from_setting(*settings_lang);

  const ProcessResult locale =
      runner.run("defaults", {"read", "-g", "AppleLocale"}, kLocaleCommandTimeout);
  if (locale.started && locale.exited && locale.exit_code == 0) {
    // Trimming removes the line end after the command's output, and output that is blank falls
    // through to the environment variables.
    const std::string text = to_lower_utf8(trim_unicode(utf8_lossy(locale.stdout_text)));
    if (!text.empty()) return from_locale_text(text);
  }

  // LC_ALL comes first because it overrides the other two under POSIX; an empty value counts as
  // unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = env.get(name);
    if (!value) continue;
    // Lower-cased but not trimmed: a value of spaces still decides (English).
    const std::string lowered = to_lower_utf8(*value);
    if (!lowered.empty()) return from_locale_text(lowered);
  }
  return Language::Fr;
}

void choose_start_language(const Settings& settings, const Env& env, ProcessRunner& runner) {
  set_current_language(decide_start_language(settings.lang, env, runner));
}

std::string_view language_setting(Language language) {
  return language == Language::En ? "en" : "fr";
}

}  // namespace morv
