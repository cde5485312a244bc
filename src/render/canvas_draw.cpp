/*
 * Turns the document into meshes for a Painter: textured quads for the composite and for images,
 * glyph quads for text, ribbon meshes or device chunks for strokes. Direct drawing lays the texts
 * out first, because their layouts may change the shared atlas, and then walks the visible layers
 * in draw order, gathering consecutive strokes into runs that are handed over whenever an image, a
 * text or the layer's end interrupts them. Stroke meshes are kept between calls in a cache keyed
 * by stroke id, which the byte estimate reads and the pruning trims. The estimate functions skip
 * the same layers as the drawing, so a change to one belongs in the other.
 */
#include "render/canvas_draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <unordered_set>

#include "model/draw_order.hpp"
#include "model/text_geometry.hpp"
#include "base/num.hpp"
#include "render/ribbon.hpp"
#include "render/text/text_engine.hpp"
#include "render/text/text_layout_job.hpp"

namespace morv {
namespace {

// Two triangles sharing the diagonal from corner 0 to corner 2, so the four corners must be given
// in order around the outline; any other order would fold the quad.
constexpr std::array<uint32_t, 6> kQuadIndices{0, 1, 2, 0, 2, 3};

// R(angle) · v; an angle of exactly 0 applies no rotation.
Vec2 turn(Vec2 v, float angle) {
  if (angle == 0.0f) return v;
  const float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Corners run top left, top right, bottom right, bottom left in texture terms. A v_bottom below 1
// shows only the upper part of the texture.
void add_quad(Painter& painter, const std::array<Vec2, 4>& corners, TextureHandle texture,
              Rgba color, float v_bottom = 1.0f) {
  const std::array<Vec2, 4> uv{Vec2{0, 0}, Vec2{1, 0}, Vec2{1, v_bottom}, Vec2{0, v_bottom}};
  std::array<PaintVertex, 4> v;
  for (size_t i = 0; i < 4; ++i) v[i] = {corners[i], uv[i], color};
  painter.add_mesh(v, kQuadIndices, texture);
}

// Rounds to the nearest byte, halves up: 255 at opacity 0.5 gives 127.5 + 0.5 = 128.
uint8_t scale_byte(uint8_t b, float opacity) {
  return trunc_byte(std::floor(static_cast<float>(b) * opacity + 0.5f));
}

// Thrown where the painter has no room for a mesh built from the document:
// the canvas catches it around the whole direct drawing and shows the
// composed picture instead.
void need_room(const Painter& painter, uint64_t vertices, uint64_t indices) {
  if (!painter.has_room(vertices, indices)) throw std::bad_alloc();
}

// A glyph whose atlas rectangle is a single point, or whose size is not positive, gets no quad.
// The counting and the building loop below must share this test, or the room asked for would not
// match the mesh.
bool draws_glyph(const LayoutGlyph& g) {
  return !(g.u0 == g.u1 && g.v0 == g.v1) && g.size.x > 0.0f && g.size.y > 0.0f;
}

// The glyphs of one pass as one mesh: each quad at P + R(angle) · corner.
void add_text_shape(Painter& painter, const TextLayout& layout, Vec2 at, float angle, Rgba color,
                    TextureHandle atlas, float atlas_w, float atlas_h) {
  // Counted before anything is built, so that the painter's room is checked before the vectors
  // take memory.
  uint64_t quads = 0;
  for (const LayoutRow& row : layout.rows) {
    quads += static_cast<uint64_t>(std::count_if(row.glyphs.begin(), row.glyphs.end(), draws_glyph));
  }
  if (quads == 0) return;
  need_room(painter, quads * 4, quads * kQuadIndices.size());
  std::vector<PaintVertex> vertices;
  std::vector<uint32_t> indices;
  vertices.reserve(quads * 4);
  indices.reserve(quads * kQuadIndices.size());
  for (const LayoutRow& row : layout.rows) {
    for (const LayoutGlyph& g : row.glyphs) {
      if (!draws_glyph(g)) continue;
      // The corners stay in the layout's own unturned coordinates here; turning each about the
      // layout origin and then adding `at` moves the whole text as one rigid piece.
      const Vec2 q = g.pos + g.offset;
      const std::array<Vec2, 4> local{q, q + Vec2{g.size.x, 0}, q + g.size, q + Vec2{0, g.size.y}};
      const float u0 = g.u0 / atlas_w, u1 = g.u1 / atlas_w;
      const float v0 = g.v0 / atlas_h, v1 = g.v1 / atlas_h;
      const std::array<Vec2, 4> uv{Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v1}};
      // Taken before the four vertices are pushed: the second quad has base 4 and indices 4, 5, 6,
      // 4, 6, 7.
      const auto base = static_cast<uint32_t>(vertices.size());
      for (size_t i = 0; i < 4; ++i) vertices.push_back({at + turn(local[i], angle), uv[i], color});
      for (uint32_t k : kQuadIndices) indices.push_back(base + k);
    }
  }
  painter.add_mesh(vertices, indices, atlas);
}

// One draw pass ready for painting. The offset is still in document units and unturned, while the
// colour is already premultiplied and scaled by the opacity.
struct PassColor {
  Vec2 offset;
  Rgba color;
};

std::vector<PassColor> pass_colors(const TextItem& item, float opacity) {
  std::vector<PassColor> out;
  for (const DrawPass& pass : text_effect_offsets(item)) {
    // Premultiplied first, then all four bytes are scaled by the same opacity, alpha included, so
    // that the colour stays premultiplied.
    Rgba c = premultiply_in_linear_light(pass.color);
    for (uint8_t& b : c) b = scale_byte(b, opacity);
    out.push_back({pass.offset, c});
  }
  return out;
}

}  // namespace

void paint_document_texture(Painter& painter, uint32_t width, uint32_t height,
                            const ViewTransform& view, TextureHandle texture, Rgba tint) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  add_quad(painter,
           {view.doc_to_screen({0, 0}), view.doc_to_screen({w, 0}), view.doc_to_screen({w, h}),
            view.doc_to_screen({0, h})},
           texture, tint);
}

void paint_document_texture_rows(Painter& painter, uint32_t width, uint32_t height, uint32_t rows,
                                 const ViewTransform& view, TextureHandle texture, Rgba tint) {
  // A height of 0 must leave here, since it is the divisor of the texture coordinate below.
  if (rows == 0 || height == 0) return;
  // Rows beyond the height are cut, which keeps the texture coordinate at 1 or less. With 250 of
  // 1000 rows the quad ends at document y 250 and at v = 0.25.
  const float w = static_cast<float>(width), h = static_cast<float>(std::min(rows, height));
  add_quad(painter,
           {view.doc_to_screen({0, 0}), view.doc_to_screen({w, 0}), view.doc_to_screen({w, h}),
            view.doc_to_screen({0, h})},
           texture, tint, h / static_cast<float>(height));
}

void paint_image_item(Painter& painter, const ImageItem& item, TextureHandle texture,
                      const ViewTransform& view, float opacity) {
  const uint8_t v = trunc_byte(std::floor(opacity * 255.0f + 0.5f));
  const Rgba tint{v, v, v, v};
  // The unturned case needs only two opposite corners, and they skip doc_to_screen, so this
  // formula must agree with what that gives for a view without rotation.
  if (std::fabs(item.rot) < 0.0001f && view.rotation == 0.0f) {
    const Vec2 a = view.origin + item.pos * view.zoom;
    const Vec2 b = view.origin + (item.pos + item.size) * view.zoom;
    add_quad(painter, {a, Vec2{b.x, a.y}, b, Vec2{a.x, b.y}}, texture, tint);
    return;
  }
  // The image turns about its centre: the corners are taken relative to it, turned by the item's
  // angle, moved back, and only then sent through the view with its own rotation.
  const Vec2 half = item.size * 0.5f;
  const Vec2 c = item.pos + half;
  std::array<Vec2, 4> corners{Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, half,
                              Vec2{-half.x, half.y}};
  for (Vec2& p : corners) {
    // The item's own turn always goes through cos and sin.
    const float cs = std::cos(item.rot), sn = std::sin(item.rot);
    p = view.doc_to_screen(c + Vec2{p.x * cs - p.y * sn, p.x * sn + p.y * cs});
  }
  add_quad(painter, corners, texture, tint);
}

// The layouts are thrown away here; what counts is their effect on the engine. The calls must
// therefore use the same items, fonts and zoom as paint_text_item, or painting could still add
// glyphs to the atlas.
void lay_out_text_item(const CanvasText& canvas, const TextItem& item, float zoom) {
  if (item.text.empty()) return;
  if (!item.arc) {
    text_layout_job(canvas.text.engine, canvas.text.fonts, item, zoom);
    return;
  }
  for (const ArcGlyph& glyph : layout_text_on_arc(item, *item.arc)) {
    text_layout_job(canvas.text.engine, canvas.text.fonts, arc_glyph_item(item, glyph), zoom);
  }
}

void paint_text_item(Painter& painter, const CanvasText& canvas, const TextItem& item,
                     const ViewTransform& view, float opacity) {
  if (item.text.empty()) return;
  TextEngine& engine = canvas.text.engine;
  const float zoom = view.zoom;
  if (!item.arc) {
    const auto layout = text_layout_job(engine, canvas.text.fonts, item, zoom);
    const float a = item.rot + view.rotation;
    const Vec2 anchor = view.doc_to_screen(item.pos);
    // Read after the layout call, which may have grown the atlas; older sizes would give wrong
    // texture coordinates.
    const float aw = static_cast<float>(engine.atlas_width());
    const float ah = static_cast<float>(engine.atlas_height());
    for (const PassColor& pass : pass_colors(item, opacity)) {
      // The pass offset is zoomed and turned along with the text, so a shadow keeps its place
      // relative to the letters: offset (2, 0) at zoom 3 and a quarter turn becomes (0, 6) on the
      // screen.
      add_text_shape(painter, *layout, anchor + turn(pass.offset * zoom, a), a, pass.color,
                     canvas.atlas, aw, ah);
    }
    return;
  }
  for (const ArcGlyph& glyph : layout_text_on_arc(item, *item.arc)) {
    const TextItem one = arc_glyph_item(item, glyph);
    const auto layout = text_layout_job(engine, canvas.text.fonts, one, zoom);
    const Vec2 centre = view.doc_to_screen(item.pos + glyph.pos);
    const float lw = layout->rect.x1 - layout->rect.x0, lh = layout->rect.y1 - layout->rect.y0;
    const float a = glyph.rotation + view.rotation;
    const float aw = static_cast<float>(engine.atlas_width());
    const float ah = static_cast<float>(engine.atlas_height());
    for (const PassColor& pass : pass_colors(one, opacity)) {
      // Half the layout's width and height is taken off before turning, so the character turns
      // about its centre point on the arc and not about its corner. A 20 by 10 layout without
      // offset starts at (-10, -5).
      const Vec2 local{zoom * pass.offset.x - lw / 2.0f, zoom * pass.offset.y - lh / 2.0f};
      add_text_shape(painter, *layout, centre + turn(local, a), a, pass.color, canvas.atlas, aw,
                     ah);
    }
  }
}

uint64_t direct_text_bytes(const Document& document) {
  uint64_t bytes = 0;
  for (const Layer& layer : document.layers) {
    // Written as a negation so that a NaN opacity is skipped too, as it is in
    // paint_document_directly.
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    for (const TextItem& item : layer.texts) {
      // As text_effect_offsets counts them: shadow, eight outlines, body.
      const uint64_t passes = (item.shadow ? 1 : 0) + (item.outline_w > 0.4f ? 8 : 0) + 1;
      // A text with shadow and outline has 1 + 8 + 1 = 10 passes, so each of its bytes counts one
      // layout share and ten glyph quads.
      bytes += item.text.size() * (kTextLayoutBytesPerChar + passes * kDirectTextBytesPerGlyphPass);
    }
  }
  return bytes;
}

uint64_t direct_stroke_bytes(const Document& document, const StrokeMeshCache& meshes,
                             bool device_buffers) {
  const uint64_t per_vertex = device_buffers ? kChunkBytesPerVertex : kListBytesPerVertex;
  const uint64_t per_index = device_buffers ? kChunkBytesPerIndex : kListBytesPerIndex;
  uint64_t bytes = 0;
  for (const Layer& layer : document.layers) {
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    for (const Stroke& stroke : layer.strokes) {
      // A cached mesh gives exact sizes at once; only strokes not yet meshed need
      // stroke_mesh_size.
      const auto cached = meshes.find(stroke.id);
      const MeshSize size = cached != meshes.end() ? MeshSize{cached->second.positions.size(),
                                                              cached->second.indices.size()}
                                                   : stroke_mesh_size(stroke);
      // For the draw list, a mesh of 100 vertices and 300 indices counts 100 · 82 + 300 · 9 =
      // 10900 bytes.
      bytes += size.vertices * per_vertex + size.indices * per_index;
    }
  }
  return bytes;
}

void prune_stroke_mesh_cache(StrokeMeshCache& cache, const std::vector<Layer>& layers) {
  size_t strokes = 0;
  for (const Layer& layer : layers) strokes += layer.strokes.size();
  // Comparing counts is cheap enough to do before building the id set. Entries of deleted strokes
  // may therefore stay until the cache outgrows the document.
  if (cache.size() <= strokes) return;
  std::unordered_set<uint64_t> live;
  live.reserve(strokes);
  for (const Layer& layer : layers) {
    for (const Stroke& s : layer.strokes) live.insert(s.id);
  }
  // Erasing ends the life of those meshes, so no pointer into the cache may be held across this
  // call.
  std::erase_if(cache, [&](const auto& entry) { return !live.contains(entry.first); });
}

bool is_plain_document(const Document& document) {
  for (const Layer& layer : document.layers) {
    if (!layer.visible) continue;
    const bool gradient_stroke =
        std::any_of(layer.strokes.begin(), layer.strokes.end(),
                    [](const Stroke& s) { return s.gradient.has_value(); });
    // The negated comparison makes a NaN opacity count as not plain.
    if (layer.blend != BlendMode::Normal || !(layer.opacity >= 0.999f) || layer.clip ||
        !layer.raster.empty() || layer.adjustment || layer.mask || layer.fill ||
        !layer.styles.empty() || gradient_stroke) {
      return false;
    }
  }
  return true;
}

namespace {

// Draws a run of consecutive strokes: from the layer's stroke texture when
// given one, else as device chunks when the painter and the cache can, else
// mesh by mesh mapped here.
void paint_stroke_run(Painter& painter, std::span<const RunStroke> run, const ViewTransform& view,
                      StrokeChunkCache* chunks, std::vector<StrokeBufferHandle>& handles,
                      StrokeTextureCache* textures, uint64_t layer_id) {
  if (run.empty()) return;
  if (textures != nullptr && textures->add_run(layer_id, run, painter)) return;
  if (chunks != nullptr && painter.draws_stroke_buffers()) {
    // The vector is the caller's, reused from run to run. When add_run refuses, whatever it left
    // in there is ignored and the run is drawn mesh by mesh below.
    handles.clear();
    if (chunks->add_run(run, handles)) {
      painter.add_stroke_buffers(handles, view);
      return;
    }
  }
  for (const RunStroke& s : run) {
    // Asked mesh by mesh, so the exception may come after earlier strokes were already handed to
    // the painter; the caller has to replace the picture, not add to it.
    need_room(painter, s.mesh->positions.size(), s.mesh->indices.size());
    push_ribbon_mesh(painter, *s.mesh, s.color, view);
  }
}

}  // namespace

void paint_document_directly(Painter& painter, const Document& document, const ViewTransform& view,
                             StrokeMeshCache& meshes, const CanvasText& text,
                             DirectDrawChoices& choices, StrokeChunkCache* chunks,
                             StrokeTextureCache* textures) {
  // Every text first: a layout may grow the atlas, and the texture
  // coordinates of the glyphs drawn before it would then be computed for the
  // old size while the texture shows the new one.
  std::unordered_set<const TextItem*> drawn_texts;
  for (const Layer& layer : document.layers) {
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    for (const TextItem& item : layer.texts) {
      if (!choices.draws_text(layer, item)) continue;
      lay_out_text_item(text, item, view.zoom);
      // The answer of draws_text is remembered by the item's address and not asked again, so
      // exactly the texts laid out here are painted later. The document must not change in
      // between.
      drawn_texts.insert(&item);
    }
  }
  if (chunks != nullptr) chunks->begin_frame();
  std::vector<RunStroke> run;
  std::vector<StrokeBufferHandle> handles;
  for (const Layer& layer : document.layers) {
    if (!layer.visible || !(layer.opacity > 0.0f)) continue;
    const float opacity = nan_min(layer.opacity, 1.0f);
    const std::vector<DrawOrderEntry> order = layer.draw_order();
    // One texture a layer: where texts or images split its strokes into
    // several runs, the longest run has it and the others go as before.
    size_t textured_run = 0;
    if (textures != nullptr) {
      // Finds the longest run of strokes, the first one on a tie. For stroke, stroke, image,
      // stroke, stroke, stroke, text, stroke the runs have lengths 2, 3 and 1, and textured_run
      // becomes 1.
      size_t best = 0, length = 0, index = 0;
      for (const DrawOrderEntry& e : order) {
        if (e.kind == ElementKind::Stroke) {
          if (++length > best) {
            best = length;
            textured_run = index;
          }
        } else if (length > 0) {
          length = 0;
          ++index;
        }
      }
    }
    size_t run_index = 0;
    const auto flush = [&] {
      if (run.empty()) return;
      paint_stroke_run(painter, run, view, chunks, handles,
                       run_index == textured_run ? textures : nullptr, layer.id);
      run.clear();
    };
    bool in_run = false;
    for (const DrawOrderEntry& e : order) {
      if (e.kind != ElementKind::Stroke) {
        // Strokes gathered so far lie below this element and must reach the painter before it. The
        // flush also comes before the count moves on, because it compares run_index with
        // textured_run.
        flush();
        if (in_run) ++run_index;
        in_run = false;
      }
      switch (e.kind) {
        case ElementKind::Stroke: {
          // Set even when the stroke turns out to have no colour or an empty mesh: the search
          // above counted it too, and both numberings must agree for the texture to go to the
          // right run.
          in_run = true;
          const Stroke& stroke = layer.strokes[e.index];
          const std::optional<Rgba> color = choices.stroke_color(layer, stroke, opacity);
          if (!color) break;
          // Looked up by id alone, so a stroke whose points change under the same id keeps its old
          // mesh until the entry is dropped.
          auto it = meshes.find(stroke.id);
          if (it == meshes.end()) it = meshes.emplace(stroke.id, stroke_mesh(stroke)).first;
          // The run keeps a pointer into the cache, so entries must stay in place while later
          // strokes are added, until the run is flushed.
          if (!it->second.indices.empty()) run.push_back({stroke.id, &it->second, *color});
          break;
        }
        case ElementKind::Image: {
          const ImageItem& item = layer.images[e.index];
          if (const auto texture = choices.image_texture(layer, item)) {
            paint_image_item(painter, item, *texture, view, opacity);
          }
          break;
        }
        case ElementKind::Text: {
          const TextItem& item = layer.texts[e.index];
          if (drawn_texts.contains(&item)) paint_text_item(painter, text, item, view, opacity);
          break;
        }
      }
    }
    // Strokes at the top of the layer have no element after them to trigger the flush, and the
    // next layer has its own opacity, id and texture.
    flush();
  }
  if (chunks != nullptr) chunks->end_frame();
}

}  // namespace morv
