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
#include "support/held_gate.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using testing::HeldGate;
using testing::TempFolder;

// The palette's size stands for the number of the change.
void add_colour(KeptSettings& kept) {
  kept.change([](Settings& s) { s.palette.push_back({1, 2, 3}); });
}

TEST(KeptSettings, WritesInTheOrderOfTheChangesAndEndsOnTheLast) {
  TempFolder home;
  const FakeEnv env = home.home_env();
  // Holds the writer inside its first write, so that changes pile up behind it.
  HeldGate gate;
  std::mutex mutex;
  std::vector<size_t> written;  // guarded by mutex
  {
    KeptSettings kept(Settings{}, [&](const Settings& s) {
      gate.pass();
      {
        std::lock_guard lock(mutex);
        written.push_back(s.palette.size());
      }
      return save_settings_at(settings_path(env), s);
    });
    for (int i = 0; i < 5; ++i) {
      add_colour(kept);
      EXPECT_FALSE(kept.collect()) << "nothing ended with a failure";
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

TEST(KeptSettings, AFailureIsToldOnceAndLaterChangesAreStillWritten) {
  int calls = 0;
  std::vector<size_t> written;
  KeptSettings kept(Settings{}, [&](const Settings& s) -> Status {
    if (++calls == 1) return Error{"disque plein"};
    written.push_back(s.palette.size());
    return Status::success();
  });
  add_colour(kept);
  EXPECT_EQ(kept.flush(), "disque plein");
  EXPECT_FALSE(kept.flush()) << "told once";
  add_colour(kept);
  EXPECT_FALSE(kept.flush());
  EXPECT_EQ(written, (std::vector<size_t>{2}));
  // A write that throws ends as a failure too, never as a writer that stays busy.
  KeptSettings throwing(Settings{},
                        [](const Settings&) -> Status { throw std::runtime_error("x"); });
  add_colour(throwing);
  EXPECT_EQ(throwing.flush(), "x");
  EXPECT_FALSE(throwing.writing());
}

}  // namespace
}  // namespace morv
