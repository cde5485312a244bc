// The settings writer: changes reach the file in the order they were made
// (never an older value over a newer one), a failure is told once and does
// not stop later writes, and what is pending at the end is written. These
// also run under ThreadSanitizer.
#include "prefs/kept_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "prefs/settings_store.hpp"
#include "support/deadline.hpp"
#include "support/held_gate.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using testing::HeldGate;
using testing::TempFolder;

// The palette's size stands for the number of the change.
void add_colour(KeptSettings& kept) {
  kept.change({SettingsKey::Palette}, [](Settings& s) { s.palette.push_back({1, 2, 3}); });
}

TEST(KeptSettings, WritesInTheOrderOfTheChangesAndEndsOnTheLast) {
  TempFolder home;
  const FakeEnv env = home.home_env();
  // Holds the writer inside its first write, so that changes pile up behind it.
  HeldGate gate;
  std::mutex mutex;
  std::vector<size_t> written;  // guarded by mutex
  {
    KeptSettings kept(Settings{}, [&](const SettingsChange& c) {
      gate.pass();
      {
        std::lock_guard lock(mutex);
        written.push_back(c.values.palette.size());
      }
      return save_settings(settings_path(env), c);
    });
    for (int i = 0; i < 5; ++i) {
      add_colour(kept);
      EXPECT_FALSE(kept.collect(0.0)) << "nothing ended with a failure";
    }
    EXPECT_EQ(kept.value().palette.size(), 5u) << "the kept copy changes at once";
    EXPECT_TRUE(kept.writing());
    gate.open();
    EXPECT_FALSE(kept.flush());
    EXPECT_FALSE(kept.writing());
    EXPECT_EQ(load_settings(env).palette.size(), 5u);
    for (int i = 0; i < 3; ++i) add_colour(kept);
    // Left to the destructor: the exit writes what is pending.
  }
  EXPECT_EQ(load_settings(env).palette.size(), 8u);
  std::lock_guard lock(mutex);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), 1u) << "the first change is written at once";
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
  EXPECT_EQ(std::adjacent_find(written.begin(), written.end()), written.end()) << "no value twice";
  EXPECT_EQ(written.back(), 8u);
}

// A disk that refuses the first `failures` writes, then takes them; what it
// took last is what the file would hold.
struct FlakyDisk {
  explicit FlakyDisk(int failures) : failures_left(failures) {}
  SettingsWrite write() {
    return [this](const SettingsChange& change) -> Result<SettingsSeen> {
      std::lock_guard lock(mutex);
      if (failures_left > 0) {
        --failures_left;
        return Error{"disque plein"};
      }
      file = merged_settings(file, change);
      return SettingsSeen{.settings = file, .wrote = true};
    };
  }
  size_t palette_size() {
    std::lock_guard lock(mutex);
    return file.palette.size();
  }
  std::mutex mutex;
  int failures_left;  // guarded
  Settings file;      // guarded
};

// The space comes back before the user quits: the change is written without
// another one, a few seconds after the failure was told.
TEST(KeptSettings, AFailedWriteIsWrittenAgainAfterAWhile) {
  FlakyDisk disk(1);
  KeptSettings kept(Settings{}, disk.write());
  add_colour(kept);
  // The failure lands on the writer's thread; the frames go on meanwhile,
  // their clock standing still.
  const double now = 10.0;
  std::optional<std::string> told;
  ASSERT_TRUE(testing::step_until([&] { return told && !kept.writing(); },
                                  [&] {
                                    if (auto failure = kept.collect(now)) told = failure;
                                  }));
  ASSERT_EQ(told, "disque plein");
  EXPECT_FALSE(kept.collect(now + kSettingsRetrySeconds / 2)) << "told once";
  EXPECT_FALSE(kept.writing()) << "not yet written again";
  EXPECT_EQ(disk.palette_size(), 0u);
  EXPECT_FALSE(kept.collect(now + kSettingsRetrySeconds));
  EXPECT_FALSE(kept.flush());
  EXPECT_EQ(disk.palette_size(), 1u);
}

// The exit's flush writes a failed change once more and tells whether that
// write failed too; a write that throws ends as a failure, never as a writer
// that stays busy.
TEST(KeptSettings, TheExitWritesAFailedChangeAgainAndTellsAStillFailingOne) {
  struct Case {
    const char* name;
    int failures;
    std::optional<std::string> told;
    size_t written;
  };
  for (const Case& c : {Case{"fails once", 1, std::nullopt, 1},
                        Case{"fails still", 3, "disque plein", 0}}) {
    SCOPED_TRACE(c.name);
    FlakyDisk disk(c.failures);
    KeptSettings kept(Settings{}, disk.write());
    add_colour(kept);
    EXPECT_EQ(kept.flush(), c.told);
    EXPECT_EQ(disk.palette_size(), c.written);
    EXPECT_FALSE(kept.writing());
  }
  KeptSettings throwing(Settings{},
                        [](const SettingsChange&) -> Result<SettingsSeen> { throw std::runtime_error("x"); });
  add_colour(throwing);
  EXPECT_EQ(throwing.flush(), "x");
  EXPECT_FALSE(throwing.writing());
}

}  // namespace
}  // namespace morv
