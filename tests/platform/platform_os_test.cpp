#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "i18n.hpp"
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

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

mode_t current_umask() {
  const mode_t m = umask(0);
  umask(m);
  return m;
}

size_t entries_in(const std::string& folder) {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileIo, WritesKeepTheFilesIdentity) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::optional<mode_t> existing;  // none: a new file
    NewFileMode new_mode;
    mode_t want;
  };
  const mode_t mask = current_umask();
  const Case cases[] = {
      {"private existing file", 0600, NewFileMode::Shared, 0600},
      {"read-only existing file", 0444, NewFileMode::Shared, 0444},
      {"group-writable existing file", 0664, NewFileMode::Private, 0664},
      {"new project", std::nullopt, NewFileMode::Shared, static_cast<mode_t>(0644 & ~mask)},
      {"new settings", std::nullopt, NewFileMode::Private, static_cast<mode_t>(0600 & ~mask)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    if (c.existing) {
      ASSERT_TRUE(write_file_atomically(path, "old"));
      ASSERT_EQ(chmod(path.c_str(), *c.existing), 0);
    }
    ASSERT_TRUE(write_file_atomically(path, "new", c.new_mode));
    EXPECT_EQ(*read_whole_file(path), "new");
    EXPECT_EQ(mode_of(path), c.want);
  }
  EXPECT_EQ(entries_in(dir.path()), std::size(cases)) << "no temporary left behind";

  // Through a symbolic link (relative, in another folder): the target gets
  // the bytes, the link stays a link.
  ASSERT_TRUE(create_folders(dir / "real"));
  ASSERT_TRUE(write_file_atomically(dir / "real/drawing.json", "old"));
  ASSERT_EQ(symlink("real/drawing.json", (dir / "link.json").c_str()), 0);
  ASSERT_TRUE(write_file_atomically(dir / "link.json", "through the link"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(*read_whole_file(dir / "real/drawing.json"), "through the link");
  EXPECT_EQ(entries_in(dir / "real"), 1u);

  // The longest name most file systems allow minus ten: the temporary file
  // beside it must still fit.
  const std::string long_name = dir / (std::string(240, 'n') + ".json");
  ASSERT_TRUE(write_file_atomically(long_name, "long"));
  EXPECT_EQ(*read_whole_file(long_name), "long");
}

TEST(FileIo, ReadsOnlyRegularFilesAndAtMostTheCap) {
  TempFolder dir;
  set_current_language(Language::En);
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(read_whole_file(fifo).error(), "not a regular file") << "and never waits for a writer";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(read_whole_file("/dev/zero").error(), "not a regular file");
  EXPECT_EQ(read_whole_file(dir.path()).error(), "Is a directory");

  ASSERT_TRUE(write_file_atomically(dir / "ten", "0123456789"));
  EXPECT_EQ(*read_whole_file(dir / "ten", 10), "0123456789");
  EXPECT_EQ(read_whole_file(dir / "ten", 9).error(), "file too large (10 bytes, max 9)");
  set_current_language(Language::Fr);
  EXPECT_EQ(read_whole_file(fifo).error(), "n'est pas un fichier");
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
