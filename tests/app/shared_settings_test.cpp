// Two editors on one home, in one process: neither writes back the copy it
// read at start over the other's changes, and each follows the other's
// writes for what it did not change itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_settings.hpp"
#include "prefs/kept_settings.hpp"
#include "support/deadline.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

std::vector<std::string> names(const std::vector<BrushPreset>& presets) {
  std::vector<std::string> out;
  for (const BrushPreset& preset : presets) out.push_back(preset.name);
  return out;
}

TEST(SharedSettings, TwoAppsOnOneHomeKeepEachOthersChanges) {
  ProjectHome h;  // editor A
  App b;
  b.env = &h.env;
  b.clock = &h.clock;
  (void)settings_of(b);  // B's start reads the file before A changes anything

  add_recent_project(h.app, "/a.json");
  h.app.brush_presets.push_back({"a", 3.0f, 0.5f, 0.5f, 0.5f});
  set_brush_presets(h.app, h.app.brush_presets);
  set_language(h.app, Language::En);
  ASSERT_FALSE(flush_settings(h.app));
  set_layers_panel_width(b, 400.0f);
  ASSERT_FALSE(flush_settings(b));

  Settings file = load_settings(h.env);
  EXPECT_EQ(file.recent_projects, (std::vector<std::string>{"/a.json"}));
  EXPECT_EQ(names(file.brush_presets), (std::vector<std::string>{"a"}));
  EXPECT_EQ(file.lang, "en");
  EXPECT_EQ(file.layers_panel_width, 400.0f);

  // Within a second B's File menu shows A's project and its library A's
  // brush, so that the brush B saves next joins A's instead of replacing it.
  h.clock.monotonic += kSettingsLookSeconds;
  ASSERT_TRUE(testing::step_until(
      [&] { return !settings_of(b).recent_projects.empty() && !b.brush_presets.empty(); },
      [&] { collect_settings_writes(b); }));
  b.brush_presets.push_back({"b", 9.0f, 0.5f, 0.5f, 0.5f});
  set_brush_presets(b, b.brush_presets);
  file = testing::written_settings(b);
  EXPECT_EQ(names(file.brush_presets), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(file.recent_projects, (std::vector<std::string>{"/a.json"}));
  EXPECT_EQ(file.lang, "en");
}

}  // namespace
}  // namespace morv
