// Two editors on one home, each keeping the settings it read at start: their
// writes merge key by key in every order, neither ever reverts a key the
// other changed, and each follows the keys it did not change itself. These
// also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "prefs/kept_settings.hpp"
#include "prefs/settings_store.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using testing::TempFolder;

// As the App keeps its settings (keep_settings).
struct Editor {
  explicit Editor(const Env& env)
      : kept(load_settings(env),
             [path = settings_path(env)](const SettingsChange& c) { return save_settings(path, c); },
             [path = *settings_path(env)] { return file_stamp(path); }) {}
  KeptSettings kept;
};

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// One editor's change, and what the file must hold from then on.
struct Step {
  const char* name;
  SettingsKeys keys;
  std::function<void(Settings&)> edit;
  std::function<bool(const Settings&)> holds;
};

const std::vector<Step>& steps_of_a() {
  static const std::vector<Step> steps = {
      {"A opens a project", {SettingsKey::RecentProjects},
       [](Settings& s) { put_recent_project(s, "/a.json"); },
       [](const Settings& s) { return has(s.recent_projects, "/a.json"); }},
      {"A switches to French", {SettingsKey::Lang}, [](Settings& s) { s.lang = "fr"; },
       [](const Settings& s) { return s.lang == "fr"; }},
      {"A starts a save", {}, [](Settings& s) { s.pending_saves.push_back("/a-new.json"); },
       [](const Settings& s) { return has(s.pending_saves, "/a-new.json"); }},
  };
  return steps;
}

const std::vector<Step>& steps_of_b() {
  static const std::vector<Step> steps = {
      {"B widens its panel", {SettingsKey::LayersPanelWidth},
       [](Settings& s) { s.layers_panel_width = 400.0f; },
       [](const Settings& s) { return s.layers_panel_width == 400.0f; }},
      {"B starts a save", {}, [](Settings& s) { s.pending_saves.push_back("/b-new.json"); },
       [](const Settings& s) { return has(s.pending_saves, "/b-new.json"); }},
      // A still holds this entry in the copy it read at start.
      {"B forgets an old save", {}, [](Settings& s) { std::erase(s.pending_saves, "/old.json"); },
       [](const Settings& s) { return !has(s.pending_saves, "/old.json"); }},
  };
  return steps;
}

// What neither editor changes.
bool untouched_kept(const Settings& s) {
  return s.theme == "dark" && s.style_presets.size() == 1;
}

void put_start(const std::string& path) {
  Settings start;
  start.theme = "dark";
  start.style_presets = {{"s", {1, 2, 3, 4}, 2.0f, true, std::nullopt}};
  start.pending_saves = {"/old.json"};
  ASSERT_TRUE(save_settings_at(path, start));
}

// Every order of A's three steps among B's three, each editor keeping its own
// order: with each write waited for (the file checked after every step), and
// with both writers left running side by side.
TEST(TwoEditorsSettings, EveryKeyEitherChangedSurvivesInEveryOrder) {
  std::string order = "AAABBB";
  do {
    for (const bool wait_each : {true, false}) {
      SCOPED_TRACE(order + (wait_each ? " waiting for each write" : " writers side by side"));
      TempFolder home;
      const FakeEnv env = home.home_env();
      put_start(*settings_path(env));
      Editor a(env);
      Editor b(env);
      std::vector<const Step*> done;
      size_t next_a = 0;
      size_t next_b = 0;
      for (const char who : order) {
        const bool is_a = who == 'A';
        const Step& step = is_a ? steps_of_a()[next_a++] : steps_of_b()[next_b++];
        KeptSettings& kept = is_a ? a.kept : b.kept;
        kept.change(step.keys, step.edit);
        done.push_back(&step);
        if (!wait_each) continue;
        ASSERT_FALSE(kept.flush());
        const Settings file = load_settings(env);
        for (const Step* earlier : done) EXPECT_TRUE(earlier->holds(file)) << earlier->name;
        EXPECT_TRUE(untouched_kept(file));
      }
      ASSERT_FALSE(a.kept.flush());
      ASSERT_FALSE(b.kept.flush());
      const Settings file = load_settings(env);
      for (const Step* step : done) EXPECT_TRUE(step->holds(file)) << step->name;
      EXPECT_TRUE(untouched_kept(file));
      EXPECT_EQ(file.pending_saves.size(), 2u) << "nothing but the two saves";
      if (HasFailure()) return;
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// Editor B shows what A wrote once it looked at the file again, at most a
// second after its last look, and writing a key of its own takes none back.
TEST(TwoEditorsSettings, KeysNotChangedFollowTheOtherEditorsWrites) {
  TempFolder home;
  const FakeEnv env = home.home_env();
  put_start(*settings_path(env));
  Editor a(env);
  Editor b(env);
  EXPECT_FALSE(b.kept.collect(0.0));
  EXPECT_FALSE(b.kept.flush());

  a.kept.change({SettingsKey::RecentProjects}, [](Settings& s) { put_recent_project(s, "/a.json"); });
  a.kept.change({}, [](Settings& s) { s.pending_saves.push_back("/a-new.json"); });
  ASSERT_FALSE(a.kept.flush());
  EXPECT_FALSE(b.kept.collect(0.5));
  EXPECT_FALSE(b.kept.flush());
  EXPECT_TRUE(b.kept.value().recent_projects.empty()) << "not looked at again within a second";

  EXPECT_FALSE(b.kept.collect(1.0));
  EXPECT_FALSE(b.kept.flush());
  EXPECT_EQ(b.kept.value().recent_projects, (std::vector<std::string>{"/a.json"}));
  EXPECT_EQ(b.kept.value().pending_saves, (std::vector<std::string>{"/old.json", "/a-new.json"}));

  b.kept.change({SettingsKey::Palette}, [](Settings& s) { s.palette = {{9, 9, 9}}; });
  ASSERT_FALSE(b.kept.flush());
  const Settings file = load_settings(env);
  EXPECT_EQ(file.recent_projects, (std::vector<std::string>{"/a.json"}));
  EXPECT_EQ(file.palette, (std::vector<Rgb>{{9, 9, 9}}));
  EXPECT_EQ(b.kept.value(), file) << "the kept copy is the file again";
}

}  // namespace
}  // namespace morv
