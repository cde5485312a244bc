// The File menu's three imports: each asks for a file through the App's open
// dialog, imports it and reports on the status line. A cancelled dialog (or
// an App without dialogs) changes nothing and says nothing. None of them
// touches the recent projects.
#pragma once

#include <vector>

#include "platform/os/file_dialogs.hpp"

namespace morv {

class App;

// The dialogs' filters: "PSD (.psd)" with psd, and "SVG" with svg.
std::vector<FileFilter> psd_file_filters();
std::vector<FileFilter> svg_file_filters();

// An image file placed on the active layer as an image element.
void import_image_command(App& app);
// A PSD or SVG file made the current document; a failure leaves the
// document, its history and the selections as they were.
void import_psd_command(App& app);
void import_svg_command(App& app);

}  // namespace morv
