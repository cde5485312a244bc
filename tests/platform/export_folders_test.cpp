// Where the dialog-free exports and the print file go, and the launcher run
// that leaves its streams to the child.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/os/env.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/process_runner.hpp"
#include "support/deadline.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

TEST(Env, ExportFolderIsDesktopThenPicturesThenHome) {
  struct Case {
    const char* name;
    // Prepares the HOME folder and the environment; returns the expected
    // folder (empty for none).
    std::function<std::string(const TempFolder&, FakeEnv&)> setup;
  };
  // Writes user-dirs.dirs in the default config folder under HOME, which is where it is looked up
  // when XDG_CONFIG_HOME is not set.
  const auto dirs_file = [](const TempFolder& home, const std::string& text) {
    fs::create_directories(home / ".config");
    EXPECT_TRUE(write_file_atomically(home / ".config/user-dirs.dirs", text));
  };
  const Case cases[] = {
      {"French desktop",
       [&](const TempFolder& home, FakeEnv&) {
         // Both folders exist, so the result shows that the file's entry is preferred to the plain
         // Desktop folder.
         fs::create_directories(home / "Bureau");
         fs::create_directories(home / "Desktop");
         dirs_file(home, "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/T\"\n"
                         "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
         return home / "Bureau";
       }},
      {"absolute path with an escaped quote",
       [&](const TempFolder& home, FakeEnv&) {
         fs::create_directories(home / "a\"b");
         // Inside the file the quote is written with a backslash, which must be removed to get the
         // real folder a"b. The path is absolute, so no $HOME is replaced.
         dirs_file(home, "XDG_DESKTOP_DIR=\"" + home.path() + "/a\\\"b\"\n");
         return home / "a\"b";
       }},
      {"named folder missing",
       [&](const TempFolder& home, FakeEnv&) {
         fs::create_directories(home / "Desktop");
         // An entry that names a folder that does not exist is passed over, and the search goes on
         // to Desktop.
         dirs_file(home, "XDG_DESKTOP_DIR=\"$HOME/Gone\"\n");
         return home / "Desktop";
       }},
      {"config home moved, variable as fallback",
       [&](const TempFolder& home, FakeEnv& env) {
         fs::create_directories(home / "conf");
         fs::create_directories(home / "Schreibtisch");
         dirs_file(home, "XDG_DESKTOP_DIR=\"$HOME/Ignored\"\n");
         // The moved config home holds no user-dirs.dirs, so the file under .config does not count
         // and the variable decides.
         env.set("XDG_CONFIG_HOME", home / "conf");
         env.set("XDG_DESKTOP_DIR", home / "Schreibtisch");
         return home / "Schreibtisch";
       }},
      {"plain Desktop", [&](const TempFolder& home, FakeEnv&) {
         fs::create_directories(home / "Desktop");
         return home / "Desktop";
       }},
      {"no Desktop: the pictures folder of user-dirs.dirs",
       [&](const TempFolder& home, FakeEnv& env) {
         fs::create_directories(home / "Images");
         fs::create_directories(home / "Pics");
         // Both pictures folders exist and the entry in the file goes before the variable.
         dirs_file(home, "XDG_DESKTOP_DIR=\"$HOME/Gone\"\nXDG_PICTURES_DIR=\"$HOME/Images\"\n");
         env.set("XDG_PICTURES_DIR", home / "Pics");
         return home / "Images";
       }},
      {"no Desktop: the pictures folder of the environment",
       [&](const TempFolder& home, FakeEnv& env) {
         fs::create_directories(home / "Pics");
         env.set("XDG_PICTURES_DIR", home / "Pics");
         return home / "Pics";
       }},
      {"no Desktop, pictures folder missing: HOME",
       [&](const TempFolder& home, FakeEnv& env) {
         env.set("XDG_PICTURES_DIR", home / "Gone");
         return home.path();
       }},
      {"HOME unset", [&](const TempFolder& home, FakeEnv& env) {
         fs::create_directories(home / "Desktop");
         // The Desktop folder exists, but without HOME there is no path that leads to it, so no
         // folder is found.
         env.unset("HOME");
         return std::string();
       }},
      {"HOME unset, pictures folder named", [&](const TempFolder& home, FakeEnv& env) {
         fs::create_directories(home / "Pics");
         env.unset("HOME");
         // A variable with a full path does not need HOME, so the pictures folder is still found.
         env.set("XDG_PICTURES_DIR", home / "Pics");
         return home / "Pics";
       }},
      {"HOME empty", [&](const TempFolder&, FakeEnv& env) {
         env.set("HOME", "");
         return std::string();
       }},
      {"HOME relative", [&](const TempFolder&, FakeEnv& env) {
         // A relative HOME would depend on the current directory, so it counts as no folder at
         // all.
         env.set("HOME", ".");
         return std::string();
       }},
      {"HOME not UTF-8", [&](const TempFolder&, FakeEnv& env) {
         env.set("HOME", "/tmp/\xff");  // not a real path
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder and environment for each case, so folders made by one case cannot satisfy the
    // next.
    TempFolder home;
    FakeEnv env = home.home_env();
    // Must run before user_folder, since it creates the folders and sets the variables that the
    // search reads.
    const std::string want = c.setup(home, env);
    const std::optional<std::string> found = env.user_folder(Env::Folder::Desktop);
    EXPECT_EQ(found.value_or(""), want);
  }
}

TEST(Env, PrivateTemporaryFolderIsTheUsersAlone) {
  TempFolder root;
  FakeEnv env;
  fs::create_directories(root / "run");
  env.set("XDG_RUNTIME_DIR", root / "run");
  // With a runtime folder the result is a fixed name inside it, with no random part.
  EXPECT_EQ(env.user_folder(Env::Folder::PrivateTemp), root / "run/morvantine");

  // Without a runtime folder: one folder per run, made 0700 in TMPDIR.
  env.unset("XDG_RUNTIME_DIR");
  env.set("TMPDIR", root.path());
  const std::optional<std::string> made = env.user_folder(Env::Folder::PrivateTemp);
  ASSERT_TRUE(made);
  // The rest of the name is chosen at run time, so the test checks the prefix alone.
  EXPECT_TRUE(made->starts_with(root / "morvantine-"));
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a directory would fail the check below.
  ASSERT_EQ(lstat(made->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second call returns the same folder as long as it is still as it was made.
  EXPECT_EQ(env.user_folder(Env::Folder::PrivateTemp), made);

  // Opened up to others (or removed), it is not trusted again.
  ASSERT_EQ(chmod(made->c_str(), 0777), 0);
  const std::optional<std::string> again = env.user_folder(Env::Folder::PrivateTemp);
  ASSERT_TRUE(again);
  // The mode is no longer 0700, so another folder is made instead of returning the one remembered.
  EXPECT_NE(again, made);
}

TEST(ProcessRunner, OwnStreamsRunWaitsOnlyForItsChild) {
  PosixProcessRunner runner;
  using namespace std::chrono;
  // A launcher whose viewer outlives it, keeping the streams open.
  auto start = steady_clock::now();
  // The shell leaves a 3 second sleep behind, holding the inherited streams, and exits with 4.
  // Waiting for the streams to close would take those 3 seconds, so a time below 2 shows that the
  // wait is for the shell alone.
  ProcessResult r = runner.run_with_own_streams("sh", {"-c", "sleep 3 & exit 4"}, seconds(10));
  EXPECT_LT(duration<double>(steady_clock::now() - start).count(), 2.0);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 4);

  r = runner.run_with_own_streams("morv-no-such-program", {"x"}, seconds(1));
  EXPECT_FALSE(r.started);

  start = steady_clock::now();
  // The program outlasts its limit of 500 ms: it has started but not exited, and the call returns
  // long before the 10 seconds are over.
  r = runner.run_with_own_streams("sleep", {"10"}, milliseconds(500));
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.exited);
  EXPECT_LT(duration<double>(steady_clock::now() - start).count(), 3.0);
  int status = 0;
  // With no child left waitpid returns -1; a child still running would give 0 and an unreaped one
  // its pid.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child was left behind";
}

// The parent process id in /proc/<pid>/stat (after the parenthesised name,
// which may itself hold spaces).
pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The last parenthesis is sought because the name may contain parentheses of its own.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  char state = 0;
  int ppid = -1;
  // After the name come the state letter and the parent's id. A process that is gone leaves the
  // text empty, and the result is then -1.
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) != 2) return -1;
  return ppid;
}

TEST(ProcessRunner, DetachedLaunchReturnsAtOnceAndLeavesNoChild) {
  PosixProcessRunner runner;
  using namespace std::chrono;
  TempFolder folder;
  // A viewer that stays open: it records its pid and where its input comes from.
  const std::string viewer = folder / "viewer";
  // The script writes to a temporary name and renames it, so the record appears complete or not at
  // all. exec keeps the pid, so the number recorded is also that of the sleep. The unnamed stream
  // closes at the end of this statement; the script could not be run while still open for writing.
  std::ofstream(viewer) << "#!/bin/sh\necho $$ > \"$1.tmp\"\nreadlink /proc/$$/fd/0 >> \"$1.tmp\"\n"
                           "mv \"$1.tmp\" \"$1\"\nexec sleep 30\n";
  ASSERT_EQ(chmod(viewer.c_str(), 0755), 0);
  const std::string record = folder / "record";
  const auto start = steady_clock::now();
  ASSERT_TRUE(runner.launch_detached(viewer, {record}));
  // The viewer runs for 30 seconds, so a launch that waited for it would fail here.
  EXPECT_LT(duration<double>(steady_clock::now() - start).count(), 2.0);

  std::string text;
  // The launch returns before the viewer has run, so the record is polled for until it can be
  // read.
  testing::wait_until([&] {
    auto read = read_whole_file(record);
    if (read) text = *read;
    return read.ok();
  });
  ASSERT_FALSE(text.empty()) << "the viewer never ran";
  // The first line is the pid, and stoi stops at the line feed before the path of the input.
  const pid_t launched = std::stoi(text);
  EXPECT_NE(text.find("/dev/null"), std::string::npos) << text;
  // The viewer must not be a direct child, otherwise this process would have to reap it when it
  // closes.
  EXPECT_NE(parent_of(launched), getpid());
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child of the editor was left to reap";
  // Ends the viewer now instead of leaving it asleep for the rest of its 30 seconds.
  kill(launched, SIGKILL);

  const Status missing = runner.launch_detached("morv-no-such-program", {"x"});
  ASSERT_FALSE(missing);
  // A failed start is reported to the caller with the system's text for a missing file, although
  // the program would have run detached.
  EXPECT_EQ(missing.error(), std::strerror(ENOENT));
  // The failed launch must not leave a child to reap either.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

}  // namespace
}  // namespace morv
