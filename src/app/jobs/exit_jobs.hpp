// The exit's one step for the background jobs: which it waits for and which
// it stops.
#pragma once

namespace morv {

class App;

// Ends the App's background work before its members go (the App's
// destructor calls it: the runner destroys the App once on_exit said yes).
// The exit waits only for the work that writes the user's files:
//  1. Every job that writes none of them is cancelled, all at once, so that
//     they wind down side by side while the writers finish: the long
//     command (a filter, an open, an import, a paste, a file chooser still
//     waiting for its answer, and an export: it writes through a temporary
//     renamed over its file, so a cancelled export leaves the old file
//     whole, and one already renaming ends its write), the export
//     preview's builds, the layer thumbnails' job, the canvas's composite
//     job and the raster image made ahead for the active layer.
//  2. The writers are waited for: the project save and the autosave
//     (a queued project save is started and written too), then the
//     settings, which a save's end changes. Their outcomes concern no
//     document any more and start nothing.
//  3. The owners' destructors then wait for the cancelled jobs. Those waits
//     stay, so that no work outlives what it reads (its snapshot and its
//     owner's members), and they are short because every long step of
//     those works looks at the cancel: the compositor between tiles, bands
//     of rows and strokes, the readers between records and rows, the
//     filters between bands, the chooser's process between polls. The
//     disposer, which frees replaced documents, is waited for as well:
//     freeing cannot stop halfway.
// Nothing a cancelled job made is applied or reported.
void end_background_jobs(App& app);

// For the end of the process only: hands the App's document, its undo and
// redo steps, what the canvas and the layer thumbnails built from them
// (stroke meshes, layer pictures, tile stamps) and what replaced documents
// left to be freed at rest to a holder that is never
// freed, so that destroying the App walks none of them. The system takes a
// process's memory back at once, where freeing the tiles of thousands of
// layers one by one held the close for most of a second. The background
// jobs are ended first, as above, so that no save still to start reads the
// document; the App's destructor then finds them ended.
void leave_documents_to_exit(App& app);

}  // namespace morv
