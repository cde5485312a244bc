#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/os/env.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/process_runner.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

TEST(Env, HomeFolderAndInvalidValues) {
  FakeEnv env;
  EXPECT_FALSE(env.home_folder());
  env.set("HOME", "");
  EXPECT_FALSE(env.home_folder()) << "an empty HOME counts as unset";
  env.set("HOME", "/home/a\xff");
  EXPECT_FALSE(env.home_folder()) << "not valid UTF-8";
  env.set("HOME", "/home/\xc3\xa9lise");
  EXPECT_EQ(env.home_folder(), "/home/\xc3\xa9lise");
  EXPECT_TRUE(process_env().get("PATH").has_value());
}

TEST(FileIo, AtomicWriteReplacesWholeFilesAndKeepsTheOldOneOnFailure) {
  TempFolder dir;
  const std::string path = dir / "settings.json";
  ASSERT_TRUE(write_file_atomically(path, "first"));
  ASSERT_TRUE(write_file_atomically(path, "second, longer"));
  auto read = read_whole_file(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, "second, longer");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(
      st.st_mode & 0777, 0644 & ~[] {
        const mode_t m = umask(0);
        umask(m);
        return m;
      }());

  // The target's folder path crosses a regular file: the write fails with the
  // OS text and nothing else in the folder changes.
  const auto failed = write_file_atomically(dir / "settings.json/inner", "x");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Not a directory");
  EXPECT_EQ(*read_whole_file(path), "second, longer");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // The rename itself fails (a folder holds the target's name): the written
  // temporary file is removed again.
  ASSERT_TRUE(create_folders(dir / "taken/inner"));
  const auto refused = write_file_atomically(dir / "taken", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Is a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_directory(dir / "taken/inner"));

  EXPECT_EQ(read_whole_file(dir / "missing").error(), "No such file or directory");
  EXPECT_FALSE(read_whole_file(dir.path()));
  EXPECT_FALSE(create_folders(dir / "settings.json/sub"));
  EXPECT_TRUE(create_folders(dir / "a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
}

TEST(ProcessRunner, CapturesOutputAndExitCode) {
  PosixProcessRunner runner;
  auto r = runner.run("sh", {"-c", "printf out; printf err >&2; exit 3"},
                      std::chrono::milliseconds(5000));
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.stdout_text, "out");
  EXPECT_EQ(r.stderr_text, "err");

  // Large output on both pipes at once must not block the child.
  r = runner.run("sh", {"-c", "head -c 200000 /dev/zero; head -c 200000 /dev/zero >&2"},
                 std::chrono::milliseconds(5000));
  EXPECT_EQ(r.stdout_text.size(), 200000u);
  EXPECT_EQ(r.stderr_text.size(), 200000u);

  r = runner.run("morv-no-such-program", {}, std::chrono::milliseconds(1000));
  EXPECT_FALSE(r.started);
}

TEST(ProcessRunner, KillsAndReapsAtTheTimeLimit) {
  PosixProcessRunner runner;
  const auto start = std::chrono::steady_clock::now();
  auto r = runner.run("sleep", {"10"}, std::chrono::milliseconds(2000));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.exited);
  EXPECT_GE(seconds, 1.9);
  EXPECT_LT(seconds, 5.0);
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child was left behind";
}

}  // namespace
}  // namespace morv
