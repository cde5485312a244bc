// What the layers panel decides, as plain functions of the App: the rows of
// the layer list, the active-layer accessor, name clicks and multi-layer
// picking, drop-to-reorder, renaming, group show/hide, the row label, the
// layer thumbnails and the element list's rows and clicks. The widgets only
// report; these apply the reports after the list is drawn.
//
// Indices: a layer's list index is its bottom-to-top position in
// Document::layers; rows are drawn from the topmost layer down.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/document.hpp"
#include "model/draw_order.hpp"
#include "platform/gui/texture_store.hpp"
#include "render/premul_image.hpp"

namespace morv {

class App;

// The filter applies only to lists longer than this.
inline constexpr size_t kLayerFilterMinCount = 9;

// --- The layer list ---

// One row of the list: a group header (before each run of consecutive layers
// with the same group name) or the layer at `index`.
struct LayerListRow {
  enum class Kind : uint8_t { GroupHeader, Layer };
  Kind kind = Kind::Layer;
  size_t index = 0;   // list index: the layer's, or the run's first (topmost) layer's
  std::string group;  // the group name of a header
  friend bool operator==(const LayerListRow&, const LayerListRow&) = default;
};

// The rows from the topmost layer down. With more than 8 layers and a
// non-empty filter, a layer whose name does not contain the filter (both in
// Unicode lower case) has no row; its group's header stays.
std::vector<LayerListRow> layer_list_rows(const Document& document, std::string_view filter);

// --- Reports of the rows, applied after the list ---

struct ClickModifiers {
  bool shift = false;
  bool command = false;  // Ctrl or ⌘
};

struct NameClick {
  size_t index = 0;  // list index
  uint64_t layer_id = 0;
};

struct RenameStart {
  uint64_t layer_id = 0;
  std::string text;
};

struct LayerDrop {
  uint64_t dragged = 0;
  uint64_t target = 0;
};

// What the widgets of one frame asked for; each at most once.
struct LayerPanelRequests {
  std::optional<NameClick> name_click;
  std::optional<std::string> group_toggle;  // group name
  std::optional<LayerDrop> drop;
  std::optional<RenameStart> rename_start;
  bool rename_commit = false;
  // Escape in the field: the name stays, so no rule can refuse it.
  bool rename_abandon = false;
};

// Applies the requests in this order: name click, group show/hide, drop,
// rename start, rename commit or abandon.
void apply_layer_panel_requests(App& app, const LayerPanelRequests& requests,
                                ClickModifiers modifiers);

// Shift: adds the layers between the anchor (or `index` without one) and
// `index` to the picked layers, the anchor unchanged. Otherwise Ctrl/⌘:
// toggles the layer's pick and moves the anchor there. Otherwise: only this
// layer picked, anchor there. In every case the layer becomes active. A click
// naming a layer that is no longer at that index is ignored. No edit.
void apply_name_click(App& app, NameClick click, ClickModifiers modifiers);

// Hides every layer of the group when one of them is visible, otherwise
// shows them all, as one Layer properties step. A name no layer carries
// changes nothing.
void toggle_group_visibility(App& app, std::string_view group);

// The active index after the layer at `from` moved to `to`, so that the same
// layer stays active.
uint64_t active_index_after_move(uint64_t active, size_t from, size_t to);

// Moves the dragged layer to the target's index as one ReplaceLayers edit.
// Nothing happens for a drop on itself or when either id is gone. Returns
// whether an edit was recorded.
bool reorder_layer_by_drop(App& app, LayerDrop drop);

// Starts editing the layer's name with `text`, dropping any earlier edit.
void start_layer_rename(App& app, RenameStart start);
// Ends the rename: the trimmed text becomes the layer's name unless it is
// empty or the layer is gone, as one Layer properties step (none when the
// name stays the same).
void commit_layer_rename(App& app);

// The row's label: "[clip] " when clipped, the name, a space, the stroke
// count or "(réglage)" / "(adjustment)", then " · 40%" below 0.999 opacity.
std::string layer_row_label(const Layer& layer);
// That label as it fits in `max_width`, measured by `width_of`: whole when it
// fits, otherwise the name shortened in its middle and the marks around it
// kept whole, so that the count and the opacity still show; when that would
// keep fewer than kMinNameShown characters of the name, the name alone
// shortened in its middle.
inline constexpr size_t kMinNameShown = 8;
std::string fitted_layer_row_label(const Layer& layer, float max_width,
                                   const std::function<float(std::string_view)>& width_of);

// --- Thumbnails ---

inline constexpr uint32_t kThumbnailMaxSide = 32;

struct ThumbnailSize {
  uint32_t width = 0;
  uint32_t height = 0;
  float scale = 1.0f;  // thumbnail pixels per image pixel, at most 1
  friend bool operator==(const ThumbnailSize&, const ThumbnailSize&) = default;
};

// s = min(32 / max(w, h), 1); sides max(1, round(side · s)). An empty image
// gives 0 × 0.
ThumbnailSize thumbnail_size(uint32_t width, uint32_t height);

// The premultiplied RGBA8 bytes (R first) of the thumbnail: pixel (x, y)
// takes the image pixel (min(w − 1, ⌊x / s⌋), min(h − 1, ⌊y / s⌋)) unchanged.
struct ThumbnailPixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};
ThumbnailPixels build_layer_thumbnail(const PremulImage& image);
// The same of the raster's tiles premultiplied as the compositor reads them
// (premultiply_straight), as a width × height image: the thumbnail of a
// layer the compositor draws straight from its tiles.
ThumbnailPixels build_layer_thumbnail(const Raster& raster, uint32_t width, uint32_t height);

// "layer_thumb_<id>".
std::string layer_thumbnail_name(uint64_t layer_id);

// The thumbnail textures of this frame, by layer id. A layer has one only
// when the compositor holds its image for its current content fingerprint;
// otherwise a texture kept for it is released. On a plain document, which
// the canvas draws without the compositor, the entries are brought up to
// date by one composite once no pointer button is held; on other documents
// the canvas does it later in the frame, and one repaint is asked for. Each
// is tried once per set of layer fingerprints. Only the layers at the list
// indices `shown_rows` (the rows on screen) are looked at, drawn and keep a
// texture; the others' textures are released. No texture store: none.
std::unordered_map<uint64_t, TextureInfo> update_layer_thumbnails(
    App& app, bool pointer_held, std::span<const size_t> shown_rows);
// The same with every layer shown.
std::unordered_map<uint64_t, TextureInfo> update_layer_thumbnails(App& app, bool pointer_held);

// --- The element list ---

struct ElementRow {
  ElementKind kind = ElementKind::Stroke;
  size_t index = 0;  // in the layer's list of that kind
  uint64_t id = 0;
  friend bool operator==(const ElementRow&, const ElementRow&) = default;
};

size_t element_row_count(const Layer& layer);
// Text items, then image items, then strokes, each kind from its last
// element to its first. None past the last row.
std::optional<ElementRow> element_row(const Layer& layer, size_t row);

// The row's text: a text item's trimmed text ("(vide)" / "(empty)" when
// nothing is left; past 18 characters the first 18 and "…"); an image's
// "Image · 800×600", or "Image ⚠ 1600×1200 > 800×600" when it is shown
// larger than its pixels (displayed size rounded); a stroke's "trait (N pts)"
// / "stroke (N pts)", "forme" / "shape" when filled.
std::string element_row_label(const Layer& layer, const ElementRow& row);

// Shift: the rows between the anchor (or `row`) and `row` join the selection,
// the anchor unchanged. Otherwise Ctrl/⌘: the element's selection is toggled,
// the anchor moves there. Otherwise only this element is selected, anchor
// there. The tool becomes Select. A click that names no element of the
// active layer at that row is ignored.
void apply_element_click(App& app, size_t row, uint64_t element_id, ClickModifiers modifiers);

}  // namespace morv
