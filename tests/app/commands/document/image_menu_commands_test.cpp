/*
 * Checks the menu's list of document sizes and the cropping of a document to what its visible
 * layers draw. The preset tests switch the process-wide language and compare the titles and labels
 * built after it. The trim tests start from one document with a small opaque block, run the
 * command, finish its long job and only then read the size, the pixels, the status and the undo
 * list. Expected texts are French unless a test sets another language, so a test that changes the
 * language has to put it back.
 */
#include "app/jobs/long_job.hpp"
#include "app/commands/document/image_menu_commands.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "history/history.hpp"
#include "base/i18n.hpp"
#include "model/image.hpp"

namespace morv {
namespace {

// Holds a language for one scope. The language is global state that later tests read too, so the
// destructor puts back the one found at construction, also when an ASSERT leaves the test early.
class LanguageGuard {
 public:
  explicit LanguageGuard(Language l) : saved_(current_language()) { set_current_language(l); }
  ~LanguageGuard() { set_current_language(saved_); }

 private:
  Language saved_;
};

TEST(DocumentSizePresets, ThreeGroupsOfFourteenSizesInMenuOrder) {
  LanguageGuard fr(Language::Fr);
  const std::vector<std::pair<const char*, std::vector<const char*>>> want = {
      {"Réseaux sociaux",
       {"Post carré (Instagram) (1080×1080)", "Story / Reel (1080×1920)",
        "Post portrait (1080×1350)", "Bannière Facebook (1200×630)",
        "Miniature YouTube (1280×720)", "Bannière YouTube (2560×1440)"}},
      {"Impression",
       {"Affiche A4 (1748×2480)", "Document A5 (1232×1748)", "Document A6 (874×1232)",
        "Carte de visite (1050×600)", "Carte postale (1748×1240)"}},
      {"Écran",
       {"Présentation 16:9 (1920×1080)", "HD 1280×720 (1280×720)",
        "Document par défaut (1280×800)"}},
  };
  const auto groups = document_size_presets();
  // An ASSERT, since the loop below indexes both lists with the same g; the same holds for the
  // preset counts further down.
  ASSERT_EQ(groups.size(), want.size());
  for (size_t g = 0; g < groups.size(); ++g) {
    SCOPED_TRACE(want[g].first);
    EXPECT_EQ(groups[g].title, want[g].first);
    ASSERT_EQ(groups[g].presets.size(), want[g].second.size());
    for (size_t i = 0; i < want[g].second.size(); ++i) {
      EXPECT_EQ(document_size_preset_label(groups[g].presets[i]), want[g].second[i]);
    }
  }
  // Reads the numbers themselves, not the label text: 1232 is the width of the second print size
  // and the height of the third, so swapped sides would show.
  EXPECT_EQ(groups[1].presets[1].width, 1232u);
  EXPECT_EQ(groups[1].presets[2].height, 1232u);
}

TEST(DocumentSizePresets, FollowTheLanguageOfEachCall) {
  LanguageGuard en(Language::En);
  auto groups = document_size_presets();
  EXPECT_EQ(groups[0].title, "Social media");
  EXPECT_EQ(document_size_preset_label(groups[0].presets[0]),
            "Square post (Instagram) (1080×1080)");
  EXPECT_EQ(groups[1].title, "Print");
  EXPECT_EQ(groups[2].title, "Screen");
  EXPECT_EQ(groups[2].presets[2].name, "Default document");
  // Switched by hand in the middle of the guard's scope; the guard still restores the language
  // from before the test, not English. The list is then asked for again, as its names are those of
  // the language at the call.
  set_current_language(Language::Fr);
  groups = document_size_presets();
  EXPECT_EQ(groups[0].title, "Réseaux sociaux");
  EXPECT_EQ(groups[2].presets[2].name, "Document par défaut");
}

// A 1280 × 800 document whose first layer holds an opaque block from
// (200, 300) to (299, 349) in its pixels.
Document block_document() {
  Document doc = make_blank_document(1280, 800);
  // Both loops stop before their end value, so the block is 100 wide and 50 high, the size that
  // the trim cases expect when nothing else counts.
  for (int32_t y = 300; y < 350; ++y) {
    for (int32_t x = 200; x < 300; ++x) doc.layers[0].raster.set_pixel(x, y, pack_rgba(9, 8, 7, 255));
  }
  return doc;
}

// Each case changes the block document, trims it and compares size, status, history and pixels.
// The expected size is the box around all visible content: with a pixel at (0, 0) the box ends at
// (299, 349), giving 300×350; with one at (1279, 799) it starts at (200, 300), giving 1080×500.
TEST(TrimEmptyBorders, CropsToWhatTheVisibleLayersDraw) {
  struct Case {
    const char* name;
    std::function<void(Document&)> setup;
    Size2u want_size;  // the old size: nothing trimmed
    const char* want_status;
    // Defaults for cases where the block's own corner is the corner of the box; only the top-left
    // pixel case needs 0, 0.
    int32_t left = 200, top = 300;  // the cut-off borders
  };
  const auto pixel = [](int32_t x, int32_t y, uint8_t alpha) {
    // Captures by value, because the returned function runs long after the parameters of this call
    // are gone.
    return [=](Document& d) { d.layers[0].raster.set_pixel(x, y, pack_rgba(0, 0, 0, alpha)); };
  };
  const Case cases[] = {
      {"one empty layer", [](Document& d) { d = make_blank_document(1280, 800); }, {1280, 800},
       "Document entièrement transparent : rien à rogner."},
      {"content on all four sides",
       [](Document& d) {
         // Three pixels are enough for four sides: the first touches the left, the second the
         // right and the top, the third the bottom.
         d.layers[0].raster.set_pixel(0, 400, pack_rgba(1, 1, 1, 255));
         d.layers[0].raster.set_pixel(1279, 0, pack_rgba(1, 1, 1, 255));
         d.layers[0].raster.set_pixel(600, 799, pack_rgba(1, 1, 1, 255));
       },
       {1280, 800}, "Aucun bord vide à rogner."},
      {"a visible solid fill",
       [](Document& d) {
         Layer fill("F", 9);
         // Built in place: a moved temporary trips the optimiser's
         // uninitialised-use warning.
         std::get<LayerFill::Solid>(fill.fill.emplace().value).color = Rgba{1, 2, 3, 255};
         // A solid fill has no extent of its own and covers the whole page, so the box is the full
         // canvas although the layer holds no pixels.
         d.layers.push_back(fill);
       },
       {1280, 800}, "Aucun bord vide à rogner."},
      {"an opaque block", [](Document&) {}, {100, 50}, "Canevas rogné : 100×50"},
      {"an alpha-1 pixel in the top-left corner", pixel(0, 0, 1), {300, 350},
       "Canevas rogné : 300×350", 0, 0},
      {"an alpha-1 pixel in the bottom-right corner", pixel(1279, 799, 1), {1080, 500},
       "Canevas rogné : 1080×500"},
      {"a hidden layer does not count",
       [](Document& d) {
         Layer hidden("H", 9);
         hidden.visible = false;
         // At the very corner, so that the crop would give 300×350 if hidden layers counted.
         hidden.raster.set_pixel(0, 0, pack_rgba(1, 1, 1, 255));
         d.layers.push_back(hidden);
       },
       {100, 50}, "Canevas rogné : 100×50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    app.document = block_document();
    c.setup(app.document);
    // Copied after the setup, as this is the state that undo must bring back.
    const Document before = app.document;
    trim_empty_borders(app);
    finish_long_job(app);
    EXPECT_EQ(app.status.message, c.want_status);
    EXPECT_FALSE(app.status.error);
    EXPECT_EQ(app.document.size, c.want_size);
    // With nothing to trim, the document stays equal and no undo step is made; only the status
    // tells of the command.
    if (c.want_size == before.size) {
      EXPECT_EQ(app.document, before);
      EXPECT_TRUE(app.history.undo_list.empty());
      continue;
    }
    ASSERT_EQ(app.history.undo_list.size(), 1u);
    EXPECT_EQ(edit_label(app.history.undo_list[0]), "Rogner les bords vides");
    // The block moves by whole pixels with everything else, hidden layers too.
    const Raster& r = app.document.layers[0].raster;
    EXPECT_EQ(r.get_pixel(200 - c.left, 300 - c.top), pack_rgba(9, 8, 7, 255));
    EXPECT_EQ(r.get_pixel(299 - c.left, 349 - c.top), pack_rgba(9, 8, 7, 255));
    // Only the hidden-layer case gets here with a second layer. Its pixel at (0, 0) moves by
    // (-200, -300) and is still there outside the page: trimming shifts rasters and does not cut
    // them.
    if (app.document.layers.size() > 1) {
      EXPECT_EQ(app.document.layers[1].raster.get_pixel(-200, -300), pack_rgba(1, 1, 1, 255));
    }
    app.undo();
    EXPECT_EQ(app.document, before);
  }
}

TEST(TrimEmptyBorders, FramesAndGuidesMoveWithTheContent) {
  App app;
  Document doc = block_document();
  doc.frames = {AnimationFrame{doc.layers, 100}, AnimationFrame{doc.layers, 100}};
  // Inside the block, so the box stays 100×50, and in the second frame only, so a frame
  // overwritten with the other's layers would be noticed.
  doc.frames[1].layers[0].raster.set_pixel(250, 320, pack_rgba(5, 5, 5, 255));
  doc.guides = {{true, 250.0f}, {false, 325.0f}};
  app.document = doc;
  trim_empty_borders(app);
  finish_long_job(app);
  ASSERT_EQ(app.document.size, (Size2u{100, 50}));
  for (const AnimationFrame& frame : app.document.frames) {
    EXPECT_EQ(frame.layers[0].raster.get_pixel(0, 0), pack_rgba(9, 8, 7, 255));
  }
  EXPECT_EQ(app.document.frames[1].layers[0].raster.get_pixel(50, 20), pack_rgba(5, 5, 5, 255));
  // Each guide moves along its own axis: 250 - 200 = 50 for the first, 325 - 300 = 25 for the
  // second.
  EXPECT_EQ(app.document.guides, (std::vector<ManualGuide>{{true, 50.0f}, {false, 25.0f}}));
  app.undo();
  EXPECT_EQ(app.document, doc) << "one step back restores frames and guides too";
}

TEST(TrimEmptyBorders, AFailedRenderIsAnErrorAndChangesNothing) {
  App app;
  app.document = block_document();
  // A page of zero width cannot be rendered, which makes the command fail before it has a box to
  // crop to.
  app.document.size = {0, 800};
  const Document before = app.document;
  set_current_language(Language::En);
  trim_empty_borders(app);
  finish_long_job(app);
  // French again for the tests that follow, which compare French texts.
  set_current_language(Language::Fr);
  EXPECT_EQ(app.status.message, "Canvas render failed.");
  EXPECT_TRUE(app.status.error);
  EXPECT_EQ(app.document, before);
  EXPECT_TRUE(app.history.undo_list.empty());
}

}  // namespace
}  // namespace morv
