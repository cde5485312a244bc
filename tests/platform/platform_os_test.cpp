/*
 * Exercises the operating system layer on real files, links, pipes and child processes; only the
 * environment variables are faked. File writes fill a ".morvtmp-" file and rename it over the
 * target, so the tests look at the content, at the permissions and at whether a temporary was left
 * behind. The process tests end by asking for any remaining child, which works only while nothing
 * else in this program has one running. The umask and the current language belong to the whole
 * process too, so these tests must not run side by side in threads.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/i18n.hpp"
#include "jobs/cancel_point.hpp"
#include "platform/os/env.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/latest_file_writer.hpp"
#include "platform/os/memory.hpp"
#include "platform/os/process_runner.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// The variable goes through unset, empty, malformed and valid. The byte 0xff cannot occur in
// UTF-8, while 0xc3 0xa9 is a valid two-byte letter and comes back unchanged.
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

TEST(Env, PerUserFoldersFollowTheXdgBaseDirectories) {
  using Vars = std::map<std::string, std::string, std::less<>>;
  using Folders = std::pair<std::optional<std::string>, std::optional<std::string>>;
  struct Case {
    const char* name;
    Vars vars;
    Folders config_and_state;
  };
  // An absolute XDG variable wins over HOME, and each of the two is decided separately: setting
  // one leaves the other at its default below HOME. A trailing slash is not doubled, so "/s/"
  // gives "/s/morvantine". With neither a usable variable nor HOME there is no folder at all,
  // rather than a relative path.
  const Case cases[] = {
      {"HOME only", {{"HOME", "/home/ann"}},
       {"/home/ann/.config/morvantine", "/home/ann/.local/state/morvantine"}},
      {"HOME with a slash", {{"HOME", "/home/ann/"}},
       {"/home/ann/.config/morvantine", "/home/ann/.local/state/morvantine"}},
      {"config variable", {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/x"}},
       {"/x/morvantine", "/home/ann/.local/state/morvantine"}},
      {"state variable", {{"HOME", "/home/ann"}, {"XDG_STATE_HOME", "/s/"}},
       {"/home/ann/.config/morvantine", "/s/morvantine"}},
      {"relative variables count as unset",
       {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "relative"}, {"XDG_STATE_HOME", "relative"}},
       {"/home/ann/.config/morvantine", "/home/ann/.local/state/morvantine"}},
      {"empty variables count as unset",
       {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", ""}, {"XDG_STATE_HOME", ""}},
       {"/home/ann/.config/morvantine", "/home/ann/.local/state/morvantine"}},
      {"variables without HOME", {{"XDG_CONFIG_HOME", "/x"}, {"XDG_STATE_HOME", "/s"}},
       {"/x/morvantine", "/s/morvantine"}},
      {"empty HOME and no variables", {{"HOME", ""}}, {std::nullopt, std::nullopt}},
      {"nothing", {}, {std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeEnv env(c.vars);
    EXPECT_EQ(env.user_folder(Env::Folder::Config), c.config_and_state.first);
    EXPECT_EQ(env.user_folder(Env::Folder::State), c.config_and_state.second);
  }
}

TEST(FileIo, PrivateFoldersAndStaleTemporaryFiles) {
  TempFolder dir;
  const std::string folder = dir / "a/b";
  ASSERT_TRUE(create_private_folders(folder));
  for (const std::string& f : {dir / "a", folder}) {
    struct stat st {};
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    // Both levels are checked, since a parent made on the way must be as private as the folder
    // asked for.
    EXPECT_EQ(st.st_mode & 0777, 0700) << f;
  }
  EXPECT_TRUE(create_private_folders(folder)) << "an existing folder is fine";
  ASSERT_TRUE(write_file_atomically(dir / "file", "x"));
  EXPECT_EQ(create_private_folders(dir / "file/inner").error(), "Not a directory");

  // Left-overs of killed writes go; a fresh one (a write in progress
  // elsewhere), other names, links and folders stay, and a link's target is
  // never touched.
  const auto age = [&](const std::string& name) {
    // Sets both times to one billion seconds after the epoch, in 2001, far older than a write in
    // progress could be. AT_SYMLINK_NOFOLLOW ages the link itself; without it the file it points
    // to would be aged and the link would still look fresh.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/" + name).c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  };
  const std::string outside = dir / "outside";
  ASSERT_TRUE(write_file_atomically(outside, "keep"));
  ASSERT_TRUE(write_file_atomically(folder + "/.morvtmp-old", "x"));
  ASSERT_TRUE(write_file_atomically(folder + "/.morvtmp-fresh", "x"));
  ASSERT_TRUE(write_file_atomically(folder + "/settings.json", "{}"));
  ASSERT_TRUE(create_folders(folder + "/.morvtmp-folder"));
  ASSERT_EQ(symlink(outside.c_str(), (folder + "/.morvtmp-link").c_str()), 0);
  for (const char* name : {".morvtmp-old", "settings.json", ".morvtmp-folder", ".morvtmp-link"}) {
    age(name);
  }
  // Only ".morvtmp-old" meets all the conditions: the prefix, the age and being a regular file.
  // The other three aged entries each fail one of them, settings.json the prefix, the folder and
  // the link the file type.
  EXPECT_EQ(remove_stale_temporary_files(folder), 1u);
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{".morvtmp-fresh", "settings.json", ".morvtmp-folder",
                                         ".morvtmp-link"}));
  EXPECT_EQ(*read_whole_file(outside), "keep");
  EXPECT_EQ(remove_stale_temporary_files(dir / "missing"), 0u);

  // At start, both per-user folders are tidied.
  FakeEnv env = dir.home_env();
  for (Env::Folder which : {Env::Folder::Config, Env::Folder::State}) {
    const std::string user = *env.user_folder(which);
    ASSERT_TRUE(create_private_folders(user));
    ASSERT_TRUE(write_file_atomically(user + "/.morvtmp-x", "x"));
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (user + "/.morvtmp-x").c_str(), old, 0), 0);
  }
  remove_stale_user_files(env);
  for (Env::Folder which : {Env::Folder::Config, Env::Folder::State}) {
    EXPECT_FALSE(file_exists(*env.user_folder(which) + "/.morvtmp-x"));
  }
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
  // The expected mode is 0644 less the umask, for example 0644 under 022 and 0600 under 077. The
  // umask can only be read by setting it, so the lambda sets zero and puts the old value back at
  // once.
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
  // One entry, settings.json: the failed write left no temporary in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // The rename itself fails (a folder holds the target's name): the written
  // temporary file is removed again.
  ASSERT_TRUE(create_folders(dir / "taken/inner"));
  const auto refused = write_file_atomically(dir / "taken", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Is a directory");
  // Two entries, settings.json and the folder "taken". A third would be the temporary file that
  // could not be renamed over a folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_directory(dir / "taken/inner"));

  EXPECT_EQ(read_whole_file(dir / "missing").error(), "No such file or directory");
  EXPECT_FALSE(read_whole_file(dir.path()));
  EXPECT_FALSE(create_folders(dir / "settings.json/sub"));
  EXPECT_TRUE(create_folders(dir / "a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
}

// The ".morvtmp-" files of a folder.
std::set<std::string> temporaries_in(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".morvtmp-")) out.insert(entry.path());
  }
  return out;
}

TEST(FileIo, AWriteThatFailsMidwayRemovesItsTemporaryFile) {
  TempFolder dir;
  const std::string path = dir / "project.json";
  ASSERT_TRUE(write_file_atomically(path, "old"));
  // A disk that fills during the write, in a child process held to a file
  // size limit (the write fails with EFBIG once past it).
  const pid_t child = fork();
  // The limit is set in a child because it holds for a whole process and, with the hard limit
  // lowered as well, an ordinary process could not raise it again.
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write return EFBIG, so
    // that the code under test gets to clean up.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // 65536 bytes against a limit of 4096, so the failure comes after part of the text may already
    // be in the temporary file.
    const Status written = write_file_atomically(path, std::string(1 << 16, 'x'));
    // `_exit` skips destructors and exit handlers. A normal return would let the child's copy of
    // `dir` clean up the folder the parent still has to inspect, and would carry on with the test
    // run in two processes.
    _exit(written ? 1 : written.error() != "File too large" ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded; 2: another error";
  EXPECT_EQ(*read_whole_file(path), "old");
  EXPECT_TRUE(temporaries_in(dir.path()).empty());
}

// A file made in pieces: all of them in order, or on a failing piece
// nothing replaced and nothing left behind.
TEST(FileIo, AWriteInPiecesStopsWholeAtTheFirstFailure) {
  TempFolder dir;
  const std::string path = dir / "project.json";
  ASSERT_TRUE(write_file_atomically(path, [](const FilePieceWriter& write) {
    // The empty piece in the middle must neither end the file nor count as an error; the result is
    // "one two".
    for (const char* piece : {"one ", "", "two"}) {
      if (Status s = write(piece); !s) return s;
    }
    return Status::success();
  }));
  EXPECT_EQ(*read_whole_file(path), "one two");
  const Status failed = write_file_atomically(path, [](const FilePieceWriter& write) {
    if (Status s = write("half"); !s) return s;
    // The failure comes from the callback itself, after "half" was accepted. Its error must reach
    // the caller word for word, and the old content must stay.
    return Status{Error{"out of memory"}};
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "out of memory");
  EXPECT_EQ(*read_whole_file(path), "one two");
  EXPECT_TRUE(temporaries_in(dir.path()).empty());
}

// The diagnostics' writer: the file only ever holds a whole text handed over,
// the last one once the writer is waited for or gone, and a write that fails
// (its folder missing) leaves the writer writing the next.
TEST(LatestFileWriter, TheFileEndsWithTheLastTextHandedOver) {
  TempFolder dir;
  const std::string path = dir / "later/trace.txt";
  {
    LatestFileWriter writer(path);
    writer.replace_with("lost: no folder yet");
    // Waits until the text handed over has been dealt with, even when the write fails. Without it
    // the folder made below could exist in time for the first text, and the check that no file
    // appeared would depend on timing.
    writer.wait();
    EXPECT_FALSE(file_exists(path));
    ASSERT_TRUE(create_folders(dir / "later"));
    for (int i = 0; i < 200; ++i) writer.replace_with("frame " + std::to_string(i) + "\n");
    writer.wait();
    // Only the last of the 200 texts is certain to be found here; the test makes no claim that the
    // earlier ones each reached the file.
    EXPECT_EQ(*read_whole_file(path), "frame 199\n");
    // No wait follows on purpose: leaving the block destroys the writer, which must still write
    // this text before it is gone.
    writer.replace_with("at exit");
  }
  EXPECT_EQ(*read_whole_file(path), "at exit");
  EXPECT_TRUE(temporaries_in(dir / "later").empty());
}

TEST(FileIo, StaleTemporariesBesideProjectsGoTheirLinksTargetsFolderIncluded) {
  TempFolder dir;
  for (const char* folder : {"a", "b", "c"}) ASSERT_TRUE(create_folders(dir / folder));
  ASSERT_TRUE(write_file_atomically(dir / "a/one.json", "{}"));
  ASSERT_TRUE(write_file_atomically(dir / "b/real.json", "{}"));
  ASSERT_EQ(symlink((dir / "b/real.json").c_str(), (dir / "a/link.json").c_str()), 0);
  // What killed saves left (old), and a save in progress (fresh).
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const char* name : {"a/.morvtmp-killed1", "b/.morvtmp-killed2", "c/.morvtmp-killed3",
                           "a/.morvtmp-writing"}) {
    ASSERT_TRUE(write_file_atomically(dir / name, "x"));
    // All but the "writing" file are aged; that one keeps its fresh time and stands for a save
    // still in progress.
    if (!std::string_view(name).ends_with("writing")) {
      ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), old, 0), 0);
    }
  }
  // c's project was deleted since: its folder is still tidied.
  const std::vector<std::string> recent = {dir / "a/one.json", dir / "a/link.json",
                                           dir / "c/gone.json", dir / "a/one.json",
                                           dir / "missing/x.json"};
  // Three files go: the one in a, the one in b, reached only because a/link.json points there, and
  // the one in c, whose project no longer exists. Naming a/one.json twice does not count its
  // folder twice, and a missing folder adds nothing and does not stop the others.
  EXPECT_EQ(remove_stale_temporaries_beside(recent), 3u);
  EXPECT_EQ(temporaries_in(dir / "a"), std::set<std::string>{dir / "a/.morvtmp-writing"});
  EXPECT_TRUE(temporaries_in(dir / "b").empty());
  EXPECT_TRUE(temporaries_in(dir / "c").empty());
}

// The mask 07777 keeps the set-id and sticky bits, so that a mode gaining one of them would not
// compare equal. If stat fails, the test is marked as failed and the zeroed struct gives 0.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Reading the umask means replacing it for a moment. It is shared by the whole process, so no
// other thread may create files during the call.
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
  // An existing file keeps its mode exactly, whatever `new_mode` says: 0664 stays 0664 even with
  // Private. Only new files use `new_mode`, less the umask. A read-only file can still be
  // replaced, because a rename needs write permission on the folder and not on the file.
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
      // The mode is set with chmod since that ignores the umask; 0664 given at creation could lose
      // its group bit.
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
  // A relative link is resolved from the folder that holds it, here `dir`, and not from the
  // working directory of the process.
  ASSERT_EQ(symlink("real/drawing.json", (dir / "link.json").c_str()), 0);
  ASSERT_TRUE(write_file_atomically(dir / "link.json", "through the link"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(*read_whole_file(dir / "real/drawing.json"), "through the link");
  EXPECT_EQ(entries_in(dir / "real"), 1u);

  // The longest name most file systems allow minus ten: the temporary file
  // beside it must still fit.
  const std::string long_name = dir / (std::string(240, 'n') + ".json");
  // The name has 240 + 5 = 245 bytes, where 255 is the usual limit. The prefix ".morvtmp-" takes
  // nine, so a temporary name made of the prefix, the whole target name and a few unique
  // characters would be too long.
  ASSERT_TRUE(write_file_atomically(long_name, "long"));
  EXPECT_EQ(*read_whole_file(long_name), "long");
}

TEST(FileIo, ReadsOnlyRegularFilesAndAtMostTheCap) {
  TempFolder dir;
  set_current_language(Language::En);
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here. The time check below turns a slow answer into a failure.
  EXPECT_EQ(read_whole_file(fifo).error(), "not a regular file") << "and never waits for a writer";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(read_whole_file("/dev/zero").error(), "not a regular file");
  EXPECT_EQ(read_whole_file(dir.path()).error(), "Is a directory");

  ASSERT_TRUE(write_file_atomically(dir / "ten", "0123456789"));
  // The cap is inclusive: ten bytes pass with a cap of 10 and are refused with 9. They are
  // refused, not cut short, so a caller never takes part of a file for the whole.
  EXPECT_EQ(*read_whole_file(dir / "ten", 10), "0123456789");
  EXPECT_EQ(read_whole_file(dir / "ten", 9).error(), "file too large (10 bytes, max 9)");
  set_current_language(Language::Fr);
  // The same pipe gives a French text now, so the message is chosen when the error is made and
  // follows the current language.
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
  // 200000 bytes are more than a pipe holds by default on Linux. A runner that read one pipe to
  // its end before the other would leave the child stuck writing to the second, and the sizes
  // would fall short.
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
  // Five seconds lie well below the ten the child would sleep, so returning this early shows that
  // it was killed and not waited for. The lower bound of 1.9 leaves a little slack under the limit
  // of two seconds.
  EXPECT_LT(seconds, 5.0);
  int status = 0;
  // With no child left waitpid returns -1. It would return 0 for one still running and a process
  // id for one that ended but was never reaped.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child was left behind";
}

// A dialog nobody answers must not hold the job that waits for it: once the
// job is cancelled, the child is killed and reaped, however far its limit.
TEST(ProcessRunner, KillsAndReapsOnceTheJobRunningItIsCancelled) {
  PosixProcessRunner runner;
  // Both ways of running a program wait for the child, so both have to notice the cancellation.
  const std::pair<const char*, std::function<ProcessResult()>> runs[] = {
      {"run", [&] { return runner.run("sleep", {"600"}, std::chrono::hours(1)); }},
      {"run_with_own_streams",
       [&] { return runner.run_with_own_streams("sleep", {"600"}, std::chrono::hours(1)); }},
  };
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    WorkProgress work;
    ProcessResult r;
    const auto start = std::chrono::steady_clock::now();
    std::thread job([&, run = run] {
      // The runner is not passed the work as an argument: it is tied to this thread for the length
      // of the scope, and the cancellation reaches the run that way. It must therefore be set on
      // the thread that runs the program.
      const CurrentWork current(&work);
      r = run();
    });
    // The cancellation may come before the child starts or while it sleeps; the expectations below
    // have to hold in both cases.
    work.cancel();
    // The join comes before `r` is read, as the other thread writes it.
    job.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(r.cancelled);
    EXPECT_LT(seconds, 5.0);
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child was left behind";
  }
}

TEST(ProcessRunner, KillsAtTheOutputCap) {
  PosixProcessRunner runner;
  // Within the cap the output is kept whole.
  auto r = runner.run_capped("head", {"-c", "5000", "/dev/zero"}, std::chrono::seconds(5), 5000);
  EXPECT_TRUE(r.exited);
  EXPECT_FALSE(r.capped);
  EXPECT_EQ(r.stdout_text.size(), 5000u);
  // A program that never stops is killed at the cap, long before its time limit.
  const auto start = std::chrono::steady_clock::now();
  r = runner.run_capped("yes", {}, std::chrono::seconds(20), 100000);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.exited);
  EXPECT_TRUE(r.capped);
  // At the cap the output is dropped, not cut to 100000 bytes, so a partial result cannot be
  // mistaken for a full one. `capped` tells this end apart from the time limit.
  EXPECT_TRUE(r.stdout_text.empty());
  EXPECT_LT(seconds, 5.0);
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child was left behind";
}

// Counts the page faults of the calling thread alone that needed no disk access. The first write
// to a page newly taken from the system causes one, which makes the count a measure of fresh
// memory.
long thread_minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// Filled and freed on another thread, the reserve's pages serve this
// thread's later allocations (blocks of 64 KiB, as a software driver takes
// them for a draw) without a page taken from the system again.
TEST(HeapReserve, LaterAllocationsOfTheThreadFindItsPagesWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
  constexpr size_t kBytes = size_t{16} << 20, kDraw = 65552, kPage = 4096;
  HeapReserve reserve(kBytes);
  std::thread([&] { reserve.fill_and_free(); }).join();
  // Two blocks' worth of the reserve are left out of the count, so that the allocations need not
  // use its very last bytes.
  const size_t count = (kBytes - 2 * HeapReserve::kBlockBytes) / kDraw;
  std::vector<void*> blocks;
  // Room is made before the count starts, so that a growing vector does not add faults of its own.
  blocks.reserve(count);
  const long before = thread_minor_faults();
  for (size_t i = 0; i < count; ++i) {
    auto* block = static_cast<volatile unsigned char*>(std::malloc(kDraw));
    ASSERT_NE(block, nullptr);
    // One write per page is enough to make the system supply it. The pointer is volatile so that
    // the compiler cannot drop writes nobody reads.
    for (size_t at = 0; at < kDraw; at += kPage) block[at] = 1;
    blocks.push_back(const_cast<unsigned char*>(block));
  }
  const long faults = thread_minor_faults() - before;
  // The blocks are freed only after the count. Freed inside the loop, one block could be handed
  // out again and again, and the test would say nothing about the rest of the reserve.
  for (void* block : blocks) std::free(block);
  // Allows faults for a twentieth of the pages. For 100 blocks that is 100 * 65552 / 4096 / 20 =
  // 80, against some 1600 if each page came fresh from the system.
  EXPECT_LT(faults, static_cast<long>(count * kDraw / kPage / 20))
      << "the pages were taken from the system again";
}

}  // namespace
}  // namespace morv
