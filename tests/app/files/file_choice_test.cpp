// A chooser that is another program's window, asked from a background
// thread: the editor's frames go on while it is open, the document is held,
// and its answer is taken on a later frame by the command that asked.
#include "app/files/file_choice.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "app/files/export_png.hpp"
#include "app/jobs/long_job.hpp"
#include "format/document_json.hpp"
#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "support/headless_imgui.hpp"
#include "support/held_gate.hpp"
#include "support/temp_folder.hpp"
#include "ui/fonts.hpp"

namespace morv {
namespace {

// A save chooser that answers `answer` only once released.
class HeldDialogs final : public FileDialogs {
 public:
  std::optional<std::string> open_file(const std::vector<FileFilter>&) override { return wait(); }
  std::optional<std::string> save_file(const std::string&,
                                       const std::vector<FileFilter>&) override {
    return wait();
  }
  std::optional<std::string> pick_folder() override { return wait(); }
  bool answers_off_interface_thread() const override { return true; }

  bool wait_until_open() { return gate_.wait_until_reached(); }
  void release(std::optional<std::string> answer) {
    answer_ = std::move(answer);
    gate_.open();
  }

 private:
  std::optional<std::string> wait() {
    gate_.pass();
    return answer_;
  }
  testing::HeldGate gate_;
  std::optional<std::string> answer_;  // written before the gate opens
};

TEST(FileChoice, AnOpenChooserKeepsFramesFlowingAndTheAnswerLandsLater) {
  set_current_language(Language::En);
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  morv::testing::HeadlessImGui gui;
  auto app = app_new(env, install_interface_fonts);
  app->document.size = {8, 6};
  const std::string before = write_document_json(app->document, Layout::Compact);
  FrameInput escape;
  escape.keys.presses.push_back({Key::Escape, false, false});
  const std::string path = home / "out.png";
  for (const std::optional<std::string>& answer :
       {std::optional<std::string>(), std::optional(path)}) {
    auto held = std::make_shared<HeldDialogs>();
    app->file_dialogs = held;
    export_png(*app, *held, *app->clock);
    ASSERT_TRUE(held->wait_until_open());
    for (int frame = 0; frame < 3; ++frame)
      gui.frame([&] { app->update(frame ? escape : FrameInput{}); });
    EXPECT_TRUE(long_job_running(*app)) << "Escape belongs to the chooser";
    EXPECT_FALSE(long_job_progress_line(*app)) << "no progress, no Cancel for a chooser";
    const std::optional<std::string> shown = app->status.message;
    app->undo();
    EXPECT_EQ(app->status.message, shown) << "a chooser says nothing until it is answered";
    held->release(answer);
    finish_long_job(*app);  // the chooser
    finish_long_job(*app);  // the encoding it started
    EXPECT_EQ(write_document_json(app->document, Layout::Compact), before);
    EXPECT_EQ(app->status.message.value_or(""),
              answer ? "PNG saved : " + path : "Export cancelled.");
    EXPECT_EQ(file_exists(path), answer.has_value());
  }
  set_current_language(Language::Fr);
}

}  // namespace
}  // namespace morv
