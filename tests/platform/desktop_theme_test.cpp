// The desktop's light or dark choice, from the portal or else gsettings,
// through a scripted process runner.
#include "platform/os/desktop_theme.hpp"

#include <gtest/gtest.h>

#include <map>

namespace morv {
namespace {

// Answers per program; a program without an answer cannot be started.
class ScriptedRunner final : public ProcessRunner {
 public:
  std::map<std::string, ProcessResult> answers;
  // Programs in the order they were requested, including those that could not start, so the test
  // can tell whether the second source was consulted.
  std::vector<std::string> asked;
  ProcessResult run(const std::string& program, const std::vector<std::string>&,
                    std::chrono::milliseconds timeout) override {
    asked.push_back(program);
    // Checked on each run, so a call with another time limit fails whatever the answer is.
    EXPECT_EQ(timeout, kDesktopThemeTimeout);
    auto it = answers.find(program);
    // The default result stands for a program that did not start.
    return it == answers.end() ? ProcessResult{} : it->second;
  }
};

// A process that started, ended with code 0 and printed the given text, with nothing on its error
// stream.
ProcessResult replied(std::string out) { return {true, true, 0, std::move(out), ""}; }

TEST(DesktopTheme, PortalFirstThenGsettings) {
  // One ran to its end with code 1, the other started but did not finish; neither may be taken as
  // an answer.
  const ProcessResult failed{true, true, 1, "", "No such interface"};
  const ProcessResult timed_out{true, false, -1, "", ""};
  struct Case {
    const char* name;
    // No value means the program cannot be started.
    std::optional<ProcessResult> portal, gsettings;
    // No value means that the preference is unknown, which differs from false for light.
    std::optional<bool> dark;
    size_t asked;
  };
  // A portal answer settles the matter, so asked is 1 and a contradicting gsettings reply is never
  // read. The portal value 1 means dark, while 2 and 0 both give light. Once the portal fails,
  // gsettings decides, and a value it does not know leaves the result empty.
  const Case cases[] = {
      {"portal dark", replied("(<<uint32 1>>,)\n"), replied("'default'\n"), true, 1},
      {"portal light", replied("(<<uint32 2>>,)\n"), replied("'prefer-dark'\n"), false, 1},
      {"portal without preference", replied("(<<uint32 0>>,)\n"), std::nullopt, false, 1},
      {"no portal, gsettings dark", failed, replied("'prefer-dark'\n"), true, 2},
      {"gsettings light", std::nullopt, replied("'prefer-light'\n"), false, 2},
      {"gsettings default", std::nullopt, replied("'default'\n"), false, 2},
      {"gsettings unknown value", std::nullopt, replied("'sepia'\n"), std::nullopt, 2},
      {"gsettings fails", failed, failed, std::nullopt, 2},
      {"gsettings hangs", timed_out, timed_out, std::nullopt, 2},
      {"nothing installed", std::nullopt, std::nullopt, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRunner runner;
    // Left out of the map when the case has no answer, so the runner reports it as not started.
    if (c.portal) runner.answers["gdbus"] = *c.portal;
    if (c.gsettings) runner.answers["gsettings"] = *c.gsettings;
    EXPECT_EQ(desktop_prefers_dark(runner), c.dark);
    EXPECT_EQ(runner.asked.size(), c.asked);
  }
}

}  // namespace
}  // namespace morv
