// The process entry: fixes the interface language, runs a developer switch,
// or opens the editor window.
#include <future>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/app_new.hpp"
#include "app/cli.hpp"
#include "app/jobs/exit_jobs.hpp"
#include "app/jobs/long_job.hpp"
#include "app/panel_layout.hpp"
#include "imgui.h"
#include "jobs/one_slot_job.hpp"
#include "platform/gui/repaint.hpp"
#include "platform/gui/sdl_runner.hpp"
#include "platform/gui/theme.hpp"
#include "platform/os/desktop_theme.hpp"
#include "platform/os/env.hpp"
#include "platform/os/font_database_fc.hpp"
#include "platform/os/icon.hpp"
#include "platform/os/memory.hpp"
#include "platform/os/process_runner.hpp"
#include "prefs/language_choice.hpp"
#include "prefs/settings_store.hpp"
#include "render/text/font_registry.hpp"
#include "ui/font_families.hpp"
#include "ui/fonts.hpp"
#include "ui/start_fonts.hpp"

namespace {

// Lets the window runner drive the App without knowing it.
class EditorWindow final : public morv::platform::RunnerApp {
 public:
  explicit EditorWindow(std::unique_ptr<morv::App> app) : app_(std::move(app)) {}
  // The window is destroyed once at the end of the process.
  ~EditorWindow() override { morv::leave_documents_to_exit(*app_); }
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;
  void update(const morv::FrameInput& input) override { app_->update(input); }
  const morv::FrameOutput& frame_output() const override { return app_->frame_output; }
  bool progress_only() const override { return morv::long_job_running(*app_); }
  // Each family is tried once, found or not. The start ends over the
  // frames just after the first one, a step before each, which a repaint
  // asked for here draws at once.
  void between_frames() override {
    if (!first_frame_begun_) {
      first_frame_begun_ = true;
      morv::request_repaint();
    } else if (start_step_ >= 0) {
      const bool more = morv::finish_start(*app_, start_step_);
      start_step_ = more ? start_step_ + 1 : -1;
      if (more) morv::request_repaint();
    }
    for (const std::string& name : std::exchange(app_->frame_output.ui_families_wanted, {})) {
      if (!app_->font_registry || !tried_families_.insert(name).second) continue;
      morv::load_ui_family(ui_families_, app_->font_registry->database(), name);
    }
  }
  void at_rest() override { app_->at_rest(); }
  bool on_exit() override { return app_->on_exit(); }
  void frame_out_of_memory() override { app_->set_error(morv::platform::last_picture_kept_text()); }
  void clear_color(float rgba[4]) const override { morv::window_clear_colour(rgba); }

 private:
  std::unique_ptr<morv::App> app_;
  morv::UiFontFamilies ui_families_;
  std::set<std::string> tried_families_;
  bool first_frame_begun_ = false;
  int start_step_ = 0;  // the next step of the start; -1 once it has ended
};

// What a start job made. Its failure goes on as an exception on this thread,
// as when this thread made the value itself.
template <class Value>
Value made_by(morv::OneSlotJob<Value>& job) {
  std::optional<morv::JobOutcome<Value>> ended = job.finish();
  if (ended && ended->value) return std::move(*ended->value);
  const morv::JobFailure failure = ended && ended->failure ? *ended->failure : morv::JobFailure{};
  if (failure.out_of_memory()) throw std::bad_alloc();
  throw std::runtime_error(failure.text());
}

}  // namespace

int main(int argc, char** argv) {
  morv::fit_allocator_to_address_cap();
  const morv::Env& env = morv::process_env();
  // Read once: the language now, the editor's kept copy later.
  morv::Settings settings = morv::load_settings(env);
  {
    morv::PosixProcessRunner runner;
    morv::choose_start_language(settings, env, runner);
  }
  const std::vector<std::string> args(argv, argv + argc);
  const morv::CliCommand command = morv::parse_command_line(args);
  switch (command.mode) {
    case morv::CliMode::DumpIcon:
      return morv::write_icon_file(command.icon_path, command.icon_size, std::cout, std::cerr);
    case morv::CliMode::SelfTest: {
      const morv::FontconfigDatabase fonts;
      // Each family into the fresh context the self-test makes for it.
      return morv::run_self_test(
          env, fonts,
          [&](std::string_view family) {
            morv::UiFontFamilies loaded;
            return morv::load_ui_family(loaded, fonts, family);
          },
          std::cout);
    }
    case morv::CliMode::Editor:
      break;
  }

  // The desktop's theme (asked once: the choice "System" then follows what
  // it said) and the interface fonts (the font database, then thousands of
  // glyphs drawn into the atlas) are found while the window and its graphics
  // context are made, the longest part of a start on a software driver; the
  // documents' font registry follows in the same job, while the toolkit
  // starts on the atlas. All are in place before the first frame. The
  // fonts go first: where the cores leave one job at a time, they are wanted
  // first.
  std::promise<std::unique_ptr<ImFontAtlas>> atlas_made;
  std::future<std::unique_ptr<ImFontAtlas>> atlas_in_making = atlas_made.get_future();
  morv::OneSlotJob<std::shared_ptr<morv::FontRegistry>> registry_in_making(1);
  registry_in_making.start([&atlas_made](morv::ProgressSpan) {
    std::unique_ptr<morv::FontconfigDatabase> database;
    // A failure reaches the thread that waits for the atlas, as it did
    // when the atlas was this job's only result.
    try {
      database = std::make_unique<morv::FontconfigDatabase>();
      auto atlas = std::make_unique<ImFontAtlas>();
      morv::install_interface_fonts_into(*atlas, *database);
      atlas_made.set_value(std::move(atlas));
    } catch (...) {
      atlas_made.set_exception(std::current_exception());
      throw;
    }
    return std::make_shared<morv::FontRegistry>(std::move(database));
  });
  morv::OneSlotJob<std::optional<bool>> theme(1);
  theme.start([](morv::ProgressSpan) {
    morv::PosixProcessRunner runner;
    return morv::desktop_prefers_dark(runner);
  });
  // Outlives the window, whose toolkit context shares it.
  std::unique_ptr<ImFontAtlas> atlas;
  const auto take_atlas = [&] {
    if (atlas_in_making.valid()) atlas = atlas_in_making.get();
  };
  morv::platform::WindowOptions options;
  options.title = "Morvantine";
  options.width = 1100;
  options.height = 760;
  options.icon = [] { return morv::app_icon(256); };
  options.shared_fonts = [&] {
    take_atlas();
    return atlas.get();
  };
  const morv::Status run = morv::platform::run_window(options, [&] {
    morv::platform::remember_system_theme(made_by(theme));
    take_atlas();
    return std::make_unique<EditorWindow>(
        morv::app_new(env, made_by(registry_in_making), std::move(settings)));
  });
  if (!run) {
    std::cerr << "Error: " << run.error() << "\n";
    return 1;
  }
  return 0;
}
