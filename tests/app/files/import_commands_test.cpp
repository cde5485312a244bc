// The File menu's imports through scripted dialogs: what each asks for, what a
// cancel, a failure and a success do, and that none touches the recent list.
#include "app/files/import_commands.hpp"

#include <gtest/gtest.h>

#include "app/commands/document/document_actions.hpp"
#include "format/document_json.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/image_import.hpp"
#include "prefs/settings_store.hpp"
#include "psd/psd_test_writer.hpp"
#include "support/project_home.hpp"
#include "support/written_settings.hpp"

namespace morv {
namespace {

using testing::ProjectHome;

// Starts from a document with one selected stroke and one recent project in the settings, so that
// a test can tell whether an import changed the elements, the selection or the recent list.
struct ImportHome : ProjectHome {
  ImportHome() {
    app.document.size = {200, 100};
    Stroke stroke;
    stroke.points = {{{1, 1}, 1}, {{9, 9}, 1}};
    add_stroke_element(app, stroke);
    app.selection.insert(app.document.layers[0].strokes[0].id);
    add_recent_project(app, "/old.json");
  }
  std::string snapshot() const { return write_document_json(app.document, Layout::Compact); }
  std::string put(const std::string& name, const std::string& bytes) {
    const std::string path = home / name;
    EXPECT_TRUE(write_file_atomically(path, bytes));
    return path;
  }
  void expect_recent_untouched() {
    EXPECT_EQ(testing::written_settings(app).recent_projects,
              (std::vector<std::string>{"/old.json"}));
  }
};

std::string png_bytes(uint32_t w, uint32_t h) {
  // Every byte is 200, alpha included. Widening `w` first makes the whole product `size_t`, so it
  // can't wrap in 32 bits.
  auto png = encode_png_rgba(w, h, std::vector<uint8_t>(size_t{w} * h * 4, 200));
  EXPECT_TRUE(png);
  return std::string(png->begin(), png->end());
}

std::string two_layer_psd() {
  test::TestPsd psd;
  for (const char* name : {"bas", "haut"}) {
    test::TestLayer layer;
    layer.right = 2;
    layer.bottom = 1;
    layer.name = name;
    // Two samples per channel go with a right edge of 2 and a bottom edge of 1. In PSD numbering
    // channel 0 is red and -1 is transparency, fully opaque here.
    layer.channels = {{0, test::raw_channel({10, 20})}, {-1, test::raw_channel({255, 255})}};
    psd.layers.push_back(layer);
  }
  const auto bytes = test::write_test_psd(psd);
  return std::string(bytes.begin(), bytes.end());
}

TEST(ImportImageCommand, CancelRejectAndImport) {
  ImportHome h;
  const std::string before = h.snapshot();
  // Nothing has been scripted, so the dialog comes back without a path, as when the user cancels.
  import_image_command(h.app);
  h.finish_jobs();
  ASSERT_EQ(h.dialogs->calls.size(), 1u);
  EXPECT_EQ(h.dialogs->calls[0].kind, FakeFileDialogs::Kind::Open);
  EXPECT_EQ(h.dialogs->calls[0].filters[0].name, "Images");
  EXPECT_EQ(h.snapshot(), before);
  EXPECT_FALSE(h.app.status.message) << "a cancel says nothing";

  for (Language language : {Language::Fr, Language::En}) {
    set_current_language(language);
    const std::string broken = h.put("broken.png", "not a picture");
    h.dialogs->script(broken);
    import_image_command(h.app);
    h.finish_jobs();
    // The reason is taken from the loader itself, called on the same file in the same language, so
    // only the prefix is spelled out here.
    EXPECT_EQ(*h.app.status.message,
              std::string(language == Language::Fr ? "Image refusée : " : "Image rejected : ") +
                  load_image_file(broken).error());
    EXPECT_TRUE(h.app.status.error);
    EXPECT_EQ(h.snapshot(), before);
  }

  set_current_language(Language::Fr);
  // The import must switch to Select, which shows only if another tool was active before.
  h.app.tool = Tool::Brush;
  h.dialogs->script(h.put("wide.png", png_bytes(400, 100)));
  import_image_command(h.app);
  h.finish_jobs();
  EXPECT_EQ(*h.app.status.message, "Image importée — déplacez-la (outil Sélection).");
  EXPECT_FALSE(h.app.status.error);
  const Layer& layer = h.app.document.layers[0];
  ASSERT_EQ(layer.images.size(), 1u);
  const ImageItem& image = layer.images[0];
  // 400 × 100 fitted into 160 × 80 and centred on 200 × 100.
  EXPECT_EQ(image.size, (Vec2{160, 40}));
  // The scale is 160 / 400 = 0.4, so the height is 100 × 0.4 = 40. The position is half of what is
  // left: (200 - 160) / 2 = 20 and (100 - 40) / 2 = 30.
  EXPECT_EQ(image.pos, (Vec2{20, 30}));
  EXPECT_EQ(h.app.selection.ids(), ElementSelection::Set{image.id});
  EXPECT_EQ(h.app.tool, Tool::Select);
  h.app.undo();
  EXPECT_TRUE(h.app.document.layers[0].images.empty()) << "one undo removes it";
  // The fixture's stroke stays, so the undo went back over the import alone.
  EXPECT_EQ(h.app.document.layers[0].strokes.size(), 1u);
  h.expect_recent_untouched();
}

TEST(ImportDocumentCommands, CancelFailureAndSuccess) {
  // One run per format: `fr_done` is the whole message, `en_fail` only its start, since the reason
  // after it comes from the importer.
  struct Case {
    const char* name;
    void (*command)(App&);
    FileFilter filter;
    std::string good;
    const char* fr_done;
    const char* en_fail;
    size_t layers;
  };
  const Case cases[] = {
      {"psd",
       import_psd_command,
       {"PSD (.psd)", {"psd"}},
       two_layer_psd(),
       "Fichier PSD importé.",
       "Couldn't import the PSD : ",
       2},
      {"svg",
       import_svg_command,
       {"SVG", {"svg"}},
       "<svg xmlns='http://www.w3.org/2000/svg' width='90' height='60'>"
       "<rect width='10' height='10'/></svg>",
       "Fichier SVG importé.",
       "Couldn't import the SVG : ",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh home for each format, because a successful import replaces the document and empties
    // the selection that the checks start from.
    ImportHome h;
    const std::string before = h.snapshot();
    const uint64_t revision = h.app.history.revision;
    c.command(h.app);
    h.finish_jobs();
    ASSERT_EQ(h.dialogs->calls.size(), 1u);
    EXPECT_EQ(h.dialogs->calls[0].filters, std::vector<FileFilter>{c.filter});
    EXPECT_EQ(h.snapshot(), before);
    EXPECT_FALSE(h.app.status.message);

    set_current_language(Language::En);
    h.dialogs->script(h.put(std::string("bad.") + c.name, "garbage"));
    c.command(h.app);
    h.finish_jobs();
    EXPECT_TRUE(h.app.status.message->starts_with(c.en_fail)) << *h.app.status.message;
    EXPECT_GT(h.app.status.message->size(), std::string(c.en_fail).size()) << "with the reason";
    EXPECT_TRUE(h.app.status.error);
    EXPECT_EQ(h.snapshot(), before);
    // A failed import must not even count as an edit: the revision and the selection stay as they
    // were before the command.
    EXPECT_EQ(h.app.history.revision, revision);
    EXPECT_EQ(h.app.selection.size(), 1u);

    set_current_language(Language::Fr);
    h.dialogs->script(h.put(std::string("good.") + c.name, c.good));
    c.command(h.app);
    h.finish_jobs();
    EXPECT_EQ(*h.app.status.message, c.fr_done);
    EXPECT_FALSE(h.app.status.error);
    EXPECT_EQ(h.app.document.layers.size(), c.layers);
    EXPECT_NE(h.snapshot(), before);
    // Unlike an imported image, which joins the open document and can be undone, a PSD or SVG
    // takes the document's place, so neither undo steps nor selected ids from the old one may
    // remain.
    EXPECT_TRUE(h.app.history.undo_list.empty());
    EXPECT_TRUE(h.app.selection.empty());
    h.expect_recent_untouched();
  }
}

}  // namespace
}  // namespace morv
