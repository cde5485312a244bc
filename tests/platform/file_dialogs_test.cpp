#include "platform/os/file_dialogs.hpp"

#include <gtest/gtest.h>

namespace morv {
namespace {

const std::vector<FileFilter> kImages{{"Images", {"png", "jpg", "tiff"}}};

TEST(ZenityFileDialogs, ArgumentsAndAnswers) {
  FakeProcessRunner chosen({.started = true,
                            .exited = true,
                            .exit_code = 0,
                            .stdout_text = "/home/a/My pictures/x.PNG\n"});
  ZenityFileDialogs dialogs(chosen);
  EXPECT_EQ(dialogs.open_file(kImages), "/home/a/My pictures/x.PNG");
  EXPECT_EQ(dialogs.save_file("Morvantine-12.png", {{"PNG", {"png"}}}),
            "/home/a/My pictures/x.PNG");
  EXPECT_EQ(dialogs.pick_folder(), "/home/a/My pictures/x.PNG");
  ASSERT_EQ(chosen.calls.size(), 3u);
  EXPECT_EQ(chosen.calls[0].program, "zenity");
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
      {.started = true, .exited = false, .stdout_text = "/tmp/x.png\n"},
      {.started = true, .exited = true, .exit_code = 0, .stdout_text = "\n"},
  };
  for (const ProcessResult& answer : no_choice) {
    FakeProcessRunner runner(answer);
    ZenityFileDialogs cancelled(runner);
    EXPECT_FALSE(cancelled.open_file(kImages));
  }
}

TEST(FakeFileDialogs, ScriptedAnswersInOrderThenNone) {
  FakeFileDialogs dialogs;
  dialogs.script("/a.png");
  dialogs.script(std::nullopt);
  EXPECT_EQ(dialogs.open_file(kImages), "/a.png");
  EXPECT_FALSE(dialogs.save_file("n.png", kImages));
  EXPECT_FALSE(dialogs.pick_folder());
  ASSERT_EQ(dialogs.calls.size(), 3u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Open);
  EXPECT_EQ(dialogs.calls[0].filters, kImages);
  EXPECT_EQ(dialogs.calls[1].default_name, "n.png");
  EXPECT_EQ(dialogs.calls[2].kind, FakeFileDialogs::Kind::Folder);
}

}  // namespace
}  // namespace morv
