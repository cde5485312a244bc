// The stroke meshes of a document being opened, built in its open job so
// that the canvas's first frame draws from ready meshes.
#pragma once

#include <optional>

#include "model/document.hpp"
#include "render/stroke_mesh.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// The mesh of every stroke of the visible layers, when the canvas will draw
// `document` element by element: a plain document whose strokes and texts
// fit the memory budget (counted as the canvas counts them, with device
// buffers or without). None otherwise, or when the job was cancelled: the
// canvas then composes the page.
std::optional<StrokeMeshCache> opened_stroke_meshes(const Document& document, bool device_buffers,
                                                    ProgressSpan progress = {});

}  // namespace morv
