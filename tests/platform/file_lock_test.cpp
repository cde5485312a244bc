// The per-editor locks of the recovery copies: never two holders of one
// path, even while holders remove the lock file as they let it go.
#include "platform/os/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/deadline.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

using testing::TempFolder;

// Whether some open file waits for the flock of the file at `inode`.
bool someone_waits_on(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string mark = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
        line.find(mark) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The race step by step: B has opened the file and waits for its lock when
// A, which holds it, removes it; B's lock is then taken on a file that is
// gone, while C makes a new one. B must hold the path's file, and C not.
TEST(FileLock, ALockTakenOnARemovedFileIsTakenAgainOnThePathsFile) {
  TempFolder dir;
  const std::string path = dir / "copy.lock";
  FileLock a(path);
  ASSERT_TRUE(a.held());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  FileLock b;
  std::thread b_starts([&] { b = FileLock(path, FileLock::Wait::Yes); });
  const bool b_waits = testing::wait_until([&] { return someone_waits_on(st.st_ino); });
  a.remove();
  b_starts.join();
  ASSERT_TRUE(b_waits);
  ASSERT_TRUE(b.held());
  EXPECT_EQ(FileLock(path).state(), FileLock::State::InUse) << "C";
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
