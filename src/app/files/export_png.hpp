// The quick PNG export: the document flattened over the page colour, saved
// through the native save dialog.
#pragma once

#include "platform/os/clock.hpp"
#include "platform/os/file_dialogs.hpp"

namespace morv {

class App;

// Flattens the document over the App's document_background, asks for a path
// (one filter "PNG", default name "Morvantine-<seconds since 1970>.png"),
// encodes a PNG and writes it atomically; the outcome goes to the status
// line. Cancelling is reported without the error flag; nothing in the
// document or the settings changes.
void export_png(App& app, FileDialogs& dialogs, const Clock& clock);

}  // namespace morv
