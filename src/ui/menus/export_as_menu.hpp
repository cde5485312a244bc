// The body of the File menu's "Exporter sous…" / "Export as…" submenu: the
// shared JPEG quality, one entry per picture format opening the Export
// preview, and the two vector exports. The File menu opens the submenu and
// calls export_as_menu inside it; every acting entry closes the menu.
#pragma once

namespace morv {

class App;

// The quality row at the top: "Qualité JPEG :" / "JPEG quality:" and a
// slider from 1 to 100 on the App's jpeg_quality, which every picture export,
// the preview and the PDFs share. Moving it leaves the menu open.
void export_menu_jpeg_quality(App& app);

// The submenu's entries, top to bottom. A picture entry builds the Export
// preview in its format (cropped to the selected elements when there are
// any), replacing any preview; a failed render reports "Échec du rendu à
// l'export." / "Export render failed." with the error flag. "SVG (vectoriel)"
// and "PDF (vectoriel)" write their file to the Desktop folder.
void export_as_menu(App& app);

}  // namespace morv
