// The in-app file chooser: its listing, filtering and naming as plain
// functions, the buttons' behaviour on the model, and one drawn frame.
#include "platform/gui/file_chooser.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "base/i18n.hpp"
#include "platform/os/file_io.hpp"
#include "support/headless_imgui.hpp"
#include "support/temp_folder.hpp"

namespace morv {
namespace {

// The extension is written without its dot, and names match it in either case.
const std::vector<FileFilter> kProject{{"Projet Morvantine", {"json"}}};

TEST(FileChooserModel, FilteringAndNaming) {
  struct Match {
    const char* name;
    bool matches;
  };
  // Only the last extension counts, its dot is required, and something must stand before it:
  // ".json" is a hidden file with no extension.
  for (const Match& m : {Match{"a.json", true}, Match{"A.JSON", true}, Match{"a.json.bak", false},
                         Match{".json", false}, Match{"json", false}, Match{"ajson", false}}) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(matches_filters(m.name, kProject), m.matches);
  }
  // No filters means every name passes.
  EXPECT_TRUE(matches_filters("anything", {}));

  struct Parent {
    const char* folder;
    const char* parent;
  };
  // A trailing slash does not count as a level, the root is its own parent, and a bare relative
  // name has "." as its parent.
  for (const Parent& p : {Parent{"/a/b", "/a"}, Parent{"/a/b/", "/a"}, Parent{"/a", "/"},
                          Parent{"/", "/"}, Parent{"rel", "."}}) {
    SCOPED_TRACE(p.folder);
    EXPECT_EQ(parent_folder(p.folder), p.parent);
  }

  struct Name {
    const char* folder;
    const char* name;
    const char* path;  // null: refused
  };
  // The extension is added unless the name already has it in either case; another extension is
  // kept, so x.txt becomes x.txt.json. Names that are empty, hold a slash, or are "." or ".." are
  // refused, so the result stays directly in the chosen folder.
  const Name names[] = {
      {"/d", "x", "/d/x.json"},      {"/d/", "x.json", "/d/x.json"},
      {"/d", "x.JSON", "/d/x.JSON"}, {"/d", "x.txt", "/d/x.txt.json"},
      {"/", "x", "/x.json"},         {"/d", "", nullptr},
      {"/d", "a/b", nullptr},        {"/d", "..", nullptr},
      {"/d", ".", nullptr},
  };
  for (const Name& n : names) {
    SCOPED_TRACE(n.name);
    auto path = save_path_in(n.folder, n.name, kProject);
    if (n.path) {
      ASSERT_TRUE(path);
      EXPECT_EQ(*path, n.path);
    } else {
      ASSERT_FALSE(path);
      EXPECT_EQ(path.error(), "Nom de fichier invalide");
    }
  }
}

// A folder with something to leave out of each listing: dot names, and a picture the project
// filter rejects. The link to b_dir must be listed as a folder, which takes following it.
class ChooserFolder : public ::testing::Test {
 protected:
  ChooserFolder() {
    for (const char* folder : {"b_dir", "A_dir", ".hidden_dir"}) {
      // EXPECT rather than ASSERT, as fatal assertions cannot be used in a constructor.
      EXPECT_TRUE(create_folders(dir_ / folder));
    }
    for (const char* file : {"z.json", "Y.JSON", "x.png", ".hidden.json"}) {
      EXPECT_TRUE(write_file_atomically(dir_ / file, "{}"));
    }
    EXPECT_EQ(symlink((dir_ / "b_dir").c_str(), (dir_ / "link").c_str()), 0);
  }
  testing::TempFolder dir_;
};

TEST_F(ChooserFolder, ListsFoldersThenMatchingFiles) {
  auto listed = list_folder(dir_.path(), ChooserMode::Open, kProject);
  ASSERT_TRUE(listed) << listed.error();
  // This order gives the indices used by the tests below: 0 A_dir, 1 b_dir, 2 link, 3 Y.JSON, 4
  // z.json.
  EXPECT_EQ(
      *listed,
      (std::vector<ChooserEntry>{
          {"A_dir", true}, {"b_dir", true}, {"link", true}, {"Y.JSON", false}, {"z.json", false}}));
  listed = list_folder(dir_.path(), ChooserMode::Folder, kProject);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), 3u) << "folders only";
  listed = list_folder(dir_ / "missing", ChooserMode::Open, kProject);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), std::strerror(ENOENT));
}

TEST_F(ChooserFolder, OpenNavigatesAndChooses) {
  FileChooserModel chooser(ChooserMode::Open, kProject, dir_.path());
  EXPECT_FALSE(chooser.accept()) << "nothing selected";
  chooser.select(0);  // A_dir
  // Accepting a selected folder in Open mode enters it and gives no path, so the dialog goes on.
  EXPECT_FALSE(chooser.accept());
  EXPECT_EQ(chooser.folder(), dir_ / "A_dir");
  EXPECT_TRUE(chooser.entries().empty());
  chooser.open_parent();
  EXPECT_EQ(chooser.folder(), dir_.path());
  // activate() gives a file's path in one step, where select() needs accept() after it.
  EXPECT_EQ(chooser.activate(4), dir_ / "z.json");
  chooser.select(3);
  EXPECT_EQ(chooser.accept(), dir_ / "Y.JSON");

  chooser.open_folder(dir_ / "missing");
  EXPECT_EQ(chooser.message(), std::strerror(ENOENT));
  // A folder that cannot be read leaves an empty list, so no entry of the previous folder can be
  // chosen by mistake.
  EXPECT_TRUE(chooser.entries().empty());
}

TEST_F(ChooserFolder, SaveAsksBeforeReplacing) {
  FileChooserModel chooser(ChooserMode::Save, kProject, dir_.path(), "dessin.json");
  EXPECT_EQ(chooser.accept(), dir_ / "dessin.json") << "a new file needs no question";

  chooser.select(4);
  EXPECT_EQ(chooser.name, "z.json") << "a clicked file gives its name";
  // The file exists, so accept() gives nothing and holds the path as pending until
  // confirm_overwrite() returns it or cancel_overwrite() drops it. After a cancel, accept() must
  // ask again.
  EXPECT_FALSE(chooser.accept());
  EXPECT_EQ(chooser.pending_overwrite(), dir_ / "z.json");
  chooser.cancel_overwrite();
  EXPECT_FALSE(chooser.pending_overwrite());
  EXPECT_FALSE(chooser.accept());
  EXPECT_EQ(chooser.confirm_overwrite(), dir_ / "z.json");

  chooser.name = "z";  // the extension is added, and the file exists
  EXPECT_FALSE(chooser.accept());
  EXPECT_TRUE(chooser.pending_overwrite());
  chooser.cancel_overwrite();
  chooser.name = "";
  EXPECT_FALSE(chooser.accept());
  EXPECT_EQ(chooser.message(), "Nom de fichier invalide");
}

TEST_F(ChooserFolder, FolderModeGivesTheSelectionOrTheCurrentFolder) {
  FileChooserModel chooser(ChooserMode::Folder, {}, dir_.path());
  EXPECT_EQ(chooser.accept(), dir_.path());
  // Unlike Open mode, accepting a selected folder here returns it instead of entering it.
  chooser.select(1);
  EXPECT_EQ(chooser.accept(), dir_ / "b_dir");
}

TEST_F(ChooserFolder, KeysAnswerTheDrawnChooser) {
  testing::HeadlessImGui gui;
  ImGuiIO& io = ImGui::GetIO();
  // The numbers are just slots in KeysDown, set by hand below.
  io.KeyMap[ImGuiKey_Escape] = 1;
  io.KeyMap[ImGuiKey_Enter] = 2;
  FileChooserModel chooser(ChooserMode::Open, kProject, dir_.path());
  chooser.select(4);
  ChooserAnswer answer;
  // A first frame with no key down shows that drawing alone answers nothing, even with a file
  // selected. Each key is then held for one frame, as the toolkit reports a press when a key goes
  // from up to down.
  gui.frame([&] { answer = draw_file_chooser(chooser); });
  EXPECT_EQ(answer.kind, ChooserAnswer::Kind::Waiting);
  io.KeysDown[2] = true;
  gui.frame([&] { answer = draw_file_chooser(chooser); });
  io.KeysDown[2] = false;
  EXPECT_EQ(answer.kind, ChooserAnswer::Kind::Chosen);
  EXPECT_EQ(answer.path, dir_ / "z.json");
  // Enter is seen released here, before Escape goes down, so the last answer can come only from
  // Escape.
  gui.frame([&] { answer = draw_file_chooser(chooser); });
  io.KeysDown[1] = true;
  gui.frame([&] { answer = draw_file_chooser(chooser); });
  io.KeysDown[1] = false;
  EXPECT_EQ(answer.kind, ChooserAnswer::Kind::Cancelled);
}

TEST(InAppFileDialogs, WithoutAWindowEveryDialogIsCancelled) {
  testing::HeadlessImGui gui;
  FakeEnv env;
  InAppFileDialogs dialogs(env);
  // Each call must return empty at once, not wait for an answer nobody can give.
  gui.frame([&] {
    EXPECT_FALSE(dialogs.open_file(kProject));
    EXPECT_FALSE(dialogs.save_file("dessin.json", kProject));
    EXPECT_FALSE(dialogs.pick_folder());
  });
}

TEST(SystemFileDialogs, ZenityOnlyWhenOnThePath) {
  testing::TempFolder bin;
  FakeEnv env;
  env.set("PATH", bin.path());
  // The scratch folder is the whole PATH, so a zenity installed on the machine running the test
  // cannot change the result.
  EXPECT_NE(dynamic_cast<InAppFileDialogs*>(make_system_file_dialogs(env).get()), nullptr);
  ASSERT_TRUE(write_file_atomically(bin / "zenity", "#!/bin/sh\n"));
  // The file also needs its execute permission to stand for a program.
  ASSERT_EQ(chmod((bin / "zenity").c_str(), 0755), 0);
  EXPECT_EQ(dynamic_cast<InAppFileDialogs*>(make_system_file_dialogs(env).get()), nullptr);
}

}  // namespace
}  // namespace morv
