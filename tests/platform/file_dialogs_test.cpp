/*
 * Drives the dialog code without opening a window. A fake process runner takes the place of
 * zenity: it records each command line and hands back a scripted result, so the tests cover both
 * directions, the arguments built and the meaning given to exit status and output. Two helpers
 * that depend on the system, the search for a program on PATH and the split of a proposed save
 * path, are checked against real folders. The last test covers the scripted dialogs that other
 * tests can use in place of real ones.
 */
#include "platform/os/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

const std::vector<FileFilter> kImages{{"Images", {"png", "jpg", "tiff"}}};

TEST(ZenityFileDialogs, ArgumentsAndAnswers) {
  // The one scripted result answers all three calls below. The dialogs use this very runner, not a
  // copy, since its `calls` are read afterwards, so it has to outlive them.
  FakeProcessRunner chosen({.started = true,
                            .exited = true,
                            .exit_code = 0,
                            .stdout_text = "/home/a/My pictures/x.PNG\n"});
  ZenityFileDialogs dialogs(chosen);
  EXPECT_EQ(dialogs.open_file(kImages), "/home/a/My pictures/x.PNG");
  EXPECT_EQ(dialogs.save_file("Morvantine-12.png", {{"PNG", {"png"}}}),
            "/home/a/My pictures/x.PNG");
  EXPECT_EQ(dialogs.pick_folder(), "/home/a/My pictures/x.PNG");
  // An assertion that stops the test, because the lines below index into `calls`.
  ASSERT_EQ(chosen.calls.size(), 3u);
  EXPECT_EQ(chosen.calls[0].program, "zenity");
  // Each letter of an extension becomes a two-case set, png giving *.[pP][nN][gG], so that a file
  // such as x.PNG is offered too.
  EXPECT_EQ(chosen.calls[0].args,
            (std::vector<std::string>{"--file-selection",
                                      "--file-filter=Images | *.[pP][nN][gG] *.[jJ][pP][gG] "
                                      "*.[tT][iI][fF][fF]"}));
  EXPECT_EQ(chosen.calls[1].args,
            (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                      "--filename=Morvantine-12.png",
                                      "--file-filter=PNG | *.[pP][nN][gG]"}));
  EXPECT_EQ(chosen.calls[2].args, (std::vector<std::string>{"--file-selection", "--directory"}));

  // Cancelled (exit 1), zenity missing, killed at the time limit, or no path.
  const ProcessResult no_choice[] = {
      {.started = true, .exited = true, .exit_code = 1},
      {.started = false},
      {.started = true, .exited = false, .stdout_text = "/tmp/x.png\n"},  // not a real path
      {.started = true, .exited = true, .exit_code = 0, .stdout_text = "\n"},
  };
  for (const ProcessResult& answer : no_choice) {
    FakeProcessRunner runner(answer);
    ZenityFileDialogs cancelled(runner);
    EXPECT_FALSE(cancelled.open_file(kImages));
  }
}

TEST(ZenityFileDialogs, OnlyACancellationIsSilent) {
  // Pairs a process result with the exact text expected on stderr. Exit status 1 is a user's
  // cancellation and prints nothing, while 5 is reported as a failure.
  struct Case {
    const char* name;
    ProcessResult result;
    std::string stderr_text;
  };
  const Case cases[] = {
      {"cancelled", {.started = true, .exited = true, .exit_code = 1}, ""},
      {"chosen", {.started = true, .exited = true, .exit_code = 0, .stdout_text = "/a\n"}, ""},
      {"failed", {.started = true, .exited = true, .exit_code = 5}, "zenity: exit status 5\n"},
      {"killed",
       {.started = true, .exited = false},
       "zenity: the file dialog did not end normally\n"},
      {"missing", {.started = false}, "zenity: the file dialog could not be started\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProcessRunner runner(c.result);
    ZenityFileDialogs dialogs(runner);
    ::testing::internal::CaptureStderr();
    (void)dialogs.open_file(kImages);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderr_text);
  }
}

TEST(ProgramOnPath, LooksInEachFolderOfPath) {
  testing::TempFolder bin;
  ASSERT_TRUE(write_file_atomically(bin / "plain", "text"));
  FakeEnv env;
  EXPECT_FALSE(program_on_path("sh", env)) << "no PATH";
  // The first folder does not exist, which must not end the search: sh is found in the second.
  env.set("PATH", "/nonexistent:/bin");
  EXPECT_TRUE(program_on_path("sh", env));
  EXPECT_FALSE(program_on_path("no-such-program-here", env));
  // A file that is not executable does not count.
  env.set("PATH", bin.path());
  EXPECT_FALSE(program_on_path("plain", env));
}

TEST(SaveProposal, APathOpensItsOwnFolder) {
  testing::TempFolder dir;
  std::filesystem::create_directories(dir / "work");
  struct Case {
    std::string proposal;
    SaveProposal expected;
  };
  // A bare name goes to the fallback folder. A path keeps its own folder if that exists, otherwise
  // only its name is kept. For /a.json the folder is "/", not an empty string.
  const Case cases[] = {
      {"dessin.json", {"/start", "dessin.json"}},
      {dir / "work/été.json", {dir / "work", "été.json"}},
      {dir / "gone/a.json", {"/start", "a.json"}},
      {"/a.json", {"/", "a.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proposal);
    EXPECT_EQ(split_save_proposal(c.proposal, "/start"), c.expected);
  }
}

TEST(FakeFileDialogs, ScriptedAnswersInOrderThenNone) {
  FakeFileDialogs dialogs;
  dialogs.script("/a.png");
  dialogs.script(std::nullopt);
  EXPECT_EQ(dialogs.open_file(kImages), "/a.png");
  EXPECT_FALSE(dialogs.save_file("n.png", kImages));
  // Both scripted answers are used up by now, so this call gets none; the call before it got none
  // because that was scripted.
  EXPECT_FALSE(dialogs.pick_folder());
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Open);
  EXPECT_EQ(dialogs.calls[0].filters, kImages);
  EXPECT_EQ(dialogs.calls[1].default_name, "n.png");
  EXPECT_EQ(dialogs.calls[2].kind, FakeFileDialogs::Kind::Folder);
}

}  // namespace
}  // namespace morv
