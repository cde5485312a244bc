// The New from template window driven through the whole per-frame step on a
// headless toolkit context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/document/image_menu_commands.hpp"
#include "imgui_internal.h"
#include "support/ui_driver.hpp"
#include "ui/windows/new_from_template_window.hpp"

namespace morv {
namespace {

using testing::UiDriver;

// Checks what the template window lists, in which order, and what each way out of it does to the
// document. Both tests build a fresh UiDriver per case, set the language, raise
// new_from_template_open and let settle run frames before they read or click a widget. The first
// compares the recorded labels with a list built from the preset table; the second makes one
// click, then reads the document, its first layer and the status.
constexpr std::string_view kWindow = "Nouveau depuis un modèle";

// Dear ImGui sizes a new window from the contents of an earlier frame, so sizes and positions are
// not final after just one.
void settle(UiDriver& ui) {
  for (int i = 0; i < 3; ++i) ui.frame();
}

TEST(NewFromTemplateWindow, TemplatesThenEveryPresetGroupThenCancel) {
  for (Language language : {Language::Fr, Language::En}) {
    SCOPED_TRACE(language == Language::Fr ? "fr" : "en");
    UiDriver ui;
    set_current_language(language);
    ui.app().new_from_template_open = true;
    settle(ui);
    const std::string_view window = tr("Nouveau depuis un modèle", "New from template");
    std::vector<std::string> want{
        std::string(tr("Avec contenu de départ", "With starter content")),
        std::string(tr("Post promo Instagram\n1080×1080", "Instagram promo post\n1080×1080")),
        std::string(tr("Bannière Facebook\n1200×630", "Facebook banner\n1200×630"))};
    for (const DocumentSizePresetGroup& g : document_size_presets()) {
      want.push_back(g.title);
      for (const DocumentSizePreset& p : g.presets) {
        want.push_back(size_button_label(p.name, p.width, p.height));
      }
    }
    want.emplace_back(tr("Annuler", "Cancel"));
    std::vector<std::string> got;
    for (const RecordedWidget& w : ui.widgets().widgets()) {
      // A child window's name in Dear ImGui begins with its parent's, so the prefix test also
      // takes in widgets inside children. An entry labelled with the title itself is not part of
      // the wanted list.
      if (!w.window.starts_with(window) || w.label == window) continue;
      got.push_back(w.label);
      // The newline tells name-over-dimensions buttons from plain entries such as "Cancel", which
      // have no minimum size here.
      if (w.label.find('\n') != std::string::npos) {
        EXPECT_GE(w.max_x - w.min_x, kSizeButtonWidth) << w.label;
        EXPECT_GE(w.max_y - w.min_y, kSizeButtonHeight) << w.label;
      }
    }
    EXPECT_EQ(got, want);
    // One starter option, two templates, three group titles, 14 sizes and Cancel make 21; a preset
    // added to the table must be counted here too.
    EXPECT_EQ(want.size(), 1u + 2u + 3u + 14u + 1u);
    EXPECT_EQ(want[4],
              tr("Post carré (Instagram)\n1080×1080", "Square post (Instagram)\n1080×1080"));
    EXPECT_GE(ImGui::FindWindowByName(std::string(window).c_str())->ContentSize.x, 360.0f);
  }
}

TEST(NewFromTemplateWindow, APickMakesTheDocumentAndCancelLeavesIt) {
  struct Case {
    const char* name;
    Language language;
    const char* click;  // none: the close button
    Size2u size;
    // Strokes plus texts on the first layer; the 1 of the two "kept" cases is the stroke pushed
    // before the window opens.
    size_t elements;
    std::string status;
  };
  const Case cases[] = {
      {"promo post",
       Language::Fr,
       "Post promo Instagram\n1080×1080",
       {1080, 1080},
       5,
       "Modèle chargé avec du contenu à personnaliser."},
      {"banner en",
       Language::En,
       "Facebook banner\n1200×630",
       {1200, 630},
       3,
       "Template loaded with content to customize."},
      {"story size",
       Language::Fr,
       "Story / Reel\n1080×1920",
       {1080, 1920},
       0,
       "Nouveau document 1080×1920."},
      {"story size en",
       Language::En,
       "Story / Reel\n1080×1920",
       {1080, 1920},
       0,
       "New document 1080×1920."},
      {"cancel", Language::Fr, "Annuler", {1280, 800}, 1, "kept"},
      {"close button", Language::Fr, nullptr, {1280, 800}, 1, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDriver ui;
    set_current_language(c.language);
    App& app = ui.app();
    app.history.push_edit(app.document, AddStroke{app.document.layers[0].id,
                                                  Stroke{.id = 99, .points = {{{5, 5}, 1}}}});
    // Saved: a pick goes on without the unsaved-changes question.
    app.saved_revision = app.history.revision;
    // A marker: closing without a pick must leave it, while a pick must replace it.
    app.set_status("kept");
    app.new_from_template_open = true;
    settle(ui);
    if (c.click) {
      ui.click(c.click);
    } else {
      ui.click_close(tr("Nouveau depuis un modèle", "New from template"));
    }
    EXPECT_FALSE(app.new_from_template_open);
    EXPECT_EQ(app.document.size, c.size);
    const Layer& layer = app.document.layers.at(0);
    EXPECT_EQ(layer.strokes.size() + layer.texts.size(), c.elements);
    EXPECT_EQ(app.status.message, c.status);
  }
}

}  // namespace
}  // namespace morv
