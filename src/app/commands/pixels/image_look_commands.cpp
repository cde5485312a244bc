/*
 * Warps or re-colours selected images, loads a LUT, counts channels for the histogram and steps
 * the history back while a button is held. The slow work follows one path: a command checks its
 * input, copies what it needs into a long job, and the job hands back a callback that changes the
 * App. A stopped job hands back null, and nothing changes. New pixels enter the document through
 * replace_image as undoable edits. The histogram cache and the held button's flags stay in the App
 * between frames.
 */
#include "app/commands/pixels/image_look_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "app/app.hpp"
#include "app/canvas/canvas_overlay.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/elements/selection_rects.hpp"
#include "app/document_text.hpp"
#include "app/files/file_choice.hpp"
#include "app/jobs/long_job.hpp"
#include "app/memory_guard.hpp"
#include "base/labelled.hpp"
#include "history/element_edits.hpp"
#include "base/i18n.hpp"
#include "io/embedded_pixels.hpp"
#include "io/memory_budget.hpp"
#include "model/image_size.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "base/text_util.hpp"
#include "editing/cube_lut.hpp"
#include "editing/perspective.hpp"

namespace morv {
namespace {

std::string_view select_an_image() {
  return tr("Sélectionne une image (outil Sélection).", "Select an image (Select tool).");
}

// The one selected element when it is an image of the active layer.
const ImageItem* single_selected_image(const App& app) {
  // The pointer leads into the layer's own vector and holds until that vector changes, so
  // apply_perspective copies the item before starting its job.
  if (app.selection.size() != 1) return nullptr;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer) return nullptr;
  const uint64_t id = *app.selection.begin();
  for (const ImageItem& item : layer->images) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

void replace_image(App& app, uint64_t layer_id, const ImageItem& before, ImageItem after) {
  app.history.push_edit(app.document, ReplaceImage{layer_id, before.id, before, std::move(after)});
}

// Has the shape of a job's closing callback: apply_perspective calls it directly when the bounds
// fail and returns it from the job when the warp gives nothing.
void refuse_aligned_corners(App& app) {
  app.set_error(tr("Perspective impossible : coins confondus ou alignés.",
                   "Perspective impossible: corners coincide or are aligned."));
}

// The image carrying the warped pixels.
ImageItem perspective_result(const ImageItem& old, WarpedImage warped) {
  const uint32_t pw = old.pixel_width(), ph = old.pixel_height();
  const QuadBounds& b = warped.bounds;
  // Page units per pixel on each axis: 100 pixels shown 200 wide give sx = 2, so a warp 120 pixels
  // wide becomes 240 wide.
  const float sx = old.size.x / static_cast<float>(pw), sy = old.size.y / static_cast<float>(ph);
  ImageItem after = old;
  after.size = Vec2{static_cast<float>(b.width) * sx, static_cast<float>(b.height) * sy};
  // Unmoved pixels stay where they were on the page: the box turns about its
  // own centre, so a rotated box needs the shift (I − R)·e.
  const double dx = static_cast<double>(b.minx) * sx, dy = static_cast<double>(b.miny) * sy;
  // e is the old centre minus the new one before turning. Continuing with sx = 2, minx = 0 and an
  // unchanged height, ex = 100 − 0 − 120 = −20 and ey = 0. Without rotation the shift is zero. At
  // a quarter turn (c = 0, s = 1) pos moves by (−20, +20), which puts the new centre 20 further
  // along y, the way the turned right-hand side has grown.
  const double ex = old.size.x * 0.5 - dx - after.size.x * 0.5;
  const double ey = old.size.y * 0.5 - dy - after.size.y * 0.5;
  const double c = std::cos(static_cast<double>(old.rot)), s = std::sin(static_cast<double>(old.rot));
  after.pos = Vec2{static_cast<float>(old.pos.x + dx + (ex - (c * ex - s * ey))),
                   static_cast<float>(old.pos.y + dy + (ey - (s * ex + c * ey)))};
  after.pixels = make_pixels(b.width, b.height, std::move(warped.rgba));
  after.png.clear();
  return after;
}

}  // namespace

void reset_perspective(App& app) { app.perspective_corners = {}; }

void apply_perspective(App& app) {
  const ImageItem* found = single_selected_image(app);
  if (!found) {
    app.set_status(select_an_image());
    return;
  }
  if (refuse_command(app, CommandId::Perspective)) return;
  const ImageItem old = *found;
  const uint32_t pw = old.pixel_width(), ph = old.pixel_height();
  // The pixels must fill an RGBA buffer of four bytes each. Widening pw to size_t first keeps the
  // product from wrapping in 32 bits, where 65536 × 65536 would come to 0.
  if (pw == 0 || ph == 0 || old.pixels->bytes.size() != size_t{pw} * ph * 4) return;
  const std::string_view refused = tr("Perspective impossible : ", "Perspective impossible: ");
  const Quad quad = perspective_quad(pw, ph, app.perspective_corners);
  const std::optional<QuadBounds> bounds = quad_bounds(quad);
  if (!bounds) {
    refuse_aligned_corners(app);
    return;
  }
  // Offsets of ±0.5 double each side: the result must pass the same guard
  // as any picture before its pixels are built.
  if (const Status size = check_image_size(bounds->width, bounds->height); !size) {
    app.set_error(std::string(refused) + size.error());
    return;
  }
  const std::string name(tr("Perspective", "Perspective"));
  // Layer id, image and quad are captured by value, so the job itself reads nothing from the App.
  // The active layer needs no null test here, because found came from it.
  start_long_job(
      app, {name, out_of_memory_error(name),
            [layer_id = active_layer_or_none(app.document)->id, old,
             quad](ProgressSpan progress) -> JobApply {
              std::optional<WarpedImage> warped =
                  warp_image_to_quad(old.pixels->bytes, old.pixel_width(), old.pixel_height(),
                                     quad, progress);
              if (progress.stopped()) return nullptr;
              if (!warped) return refuse_aligned_corners;
              return [layer_id, old, after = perspective_result(old, std::move(*warped))](
                         App& app) mutable {
                replace_image(app, layer_id, old, std::move(after));
                // The recorded pixels now carry the warp, so offsets left in place would warp them
                // again at the next apply. A refused or cancelled job keeps them.
                app.perspective_corners = {};
                app.perspective_open = false;
                app.set_status(tr("Perspective appliquée.", "Perspective applied."));
              };
            }});
}

std::string lut_name_from_path(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // A dot at the very start belongs to the name: film.v2.cube gives film.v2, while .cube stays
  // .cube. The cut comes before the UTF-8 repair, as file names may hold arbitrary bytes.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return utf8_lossy(name);
}

namespace {

// The texts a LUT import may end with, chosen on the interface thread.
struct LutTexts {
  std::string unreadable{tr("Fichier illisible.", "Unreadable file.")};
  std::string invalid{tr("LUT invalide", "Invalid LUT")};
  std::string too_large{tr("LUT trop lourde pour la mémoire de cet ordinateur",
                           "LUT too large for this computer's memory")};
};

// The table at `path`, or the status that refuses it. Reading takes the
// first tenth of the progress, the parse the rest.
std::variant<Lut3d, std::string> read_lut_file(const std::string& path, const LutTexts& texts,
                                               ProgressSpan progress) {
  // Turns away an oversized file before it is read into memory. A failed stat falls through and
  // leaves the read to settle the matter.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxCubeFileBytes) {
    return texts.unreadable;
  }
  const Result<std::string> text = read_whole_file(path);
  // The size is tested again on the bytes read, for a file that grew after the stat or whose stat
  // failed.
  if (!text || text->size() > kMaxCubeFileBytes || !is_valid_utf8(*text)) return texts.unreadable;
  progress.report(1, 10);
  auto parsed = parse_cube_lut(
      *text, [&](uint64_t bytes) { return MemoryBudget::process().ask(bytes, texts.too_large); },
      progress.part(0.1, 1.0));
  if (auto* error = std::get_if<std::string>(&parsed)) return labelled(texts.invalid, *error);
  return parsed;
}

}  // namespace

void import_lut(App& app, const std::string& path) {
  const LutTexts texts;
  const std::string name = lut_name_from_path(path);
  // Named as the LUT window's button that starts it.
  const std::string job_name(tr("Importer…", "Import…"));
  start_long_job(
      app,
      {job_name, labelled(texts.invalid, out_of_memory_text()),
       [path, texts, name](ProgressSpan progress) -> JobApply {
         auto read = std::make_shared<std::variant<Lut3d, std::string>>(
             read_lut_file(path, texts, progress));
         // A cancelled read hands nothing: the table loaded before stays.
         if (progress.stopped()) return nullptr;
         return [read, name](App& app) {
           if (const auto* error = std::get_if<std::string>(read.get())) {
             app.set_error(*error);
             return;
           }
           // A new table is installed rather than the old one overwritten, since a LUT job still
           // running holds its own pointer to the earlier table. A failed import has returned
           // above and leaves that table loaded.
           app.loaded_lut =
               LoadedLut{name, std::make_shared<const Lut3d>(std::get<Lut3d>(std::move(*read)))};
           app.set_status(std::string(tr("LUT chargée", "LUT loaded")) + " « " + name + " ».");
         };
       }});
}

void import_lut_from_dialog(App& app) {
  if (!app.file_dialogs) return;
  choose_file_to_open(app, *app.file_dialogs, std::string(tr("Importer…", "Import…")),
                      {FileFilter{"LUT (.cube)", {"cube"}}},
                      [](App& app, std::optional<std::string> path) {
                        if (path) import_lut(app, *path);
                      });
}

void apply_loaded_lut(App& app) {
  if (!app.loaded_lut || !app.loaded_lut->lut) {
    app.set_status(tr("Importe d'abord une LUT (.cube).", "Import a LUT (.cube) first."));
    return;
  }
  const std::vector<uint64_t> targets = selected_image_ids_or_prompt(app);
  if (targets.empty() || refuse_command(app, CommandId::ApplyLut)) return;
  const Layer* layer = active_layer_or_none(app.document);
  // The snapshot: copies share their pixels, which nothing changes in place.
  std::vector<ImageItem> originals;
  for (uint64_t id : targets) {
    auto it = std::find_if(layer->images.begin(), layer->images.end(),
                           [&](const ImageItem& item) { return item.id == id; });
    if (it != layer->images.end()) originals.push_back(*it);
  }
  const float k = std::clamp(app.lut_intensity, 0.0f, 1.0f);
  const std::shared_ptr<const Lut3d> lut = app.loaded_lut->lut;
  const std::string name = app.loaded_lut->name;
  // Named as the bar's button that opens the LUT window.
  const std::string job_name = "LUT";
  start_long_job(
      app,
      {job_name, out_of_memory_error(job_name),
       [layer_id = layer->id, k, lut, name, originals = std::move(originals)](
           ProgressSpan progress) -> JobApply {
         std::vector<std::pair<ImageItem, ImageItem>> done;
         const double count = static_cast<double>(originals.size());
         for (size_t i = 0; i < originals.size(); ++i) {
           // An image whose pixels were never decoded is decoded first; one
           // that cannot be is skipped rather than replaced by an empty picture.
           ImageItem before = originals[i];
           if (!ensure_pixels(before)) continue;
           const PixelBuffer& px = *before.pixels;
           if (px.bytes.size() != size_t{px.width} * px.height * 4) continue;
           // The LUT is written into a private copy, as px may be the buffer that the document's
           // own item shares.
           std::vector<uint8_t> bytes = px.bytes;
           // Gives image i an equal share of the progress: the second of four runs from 0.25 to
           // 0.5.
           apply_lut(bytes, *lut, k,
                     progress.part(static_cast<double>(i) / count,
                                   static_cast<double>(i + 1) / count));
           // Drops the finished images too, so a cancel leaves no half-treated selection.
           if (progress.stopped()) return nullptr;
           ImageItem after = before;
           after.pixels = make_pixels(px.width, px.height, std::move(bytes));
           after.png.clear();
           // The before side is the untouched original, not the decoded copy, so the edit holds
           // the item as the document had it.
           done.emplace_back(originals[i], std::move(after));
         }
         return [layer_id, name, done = std::move(done)](App& app) mutable {
           for (auto& [original, after] : done) replace_image(app, layer_id, original, std::move(after));
           if (done.empty()) {
             app.set_error(
                 tr("Image illisible : LUT non appliquée.", "Unreadable image: LUT not applied."));
             return;
           }
           app.set_status(std::string(tr("LUT appliquée", "LUT applied")) + " « " + name + " ».");
         };
       }});
}

// Builds a key for the source, recounts when it differs from the cached one, and returns a pointer
// into the App's cache. The pointer holds until the next recount, so fetch it anew in each frame.
HistogramView current_histogram(App& app) {
  HistogramCacheKey key;
  const ImageItem* image = single_selected_image(app);
  if (image) {
    key = {false, image->id, image->pixels ? image->pixels->generation : 0};
  } else {
    const Rgba bg = app.document_background;
    // Packs red, green and blue into one number: (255, 128, 0) gives 0xFF8000. Alpha plays no part
    // in the flattening below either.
    key = {true, canvas_key(app), uint64_t{bg[0]} << 16 | uint64_t{bg[1]} << 8 | bg[2]};
  }
  std::optional<HistogramCache>& cache = app.image_look.histogram;
  if (!cache || !(cache->key == key)) {
    // The key is stored first, without counts. If the canvas cannot be rendered, the empty entry
    // still matches in the next frame, so the costly attempt is not repeated until the source
    // changes.
    cache = HistogramCache{key, std::nullopt};
    if (image) {
      cache->counts = count_channels(image->pixels ? std::span<const uint8_t>(image->pixels->bytes)
                                                   : std::span<const uint8_t>());
    } else {
      const Rgba bg = app.document_background;
      const std::optional<FlatImage> flat = flatten_document_rgba(
          app.compositor_cache, document_text(app), app.document, Rgb{bg[0], bg[1], bg[2]});
      if (flat && flat->width > 0 && flat->height > 0) cache->counts = count_channels(flat->bytes);
    }
  }
  return {cache->counts ? &*cache->counts : nullptr, key.whole_canvas};
}

void before_button_frame(App& app, bool held) {
  app.image_look.before_held = held;
  if (held) {
    // The active flag allows one undo per hold, however many frames it lasts. With nothing to undo
    // it stays false, so the release does not redo an action undone earlier.
    if (!app.before_preview_active && !app.history.undo_list.empty()) {
      app.undo();
      app.before_preview_active = true;
    }
  } else if (app.before_preview_active) {
    app.redo();
    app.before_preview_active = false;
  }
}

// Covers a window closed while the button is down: frame 1 sets before_held, the start of frame 2
// clears it, no button is drawn to set it again, and the start of frame 3 redoes the action. After
// an ordinary release before_preview_active is already false, so the redo does not run twice.
void settle_before_preview(App& app) {
  if (app.before_preview_active && !app.image_look.before_held) {
    app.redo();
    app.before_preview_active = false;
  }
  app.image_look.before_held = false;
}

}  // namespace morv
