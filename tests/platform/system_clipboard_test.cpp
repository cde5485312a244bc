/*
 * Checks the choice of clipboard tool and the commands run with it, with no real tool or session.
 * The tool comes from a fake environment and a scratch PATH folder. CommandSystemClipboard is then
 * driven over a fake process runner that answers with a canned result and records each call, so
 * the tests see both the exact arguments sent and what is made of the output.
 */
#include "platform/os/system_clipboard.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_folder.hpp"

namespace morv {
namespace {

using Tool = CommandSystemClipboard::Tool;
using std::chrono::milliseconds;

TEST(SystemClipboard, ToolFollowsTheSession) {
  testing::TempFolder bin;
  const std::string wl = bin.path() + "/wl-paste";
  std::ofstream(wl) << "#!/bin/sh\n";
  chmod(wl.c_str(), 0755);
  testing::TempFolder empty;
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    Tool expected;
  };
  // Wayland alone is not enough: wl-paste must also be found on PATH. An empty WAYLAND_DISPLAY
  // counts as no Wayland. Xclip is the fallback and is not looked up, since no folder here holds
  // it.
  const Case cases[] = {
      {"Wayland with wl-paste", {{"WAYLAND_DISPLAY", "wayland-0"}, {"PATH", bin.path()}},
       Tool::WlPaste},
      {"Wayland without wl-paste",
       {{"WAYLAND_DISPLAY", "wayland-0"}, {"PATH", empty.path()}}, Tool::Xclip},
      {"empty WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", ""}, {"PATH", bin.path()}},
       Tool::Xclip},
      {"X11", {{"DISPLAY", ":0"}, {"PATH", bin.path()}}, Tool::Xclip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clipboard_tool_for(FakeEnv(c.vars)), c.expected);
  }
}

TEST(SystemClipboard, CommandsOfEachTool) {
  struct Case {
    Tool tool;
    std::string program;
    std::vector<std::string> list_args;
    std::vector<std::string> read_args;
  };
  const Case cases[] = {
      {Tool::Xclip, "xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"},
       {"-selection", "clipboard", "-t", "image/png", "-o"}},
      {Tool::WlPaste, "wl-paste", {"--list-types"}, {"--no-newline", "--type", "image/png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // The same output answers both calls. As a list, its stray \r and empty line must vanish,
    // leaving three types; as data it must come back untouched, 8 + 11 + 1 + 10 = 30 bytes.
    auto runner = std::make_shared<FakeProcessRunner>(
        ProcessResult{true, true, 0, "TARGETS\nimage/png\r\n\ntext/plain", ""});
    CommandSystemClipboard clipboard(runner, c.tool);
    auto types = clipboard.offered_types();
    ASSERT_TRUE(types);
    EXPECT_EQ(*types, (std::vector<std::string>{"TARGETS", "image/png", "text/plain"}));
    auto bytes = clipboard.read("image/png", 1000);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 30u);
    ASSERT_EQ(runner->calls.size(), 2u);
    EXPECT_EQ(runner->calls[0].program, c.program);
    EXPECT_EQ(runner->calls[0].args, c.list_args);
    EXPECT_EQ(runner->calls[0].timeout, kClipboardListTimeout);
    EXPECT_EQ(runner->calls[1].program, c.program);
    EXPECT_EQ(runner->calls[1].args, c.read_args);
    EXPECT_EQ(runner->calls[1].timeout, kClipboardReadTimeout);
    // Past the byte cap the data is a failure.
    EXPECT_FALSE(clipboard.read("image/png", 10));
  }
}

TEST(SystemClipboard, EveryToolFailureIsAFailure) {
  struct Case {
    const char* name;
    ProcessResult result;
    bool missing;  // told apart as no tool to run
  };
  // Only a process that never started counts as a missing tool. Output cut short by a timeout
  // ("partial") must be dropped, not returned.
  const Case cases[] = {
      {"tool missing", ProcessResult{false, false, -1, "", ""}, true},
      {"type not offered", ProcessResult{true, true, 1, "", "Error: target not available"}, false},
      {"timed out", ProcessResult{true, false, -1, "partial", ""}, false},
      {"capped", ProcessResult{true, false, -1, "", "", true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandSystemClipboard clipboard(std::make_shared<FakeProcessRunner>(c.result), Tool::Xclip);
    EXPECT_FALSE(clipboard.offered_types());
    EXPECT_EQ(clipboard.tool_missing(), c.missing);
    // The cap of 1 MiB is far above any output here, so it cannot be the cause of the failure.
    EXPECT_FALSE(clipboard.read("image/png", 1 << 20));
    EXPECT_EQ(clipboard.tool_missing(), c.missing);
  }
}

}  // namespace
}  // namespace morv
