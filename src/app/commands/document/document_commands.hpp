// Whole-document commands of the Image menu and the resize dialog: canvas
// size with an anchor, mirror, and resize with resampled pixels. Each
// records one Snapshot edit (one undo restores everything) and reports on
// the status line. Animation frames and guides follow the page like the
// document's layers, since frames are drawn at the document's size. Canvas
// size and resize run their pixel work as a background job (app/jobs/long_job.hpp)
// on a copy of the document; the edit is recorded when it ends.
#pragma once

#include <cstdint>

#include "model/document.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

class App;

// Moves the content of `doc` (its layers, every frame's, its guides) by
// (dx, dy) as translate_layers does, reporting its layers; false, with
// `doc` half moved, once cancelled.
bool translate_document(Document& doc, float dx, float dy, ProgressSpan progress = {});

// Each side held to 1…16384; the content is shifted by the anchor's share of
// the size change (0 start, 1 centre, 2 end; above 2 acts as 2). The current
// size changes nothing and reports nothing.
void resize_canvas(App& app, uint32_t width, uint32_t height, uint8_t anchor_x, uint8_t anchor_y);

// Mirrors every layer left–right (horizontal) or top–bottom: vectors map to
// W − x, pixels to W − 1 − x; texts keep their letters unmirrored.
void flip_document(App& app, bool horizontal);

// Scales the document to width × height (each held to 1…16384): geometry by
// (sx, sy), widths and sizes by √|sx·sy|, rasters and masks resampled with
// the triangle filter. The current size changes nothing and reports nothing.
void resize_image(App& app, uint32_t width, uint32_t height);

}  // namespace morv
