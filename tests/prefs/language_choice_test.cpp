/*
 * Checks how the start language is chosen. A settings value, when present, decides alone;
 * otherwise the locale command is asked, and the environment variables count only when it gives no
 * usable text, with French as the last resort. A fake runner supplies the command's outcome and
 * records its calls, which shows whether it ran. The path from the settings file to the current
 * language is followed as well.
 */
#include "prefs/language_choice.hpp"

#include <gtest/gtest.h>

#include "platform/os/file_io.hpp"
#include "prefs/settings_store.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

// Builds the outcome of a command that started and ended, so that only its exit code and output
// vary between cases.
ProcessResult exited(int code, std::string out) {
  ProcessResult r;
  r.started = true;
  r.exited = true;
  r.exit_code = code;
  r.stdout_text = std::move(out);
  return r;
}

TEST(LanguageChoice, SettingsValueDecidesFirst) {
  struct Case {
    const char* lang;
    Language want;
  };
  // The comparison with "en" ignores letter case but takes the whole text, so a trailing blank or
  // "en_US" gives French. Even an empty text counts as an answer.
  for (const Case& c :
       {Case{"en", Language::En}, Case{"EN", Language::En}, Case{"eN", Language::En},
        Case{"en ", Language::Fr}, Case{"en_US", Language::Fr}, Case{"", Language::Fr},
        Case{"de", Language::Fr}}) {
    SCOPED_TRACE(c.lang);
    // The runner would answer English, so a French result with no recorded call shows that the
    // setting decided alone.
    FakeProcessRunner runner(exited(0, "en_US"));
    EXPECT_EQ(decide_start_language(std::string(c.lang), FakeEnv(), runner), c.want);
    EXPECT_TRUE(runner.calls.empty());
  }
}

TEST(LanguageChoice, LocaleCommandThenEnvironment) {
  const ProcessResult not_started{};
  struct Case {
    const char* name;
    ProcessResult command;
    std::map<std::string, std::string, std::less<>> vars;
    Language want;
  };
  // The first usable source decides: a leading "fr" in either letter case means French, other text
  // English. So "C" in LC_ALL gives English although LANG says fr_FR.
  const Case cases[] = {
      {"command fr, trimmed", exited(0, "  fr_FR\n"), {{"LANG", "en_US"}}, Language::Fr},
      {"command one letter", exited(0, "f"), {}, Language::En},
      {"command fails", exited(1, "fr_FR"), {{"LANG", "en_US"}}, Language::En},
      {"command blank", exited(0, " \n"), {{"LANG", "fr_CA"}}, Language::Fr},
      {"empty LC_MESSAGES skipped",
       not_started,
       {{"LC_MESSAGES", ""}, {"LANG", "fr_FR.UTF-8"}},
       Language::Fr},
      {"LC_ALL C", not_started, {{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, Language::En},
      {"invalid UTF-8 skipped",
       not_started,
       {{"LC_ALL", "fr\xff"}, {"LANG", "de_DE"}},
       Language::En},
      {"upper-case FR", not_started, {{"LANG", "FR_fr"}}, Language::Fr},
      {"nothing at all", not_started, {}, Language::Fr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProcessRunner runner(c.command);
    EXPECT_EQ(decide_start_language(std::nullopt, FakeEnv(c.vars), runner), c.want);
    // Asserted rather than expected, because the next lines read calls[0].
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].program, "defaults");
    EXPECT_EQ(runner.calls[0].args, (std::vector<std::string>{"read", "-g", "AppleLocale"}));
    EXPECT_EQ(runner.calls[0].timeout, kLocaleCommandTimeout);
  }
}

// On Linux the "defaults" command is expected to give no locale, which leaves LANG to decide.
TEST(LanguageChoice, RealRunnerOnLinuxFallsToTheEnvironment) {
  PosixProcessRunner runner;
  EXPECT_EQ(decide_start_language(std::nullopt, FakeEnv(Vars{{"LANG", "fr_FR.UTF-8"}}), runner),
            Language::Fr);
  EXPECT_EQ(decide_start_language(std::nullopt, FakeEnv(Vars{{"LANG", "en_GB.UTF-8"}}), runner),
            Language::En);
}

// Puts the language back to French when the test ends, even through a failed ASSERT, because the
// current language outlives the test.
struct LanguageGuard {
  ~LanguageGuard() { set_current_language(Language::Fr); }
};

TEST(LanguageChoice, StartChoiceReadsTheSettingsFileOfHome) {
  LanguageGuard guard;
  struct Case {
    const char* name;
    const char* file;  // nullptr: no file
    bool runs_command;
    Language want;
  };
  // LANG is English in each case, so French can only come from the file. A repeated "lang" key
  // makes the whole file unusable, and its "fr" is not taken.
  const Case cases[] = {
      {"lang decides", R"({"lang":"EN"})", false, Language::En},
      {"lang other text", R"({"lang":"de"})", false, Language::Fr},
      {"null lang", R"({"lang":null,"theme":"dark"})", true, Language::En},
      {"no file", nullptr, true, Language::En},
      {"refused file", R"({"lang":"fr","lang":"fr"})", true, Language::En},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder home;
    FakeEnv env = home.home_env();
    env.set("LANG", "en_US.UTF-8");
    if (c.file) {
      const auto path = settings_path(env);
      ASSERT_TRUE(create_folders(path->substr(0, path->rfind('/'))));
      ASSERT_TRUE(write_file_atomically(*path, c.file));
    }
    FakeProcessRunner runner;  // the command cannot be started
    // Starting from the opposite language makes a choice that changes nothing fail.
    set_current_language(c.want == Language::En ? Language::Fr : Language::En);
    choose_start_language(load_settings(env), env, runner);
    EXPECT_EQ(current_language(), c.want);
    EXPECT_EQ(runner.calls.size(), c.runs_command ? 1u : 0u);
  }
}

}  // namespace
}  // namespace morv
