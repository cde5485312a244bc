// The recovery copies' places, their compact atomic write, the setting aside
// of a copy that could not be restored and the claim of the copies whose
// editor is gone.
#include "io/recovery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/document_json.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

TEST(RecoveryFile, OnlyARegularFileIsPresent) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  const std::string path = *recovery_path(env, kSharedRecoveryName);
  EXPECT_EQ(path, home.path() + "/.local/state/morvantine/recovery.json");
  EXPECT_FALSE(recovery_file_present(env, kSharedRecoveryName));
  ASSERT_TRUE(create_folders(path));
  EXPECT_FALSE(recovery_file_present(env, kSharedRecoveryName)) << "a folder is nothing to restore";
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  ASSERT_TRUE(write_file_atomically(path, "{}"));
  EXPECT_TRUE(recovery_file_present(env, kSharedRecoveryName));
  EXPECT_FALSE(recovery_file_present(FakeEnv(), kSharedRecoveryName));
  FakeEnv empty_home;
  empty_home.set("HOME", "");
  EXPECT_FALSE(recovery_file_present(empty_home, kSharedRecoveryName));
  // Each editor's own name differs from every other's.
  const std::string own = new_recovery_name();
  EXPECT_TRUE(own.starts_with("recovery-") && own.ends_with(".json")) << own;
  EXPECT_NE(own, new_recovery_name());
}

TEST(RecoveryFile, WrittenCompactWithTheVersionAsHeld) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  Document doc;
  doc.layers.emplace_back("Calque 1", 1);
  doc.format_version = 0;
  const std::string name = new_recovery_name();
  ASSERT_TRUE(write_recovery_file(env, name, doc)) << "creates the per-user folder";
  EXPECT_EQ(*read_whole_file(*recovery_path(env, name)), write_document_json(doc, Layout::Compact));

  EXPECT_EQ(write_recovery_file(FakeEnv(), name, doc).error(), "dossier utilisateur introuvable");
  // The per-user folder cannot be made under a regular file.
  testing::TempFolder other;
  ASSERT_TRUE(write_file_atomically(other / ".local", "x"));
  EXPECT_FALSE(write_recovery_file(other.home_env(), name, doc));
}

TEST(RecoveryFile, SetAsideReplacesAnOlderCopy) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  const std::string path = *recovery_path(env, kSharedRecoveryName);
  ASSERT_TRUE(create_folders(*env.user_folder(Env::Folder::State)));
  ASSERT_TRUE(write_file_atomically(path + ".bad", "older"));
  ASSERT_TRUE(write_file_atomically(path, "broken"));
  set_aside_recovery_file(env, kSharedRecoveryName);
  EXPECT_FALSE(file_exists(path));
  EXPECT_EQ(*read_whole_file(path + ".bad"), "broken");
  set_aside_recovery_file(env, kSharedRecoveryName);  // nothing left to move
  EXPECT_EQ(*read_whole_file(path + ".bad"), "broken");
  set_aside_recovery_file(FakeEnv(), kSharedRecoveryName);
}

TEST(RecoveryFile, CleanExitMarkerBesideTheFile) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  const std::string name = new_recovery_name();
  EXPECT_FALSE(clean_exit_marker_present(env, name));
  ASSERT_TRUE(write_recovery_file(env, name, Document{}));
  ASSERT_TRUE(write_clean_exit_marker(env, name));
  EXPECT_TRUE(clean_exit_marker_present(env, name));
  const FileLock lock = take_recovery_lock(env, name);
  EXPECT_TRUE(lock.held());
  // The user's unsaved work is theirs alone: the file, the marker and the
  // lock are private, in a private folder.
  const std::string file = *recovery_path(env, name);
  for (const std::string& path :
       {file, file + ".clean-exit", file + ".lock", file.substr(0, file.rfind('/'))}) {
    SCOPED_TRACE(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u);
  }
  remove_clean_exit_marker(env, name);
  EXPECT_FALSE(clean_exit_marker_present(env, name));
  EXPECT_TRUE(recovery_file_present(env, name)) << "the marker's removal leaves the file";
  EXPECT_FALSE(write_clean_exit_marker(FakeEnv(), name));
  remove_clean_exit_marker(FakeEnv(), name);
}

// Only copies nobody holds are claimed, and a claim holds them against the
// next editor that starts; a lock dies with whatever held it.
TEST(RecoveryFile, LeftCopiesAreThoseNobodyHolds) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  EXPECT_TRUE(claim_left_recovery_copies(env).empty()) << "no folder yet";
  const std::string running = new_recovery_name();
  const std::string gone = new_recovery_name();
  FileLock running_lock = take_recovery_lock(env, running);
  ASSERT_TRUE(running_lock.held());
  for (const std::string& name : {running, gone, std::string(kSharedRecoveryName)}) {
    ASSERT_TRUE(write_recovery_file(env, name, Document{}));
  }
  // What lost its copy: a lock file and a marker.
  ASSERT_TRUE(write_clean_exit_marker(env, "recovery-9-gone.json"));
  { const FileLock orphan = take_recovery_lock(env, "recovery-8-gone.json"); }

  std::vector<LeftRecoveryCopy> left = claim_left_recovery_copies(env);
  std::vector<std::string> names;
  for (const LeftRecoveryCopy& copy : left) names.push_back(copy.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{gone, std::string(kSharedRecoveryName)}));
  EXPECT_TRUE(claim_left_recovery_copies(env).empty()) << "claimed by the first";
  const std::string folder = *env.user_folder(Env::Folder::State);
  EXPECT_FALSE(file_exists(folder + "/recovery-9-gone.json.clean-exit"));
  EXPECT_FALSE(file_exists(folder + "/recovery-8-gone.json.lock"));

  left.clear();
  running_lock.remove();
  EXPECT_EQ(claim_left_recovery_copies(env).size(), 3u) << "every editor gone";
}

}  // namespace
}  // namespace morv
