// Step 15 of the canvas frame: the document over the page. Plain documents
// are drawn element by element from cached meshes and textures; all others
// as the "composite" texture, rebuilt when the canvas key changes. Then the
// onion skin's ghosts, the moving preview with its snap lines, the shape being dragged out, the
// frame line and the pixel selection. Textures go through the App's TextureStore; nothing here
// touches the toolkit, so tests draw with recording painters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "model/document.hpp"
#include "render/compositor.hpp"
#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

class App;

// Names of the canvas textures in the store.
inline constexpr const char* kCompositeTexture = "composite";
inline constexpr const char* kDocumentTextAtlas = "document_text_atlas";

// `canvas` draws on the whole canvas (the frame line); `content` is the same
// surface clipped to the document's screen box within the canvas. The input
// clock moves the selection's ants; the time of the latest input tells them
// when to rest.
void draw_document_content(App& app, Painter& canvas, Painter& content, const ViewTransform& view,
                           double input_clock_seconds, double last_input_seconds);

// Empties the image texture cache and frees its textures in the store, for
// the changes after which a cached texture may no longer match its item.
void clear_image_textures(App& app);
// Drops every picture made of the document being replaced: the image
// textures, the composite and the onion skin's frames. The compositor's
// per-layer images stay: they are keyed by content.
void drop_document_pictures(App& app);

// Algorithm 1.1 housekeeping: stroke meshes of deleted strokes, and image
// textures of deleted images once the cache outgrows the image items.
void prune_canvas_caches(App& app);

// The compositor path: "composite" rebuilt when missing or when the canvas
// key changed, then drawn as one quad.
void draw_composite(App& app, Painter& content, const ViewTransform& view);

// Starts the canvas's background composite of the document as it is now
// (made on first use); false when it could not start and the frame is to
// compose the page itself.
bool start_composite_job(App& app, uint64_t key);

// Waits for the canvas's background composite, if one runs, and gives its
// compositor state back to the cache: for the rare users of the cache that
// need the composite at once (its colour under the pointer).
void settle_composite_job(App& app);

// The canvas's composite of `document` made in a long job from a fresh
// cache, with text services of the job's own: the compositor state to hand
// to adopt_composed_page once the document is installed, or none when
// there is no page or memory ran out (the canvas then composes it itself).
std::shared_ptr<CompositorCache> compose_page_in_job(const Document& document);
// Takes the pictures of the installed document composed by a job in place
// of the cache's, so that the next frame finds the page made; nothing while
// the canvas's background composite holds the cache's state.
void adopt_composed_page(App& app, CompositorCache&& state);

// The direct path: every visible layer element by element.
void draw_document_directly(App& app, Painter& content, const ViewTransform& view);
// Where strokes are kept in textures: what redrawing one of the canvas's
// size in batches takes, made ahead (once the canvas has a size).
void prepare_stroke_textures(App& app);

// While selected elements are dragged: the elements at the offset and the
// snap lines.
void draw_moving_preview(App& app, Painter& content, const ViewTransform& view);

// The image's "img<id>" texture from the cache, uploaded on first use (over
// the next frames for a large picture, none meanwhile); none when its pixels
// are missing or do not match their size.
std::optional<TextureHandle> image_item_texture(App& app, const ImageItem& item, bool upload);

}  // namespace morv
