/*
 * Draws the body of the export submenu and starts the exports chosen in it. Picture formats go
 * through open_preview, which resets the status line and asks for a preview, while the two vector
 * entries export at once with the App's environment and clock. The quality slider at the top edits
 * the App's jpeg_quality in place.
 */
#include "ui/menus/export_as_menu.hpp"

#include <string>

#include "app/app.hpp"
#include "app/files/export_preview.hpp"
#include "app/files/vector_exports.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "io/picture_encode.hpp"
#include "ui/menus/menu_widgets.hpp"
#include "ui/widgets.hpp"
#include "ui/windows/export_windows.hpp"

namespace morv {
namespace {

constexpr float kGap = 6.0f;

void open_preview(App& app, ExportFormat format) {
  // Cleared before the preview is built: doing it afterwards would wipe the message of a refusal.
  app.status = {};
  // A refusal is put on the status line, with its figures for memory.
  (void)open_export_preview(app, format, !app.selection.empty());
}

}  // namespace

void export_menu_jpeg_quality(App& app) {
  (void)jpeg_quality_slider(app, app.jpeg_quality);
  show_hover_text(app, tr("S'applique aussi au JPEG embarqué dans le PDF",
                          "Also applies to the JPEG embedded in the PDF"));
}

void export_as_menu(App& app) {
  export_menu_jpeg_quality(app);
  ImGui::Dummy(ImVec2(0.0f, kGap));
  for (ExportFormat format : {ExportFormat::Png, ExportFormat::Jpg, ExportFormat::Webp,
                              ExportFormat::Gif, ExportFormat::Pdf}) {
    // The click is kept until the hover text has been attached, so that nothing open_preview does
    // comes between the entry and its text.
    const bool clicked = menu_entry(app, export_format_display_name(format));
    show_hover_text(app, tr("Ouvre l'aperçu avant export", "Opens the export preview"));
    if (clicked) open_preview(app, format);
  }
  ImGui::Dummy(ImVec2(0.0f, kGap));
  if (menu_entry(app, tr("SVG (vectoriel)", "SVG (vector)"))) {
    export_svg(app, *app.env, *app.clock);
  }
  // PDF is offered twice: the loop above leads to the preview, this entry straight to the vector
  // file.
  const bool pdf = menu_entry(app, tr("PDF (vectoriel)", "PDF (vector)"));
  show_hover_text(app, tr("Texte et formes restent nets à toute résolution (police standard, "
                          "sans dégradés/texte courbe)",
                          "Text and shapes stay crisp at any resolution (standard font, no "
                          "gradients/curved text)"));
  if (pdf) export_vector_pdf(app, *app.env, *app.clock);
}

}  // namespace morv
