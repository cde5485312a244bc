/*
 * Exercises the settings file in temporary folders: where it lies, how changes are merged into it,
 * and what happens when it is missing, damaged or cannot be written. A change goes from
 * write_change, with the keys it names, to save_settings, which lays those keys over the file as
 * it is now and writes the whole record back. load_settings gives defaults for a file it cannot
 * use, and the next save sets that file aside under the name ending in .bad before writing a new
 * one.
 */
#include "prefs/settings_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/os/file_io.hpp"
#include "prefs/settings_json.hpp"
#include "prefs/theme_choice.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using Vars = std::map<std::string, std::string, std::less<>>;

constexpr const char* kFolder = ".config/morvantine";

// A separate home for one test. Members are initialised in the order of declaration, and env and
// file are built from dir and bad from file, so this order must stay.
struct Home {
  TempFolder dir;
  FakeEnv env = dir.home_env();
  std::string file = dir / ".config/morvantine/settings.json";
  std::string bad = file + ".bad";

  // It returns nothing because the ASSERT macros need a void function; a failure ends put alone,
  // not the test that called it.
  void put(std::string_view bytes) {
    ASSERT_TRUE(create_folders(dir / kFolder));
    ASSERT_TRUE(write_file_atomically(file, bytes));
  }
  // When the file cannot be read, the error comes back in angle brackets, so a failed comparison
  // shows the reason.
  std::string bytes(const std::string& path) const {
    auto read = read_whole_file(path);
    return read ? *read : "<" + read.error() + ">";
  }
};

// Drops the settings that come with a successful save and keeps only success or the error, so that
// saves can be checked like other Status results.
Status status_of(const Result<SettingsSeen>& seen) {
  if (!seen) return Error{seen.error()};
  return Status::success();
}

// What the editor's writer does for one change: the keys it names, taken
// from an editor's copy that read the file before any of these changes, laid
// over the file as it is now.
Status write_change(const Env& env, SettingsKeys keys,
                    const std::function<void(Settings&)>& edit) {
  // The copy starts from defaults, so its other fields usually disagree with the file. If a save
  // took more than the named keys from it, stored values would be overwritten and the merge test
  // would fail.
  Settings stale;
  edit(stale);
  return status_of(save_settings(settings_path(env), {.values = stale, .keys = keys}));
}

Status set_palette(const std::vector<Rgb>& palette, const Env& env) {
  return write_change(env, {SettingsKey::Palette}, [&](Settings& s) { s.palette = palette; });
}

// Every stored key changed once, each to a value that differs from the default.
std::vector<Status> change_everything(const Env& env) {
  // A braced list is evaluated from left to right, so the saves run in this order. The last one
  // goes through save_settings_at, which takes no keys.
  return {
      set_palette({{1, 2, 3}}, env),
      write_change(env, {SettingsKey::StylePresets},
                   [](Settings& s) {
                     s.style_presets = {{"s", {1, 2, 3, 4}, 2.0f, true, std::nullopt}};
                   }),
      write_change(env, {SettingsKey::BrushPresets},
                   [](Settings& s) { s.brush_presets = {{"b", 1.0f, 0.5f, 0.5f, 0.5f}}; }),
      write_change(env, {SettingsKey::ExportProfiles},
                   [](Settings& s) {
                     s.export_profiles = {
                         {"p", ExportFormat::Pdf, 9, true, true, true, true, true, "9"}};
                   }),
      write_change(env, {SettingsKey::RecentProjects},
                   [](Settings& s) { put_recent_project(s, "/a.json"); }),
      write_change(env, {SettingsKey::Shortcuts},
                   [](Settings& s) { s.shortcuts = shortcuts_to_map(Keybindings::defaults()); }),
      write_change(env, {SettingsKey::Theme}, [](Settings& s) { s.theme = "dark"; }),
      save_settings_at(settings_path(env), Settings{})};
}

TEST(SettingsStore, Path) {
  EXPECT_EQ(settings_path(FakeEnv(Vars{{"HOME", "/home/ann"}})),
            "/home/ann/.config/morvantine/settings.json");
  // XDG_CONFIG_HOME replaces the .config folder itself, so no ".config" appears in this path.
  EXPECT_EQ(settings_path(FakeEnv(Vars{{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/x"}})),
            "/x/morvantine/settings.json");
  // Without a usable HOME there is no path at all; an empty value or one that is not valid UTF-8
  // counts as unusable.
  EXPECT_FALSE(settings_path(FakeEnv()));
  EXPECT_FALSE(settings_path(FakeEnv(Vars{{"HOME", ""}})));
  EXPECT_FALSE(settings_path(FakeEnv(Vars{{"HOME", "/home/\xff"}})));
}

TEST(SettingsStore, PrivateFolderAndNothingReadFromTheOldPlace) {
  Home home;
  const std::string old_folder = home.dir / "Library/Application Support/Morvantine";
  ASSERT_TRUE(create_folders(old_folder));
  // This file is valid, so a reader that looked here would return English and a palette instead of
  // the defaults.
  ASSERT_TRUE(write_file_atomically(old_folder + "/settings.json", R"({"lang":"en","palette":[[1,2,3]]})"));
  EXPECT_EQ(load_settings(home.env), Settings{});
  ASSERT_TRUE(set_palette({{4, 5, 6}}, home.env));
  for (const std::string& folder : {home.dir / ".config", home.dir / kFolder}) {
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    // The mask keeps only the permission bits; 0700 gives access to the owner alone and is
    // required of both folder levels.
    EXPECT_EQ(st.st_mode & 0777, 0700) << folder;
  }
  EXPECT_EQ(load_settings(home.env).palette, (std::vector<Rgb>{{4, 5, 6}}));
}

TEST(SettingsStore, WithoutHomeNothingIsWrittenAnywhere) {
  // Run from an empty working folder: an empty HOME must not write there.
  TempFolder cwd;
  const fs::path previous = fs::current_path();
  fs::current_path(cwd.path());
  for (const Vars& vars : {Vars{}, Vars{{"HOME", ""}}}) {
    const FakeEnv env(vars);
    EXPECT_EQ(load_settings(env), Settings{});
    // With no path to write to, a save still reports success, so callers cannot take success as
    // proof that something was stored.
    for (const Status& s : change_everything(env)) EXPECT_TRUE(s);
  }
  // The working folder belongs to the whole process; later tests would otherwise run in a folder
  // that is about to be removed.
  fs::current_path(previous);
  EXPECT_TRUE(fs::is_empty(cwd.path()));
}

TEST(SettingsStore, EachChangeReplacesOneKeyAndKeepsTheOthers) {
  Home home;
  home.put(R"({"lang":"en","layers_panel_width":250,"unknown":[1,{"x":2}]})");
  // This value gains one field with each save and mirrors what the file must hold at that point.
  Settings want;
  want.lang = "en";
  want.layers_panel_width = 250.0f;
  EXPECT_EQ(load_settings(home.env), want);

  ASSERT_TRUE(set_palette({{9, 8, 7}}, home.env));
  want.palette = {{9, 8, 7}};
  // All ten keys are written after the first change; the unknown one is gone.
  EXPECT_EQ(home.bytes(home.file), serialize_settings(want));

  want.style_presets = {{"s", {1, 2, 3, 4}, 2.0f, true, std::nullopt}};
  ASSERT_TRUE(write_change(home.env, {SettingsKey::StylePresets},
                           [&](Settings& s) { s.style_presets = want.style_presets; }));
  want.brush_presets = {{"b", 1.0f, 0.5f, 0.25f, 0.75f}};
  ASSERT_TRUE(write_change(home.env, {SettingsKey::BrushPresets},
                           [&](Settings& s) { s.brush_presets = want.brush_presets; }));
  want.export_profiles = {{"p", ExportFormat::Webp, 80, true, false, true, false, true, "640"}};
  ASSERT_TRUE(
      write_change(home.env, {SettingsKey::ExportProfiles},
                   [&](Settings& s) { s.export_profiles = want.export_profiles; }));
  Keybindings bindings = Keybindings::defaults();
  // One key differs from the defaults, yet the complete set of 18 shortcuts is stored.
  bindings.tool_key(BindableTool::Pen) = Key::F2;
  ASSERT_TRUE(
      write_change(home.env, {SettingsKey::Shortcuts},
                   [&](Settings& s) { s.shortcuts = shortcuts_to_map(bindings); }));
  want.shortcuts = shortcuts_to_map(bindings);
  // Clearing is a change too: the key must be stored as an empty list, or the default groups would
  // return on the next load.
  ASSERT_TRUE(write_change(home.env, {SettingsKey::CollapsedToolbarGroups},
                           [](Settings& s) { s.collapsed_toolbar_groups.clear(); }));
  want.collapsed_toolbar_groups.clear();

  EXPECT_EQ(load_settings(home.env), want);
  EXPECT_EQ(load_settings(home.env).shortcuts.size(), 18u);
  EXPECT_FALSE(fs::exists(home.bad));
}

TEST(SettingsStore, MissingFileIsCreatedWithoutABadCopy) {
  Home home;
  ASSERT_TRUE(write_change(home.env, {SettingsKey::RecentProjects},
                           [](Settings& s) { put_recent_project(s, "/x.json"); }));
  Settings want;
  want.recent_projects = {"/x.json"};
  EXPECT_EQ(home.bytes(home.file), serialize_settings(want));
  EXPECT_FALSE(fs::exists(home.bad));
}

TEST(SettingsStore, AFileThatCannotBeUsedLoadsAsDefaultsAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A file is used whole or not at all: the good "en" is dropped along with the palette value 256.
  // An empty file counts as damaged, unlike a missing one.
  const Case cases[] = {
      {"syntax error", R"({"lang":"en",)"},
      {"invalid value, lang included", R"({"lang":"en","palette":[[256,0,0]]})"},
      {"duplicate key", R"({"lang":"en","lang":"fr"})"},
      {"not UTF-8", "{\"lang\":\"\xff\"}"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    home.put(c.bytes);
    EXPECT_EQ(load_settings(home.env), Settings{});

    ASSERT_TRUE(set_palette({{1, 1, 1}}, home.env));
    EXPECT_EQ(home.bytes(home.bad), c.bytes);
    Settings want;
    want.palette = {{1, 1, 1}};
    // The new file holds the defaults plus the one change; nothing is carried over from the
    // damaged text.
    EXPECT_EQ(home.bytes(home.file), serialize_settings(want));

    // The next change finds a good file: the copy stays as it was.
    ASSERT_TRUE(set_palette({}, home.env));
    EXPECT_EQ(home.bytes(home.bad), c.bytes);
  }

  // A newer damaged file replaces an older copy.
  Home home;
  home.put("old damage");
  ASSERT_TRUE(set_palette({}, home.env));
  home.put("new damage");
  ASSERT_TRUE(set_palette({}, home.env));
  EXPECT_EQ(home.bytes(home.bad), "new damage");
}

TEST(SettingsStore, AnUnreadableFileIsMovedAside) {
  Home home;
  // Creating a folder inside the settings path makes that path a folder, which cannot be read as a
  // file.
  ASSERT_TRUE(create_folders(home.file + "/inside"));
  EXPECT_EQ(load_settings(home.env), Settings{});
  ASSERT_TRUE(set_palette({{2, 2, 2}}, home.env));
  // The inner folder is still there, so the whole folder was moved with its content.
  EXPECT_TRUE(fs::is_directory(home.bad + "/inside"));
  EXPECT_EQ(load_settings(home.env).palette, (std::vector<Rgb>{{2, 2, 2}}));
}

TEST(SettingsStore, AFailedWriteLeavesTheOldBytesAndReturnsTheOsError) {
  {
    // The settings folder's path crosses a regular file.
    TempFolder dir;
    // A regular file stands where the .config folder is needed, so each save must fail with the
    // system's own message.
    ASSERT_TRUE(write_file_atomically(dir / ".config", "not a folder"));
    for (const Status& s : change_everything(dir.home_env())) {
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error(), "Not a directory");
    }
    EXPECT_EQ(*read_whole_file(dir / ".config"), "not a folder");
  }
  {
    // A damaged file whose copy cannot be made is not replaced.
    Home home;
    home.put("{damaged");
    // A folder that is not empty takes the copy's name, so the damaged file cannot be set aside.
    // The save has to stop there, or the only copy of those bytes would be lost.
    ASSERT_TRUE(create_folders(home.bad + "/busy"));
    const Status s = set_palette({}, home.env);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "Is a directory");
    EXPECT_EQ(home.bytes(home.file), "{damaged");
    // The file, the copy's folder and the writers' lock: no temporary left.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.dir / kFolder), fs::directory_iterator()),
              3);
  }
}

TEST(SettingsStore, RecentProjects) {
  using List = std::vector<std::string>;
  struct Case {
    const char* name;
    List before;
    std::string added;
    List after;
  };
  // The list keeps eight entries with the newest first: adding "9" to a full list pushes out "8",
  // the last one. Paths are compared exactly, so two that differ only in letter case both stay.
  const Case cases[] = {
      {"third moves to the front", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
      {"ninth drops the oldest",
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       "9",
       {"9", "1", "2", "3", "4", "5", "6", "7"}},
      {"case differs", {"/p/a.json"}, "/p/A.json", {"/p/A.json", "/p/a.json"}},
      {"every copy removed", {"a", "b", "a"}, "a", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Home home;
    Settings s;
    s.recent_projects = c.before;
    ASSERT_TRUE(save_settings_at(settings_path(home.env), s));
    // The editor's copy follows the file for a key it has not changed.
    Settings kept = load_settings(home.env);
    // The new path is added to the list just loaded. Starting from default settings would replace
    // the stored list with this one entry.
    put_recent_project(kept, c.added);
    ASSERT_TRUE(status_of(save_settings(settings_path(home.env),
                                        {.values = kept, .keys = {SettingsKey::RecentProjects}})));
    EXPECT_EQ(load_settings(home.env).recent_projects, c.after);
  }
}

TEST(SettingsStore, ThemeIsReadExactly) {
  struct Case {
    std::optional<std::string> stored;
    ThemeChoice want;
  };
  // Only the exact lower-case names count; "Dark", an empty text and no value all mean following
  // the system.
  for (const Case& c : {Case{"dark", ThemeChoice::Dark}, Case{"light", ThemeChoice::Light},
                        Case{"system", ThemeChoice::System}, Case{"Dark", ThemeChoice::System},
                        Case{"", ThemeChoice::System}, Case{std::nullopt, ThemeChoice::System}}) {
    SCOPED_TRACE(c.stored.value_or("none"));
    EXPECT_EQ(theme_choice_from_setting(c.stored), c.want);
  }
  // Each written name must read back as the same choice, or a stored theme would turn into another
  // one on loading.
  for (const ThemeChoice t : {ThemeChoice::System, ThemeChoice::Light, ThemeChoice::Dark}) {
    EXPECT_EQ(theme_choice_from_setting(std::string(theme_setting_name(t))), t);
  }
}

}  // namespace
}  // namespace morv
