// The per-editor locks of the recovery copies: never two holders of one
// path, even while holders remove the lock file as they let it go.
#include "platform/os/file_lock.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.hpp"

namespace morv {
namespace {

using testing::TempFolder;

// The next flock of this process first runs `between_open_and_lock`: the
// moment between a FileLock's open and its lock, where another editor acts.
std::atomic<bool> hook_armed{false};
std::function<void()> between_open_and_lock;

}  // namespace
}  // namespace morv

extern "C" int flock(int fd, int operation) {
  using Real = int (*)(int, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "flock"));
  if (morv::hook_armed.exchange(false)) morv::between_open_and_lock();
  return real(fd, operation);
}

namespace morv {
namespace {

// The race step by step: B has opened the file when A, which holds it,
// removes it and C makes and locks a new one; B's lock is then taken on a
// file that is gone. B must see that and find the lock C holds.
TEST(FileLock, ALockTakenOnARemovedFileIsNotHeld) {
  TempFolder dir;
  const std::string path = dir / "copy.lock";
  FileLock a(path);
  ASSERT_TRUE(a.held());
  FileLock c;
  between_open_and_lock = [&] {
    a.remove();
    c = FileLock(path);
  };
  hook_armed = true;
  const FileLock b(path);
  EXPECT_FALSE(hook_armed) << "B's lock ran the step";
  EXPECT_TRUE(c.held());
  EXPECT_EQ(b.state(), FileLock::State::InUse);
}

// Editors starting together and ending: each takes the lock, works a
// moment and removes the file. Never two at once.
TEST(FileLock, NeverTwoHoldersWhileLockFilesComeAndGo) {
  TempFolder dir;
  const std::string path = dir / "copy.lock";
  std::atomic<int> holders{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> taken{0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::vector<std::thread> editors;
  for (int i = 0; i < 4; ++i) {
    editors.emplace_back([&] {
      while (!overlapped && std::chrono::steady_clock::now() < end) {
        FileLock lock(path);
        if (!lock.held()) continue;
        if (holders.fetch_add(1) != 0) overlapped = true;
        ++taken;
        std::this_thread::yield();
        holders.fetch_sub(1);
        lock.remove();
      }
    });
  }
  for (std::thread& editor : editors) editor.join();
  EXPECT_FALSE(overlapped);
  EXPECT_GT(taken.load(), 0);
}

}  // namespace
}  // namespace morv
