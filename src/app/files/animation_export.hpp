// The two animation exports: every frame flattened as the user sees it and
// written as one looping animated GIF or animated PNG, through the native
// save dialog and an atomic write (a failure leaves an existing file whole).
#pragma once

#include "platform/os/clock.hpp"
#include "platform/os/file_dialogs.hpp"

namespace morv {

class App;

// Below two frames only a hint; otherwise the dialog (one filter "GIF animé",
// default name "Morvantine-<seconds since 1970>-anime.gif"), then a
// background job renders the frames as they were when the command was given
// and writes them to the path as chosen; its outcome goes to the status line
// ("Échec du rendu d'une frame." / "Frame render failed." when a frame gives
// no picture). Neither the document nor the history changes.
void export_animated_gif(App& app, FileDialogs& dialogs, const Clock& clock);

// The same as an APNG: filter "PNG animé (APNG)", "Morvantine-<s>-anime.png".
void export_apng(App& app, FileDialogs& dialogs, const Clock& clock);

}  // namespace morv
