// The recovery file's place, its compact atomic write and the setting aside
// of a file that could not be restored.
#include "io/recovery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/document_json.hpp"
#include "platform/os/file_io.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

TEST(RecoveryFile, OnlyARegularFileIsPresent) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  const std::string path = *recovery_path(env);
  EXPECT_EQ(path, home.path() + "/.local/state/morvantine/recovery.json");
  EXPECT_FALSE(recovery_file_present(env));
  ASSERT_TRUE(create_folders(path));
  EXPECT_FALSE(recovery_file_present(env)) << "a folder is nothing to restore";
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  ASSERT_TRUE(write_file_atomically(path, "{}"));
  EXPECT_TRUE(recovery_file_present(env));
  EXPECT_FALSE(recovery_file_present(FakeEnv()));
  FakeEnv empty_home;
  empty_home.set("HOME", "");
  EXPECT_FALSE(recovery_file_present(empty_home));
}

TEST(RecoveryFile, WrittenCompactWithTheVersionAsHeld) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  Document doc;
  doc.layers.emplace_back("Calque 1", 1);
  doc.format_version = 0;
  ASSERT_TRUE(write_recovery_file(env, doc)) << "creates the per-user folder";
  EXPECT_EQ(*read_whole_file(*recovery_path(env)), write_document_json(doc, Layout::Compact));

  EXPECT_EQ(write_recovery_file(FakeEnv(), doc).error(), "dossier utilisateur introuvable");
  // The per-user folder cannot be made under a regular file.
  testing::TempFolder other;
  ASSERT_TRUE(write_file_atomically(other / ".local", "x"));
  EXPECT_FALSE(write_recovery_file(other.home_env(), doc));
}

TEST(RecoveryFile, SetAsideReplacesAnOlderCopy) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  const std::string path = *recovery_path(env);
  ASSERT_TRUE(create_folders(*env.user_folder(Env::Folder::State)));
  ASSERT_TRUE(write_file_atomically(path + ".bad", "older"));
  ASSERT_TRUE(write_file_atomically(path, "broken"));
  set_aside_recovery_file(env);
  EXPECT_FALSE(file_exists(path));
  EXPECT_EQ(*read_whole_file(path + ".bad"), "broken");
  set_aside_recovery_file(env);  // nothing left to move
  EXPECT_EQ(*read_whole_file(path + ".bad"), "broken");
  set_aside_recovery_file(FakeEnv());
}

TEST(RecoveryFile, CleanExitMarkerBesideTheFile) {
  testing::TempFolder home;
  const FakeEnv env = home.home_env();
  EXPECT_FALSE(clean_exit_marker_present(env));
  ASSERT_TRUE(write_recovery_file(env, Document{}));
  ASSERT_TRUE(write_clean_exit_marker(env));
  EXPECT_TRUE(clean_exit_marker_present(env));
  // The user's unsaved work is theirs alone: the file and the marker are
  // private, in a private folder.
  const std::string file = *recovery_path(env);
  for (const std::string& path : {file, file + ".clean-exit", file.substr(0, file.rfind('/'))}) {
    SCOPED_TRACE(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0700u : 0600u);
  }
  EXPECT_TRUE(file_exists(*recovery_path(env) + ".clean-exit"));
  remove_clean_exit_marker(env);
  EXPECT_FALSE(clean_exit_marker_present(env));
  EXPECT_TRUE(recovery_file_present(env)) << "the marker's removal leaves the file";
  EXPECT_FALSE(write_clean_exit_marker(FakeEnv()));
  remove_clean_exit_marker(FakeEnv());
}

}  // namespace
}  // namespace morv
