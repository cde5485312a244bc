// Index: face loading · glyph cache and rasterising · layout · atlas
// lifetime (pins, eviction and repacking).
#include "render/text/text_engine.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "base/num.hpp"
#include "render/text/glyph_atlas.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// Glyphs above this size are rasterised at it and their quads scaled up:
// a text of huge size at a deep zoom would otherwise ask for bitmaps of
// gigabytes. Font sizes beyond kMaxFontPx are not drawable and are clamped.
constexpr float kMaxRasterPx = 512.0f;
constexpr float kMaxFontPx = 65536.0f;

struct GlyphKey {
  uint32_t face = 0;
  int32_t size26 = 0;  // pixel size in 26.6 fixed point
  uint32_t glyph = 0;
  int32_t embolden26 = 0;  // outline pushed outwards, 26.6 fixed point
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    uint64_t h = fnv_mix(kFnvOffset, k.face);
    h = fnv_mix(h, static_cast<uint32_t>(k.size26));
    h = fnv_mix(h, static_cast<uint32_t>(k.embolden26));
    return static_cast<size_t>(fnv_mix(h, k.glyph));
  }
};

// Metrics at the raster size; texels absent for glyphs without ink.
struct CachedGlyph {
  float advance = 0;
  float left = 0;
  float top = 0;
  uint32_t w = 0;
  uint32_t h = 0;
  std::optional<TexelRect> texels;
};

struct LoadedFace {
  uint32_t id = 0;
  FT_Face ft = nullptr;
  FontData data;
  float ascender_em = 0;  // ascender in ems, unhinted
  int32_t current_size26 = 0;
};

using SizeKey = std::pair<uint32_t, int32_t>;  // (face id, size26)

// A face in the order a layout tries them; `thicken` when bold text found
// the face outside a bold list.
struct ChainFace {
  LoadedFace* face = nullptr;
  bool thicken = false;
};

struct ChainGlyph {
  ChainFace face;
  uint32_t index = 0;
};

// A tight copy of a FreeType bitmap, whose rows may be padded (pitch wider
// than the width) or stored bottom-up (negative pitch).
std::vector<uint8_t> tight_bitmap(const FT_Bitmap& bm) {
  const uint32_t w = bm.width;
  const uint32_t h = bm.rows;
  const size_t stride = static_cast<size_t>(std::abs(bm.pitch));
  std::vector<uint8_t> out(size_t{w} * h);
  for (uint32_t r = 0; r < h; ++r) {
    const size_t src_row = bm.pitch >= 0 ? r : h - 1 - r;
    std::copy_n(bm.buffer + src_row * stride, w,
                out.begin() + static_cast<ptrdiff_t>(size_t{r} * w));
  }
  return out;
}

float sane_font_px(float px) { return std::clamp(nan_max(px, 1.0f), 1.0f, kMaxFontPx); }

uint64_t float_bits(std::optional<float> v) { return v ? uint64_t{bits(*v)} + 1 : 0; }

// Requests are kept under their exact bits: a float that differs only in
// its last bit may move a glyph.
struct RequestHash {
  size_t operator()(const TextLayoutRequest& r) const {
    uint64_t h = fnv_mix(kFnvOffset, std::hash<std::string_view>{}(r.text));
    h = fnv_mix(h, std::hash<FontFamily>{}(r.family));
    for (const float v : {r.font_px, r.letter_spacing, r.line_height, r.synthetic_bold_px}) {
      h = fnv_mix(h, bits(v));
    }
    h = fnv_mix(h, r.bold);
    h = fnv_mix(h, static_cast<uint64_t>(r.align));
    return static_cast<size_t>(fnv_mix(h, float_bits(r.align_width)));
  }
};

struct RequestEqual {
  bool operator()(const TextLayoutRequest& a, const TextLayoutRequest& b) const {
    return bits(a.font_px) == bits(b.font_px) && bits(a.letter_spacing) == bits(b.letter_spacing) &&
           bits(a.line_height) == bits(b.line_height) &&
           bits(a.synthetic_bold_px) == bits(b.synthetic_bold_px) && a.bold == b.bold &&
           a.align == b.align && float_bits(a.align_width) == float_bits(b.align_width) &&
           a.family == b.family && a.text == b.text;
  }
};

// A layout kept for the next composite, with the sizes whose glyphs it
// reads: each time it is handed back they count as used, so that the atlas
// keeps them.
struct KeptLayout {
  std::shared_ptr<const TextLayout> layout;
  std::vector<SizeKey> sizes;
  uint64_t bytes = 0;
};

uint64_t kept_bytes_of(const TextLayoutRequest& request, const TextLayout& layout) {
  uint64_t bytes = kKeptTextLayoutEntryBytes + request.text.size();
  for (const LayoutRow& row : layout.rows) {
    bytes += sizeof(LayoutRow) + row.glyphs.capacity() * sizeof(LayoutGlyph);
  }
  return bytes;
}

}  // namespace

struct TextEngine::Impl {
  FT_Library library = nullptr;
  FontDefinitions defs;
  std::map<std::string, LoadedFace> faces;
  uint32_t next_face_id = 1;
  std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs;
  std::map<SizeKey, uint64_t> size_last_frame;
  GlyphAtlas atlas;
  std::unordered_map<TextLayoutRequest, KeptLayout, RequestHash, RequestEqual> kept;
  uint64_t kept_bytes = 0;
  uint64_t layouts_made = 0;
  uint32_t budget_rows = 0;
  uint64_t frame = 1;
  uint64_t epoch = 1;
  int pins = 0;

  ~Impl() {
    for (auto& [key, face] : faces) FT_Done_Face(face.ft);
    if (library) FT_Done_FreeType(library);
  }

  void drop_face(const LoadedFace& face) {
    std::erase_if(glyphs, [&](const auto& e) { return e.first.face == face.id; });
    std::erase_if(size_last_frame, [&](const auto& e) { return e.first.first == face.id; });
    FT_Done_Face(face.ft);
  }

  std::optional<LoadedFace> load_face(const FontData& data) {
    if (!library || !data.bytes || data.bytes->empty()) return std::nullopt;
    FT_Face ft = nullptr;
    if (FT_New_Memory_Face(library, data.bytes->data(), static_cast<FT_Long>(data.bytes->size()),
                           data.face_index, &ft) != 0) {
      return std::nullopt;
    }
    // Bitmap-only faces have no outlines to scale to arbitrary sizes.
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
      FT_Done_Face(ft);
      return std::nullopt;
    }
    LoadedFace face;
    face.id = next_face_id++;
    face.ft = ft;
    face.data = data;
    face.ascender_em = static_cast<float>(ft->ascender) / static_cast<float>(ft->units_per_EM);
    return face;
  }

  // The faces to try for a family, its own first, then the proportional ones;
  // for bold text each family's bold faces before its others, which are
  // then thickened.
  std::vector<ChainFace> faces_for(const FontFamily& family, bool bold) {
    std::vector<ChainFace> out;
    const auto add_list = [&](const std::map<FontFamily, std::vector<std::string>>& lists,
                              const FontFamily& f, bool thicken) {
      const auto it = lists.find(f);
      if (it == lists.end()) return;
      for (const std::string& key : it->second) {
        const auto face = faces.find(key);
        if (face == faces.end()) continue;
        const bool listed = std::any_of(out.begin(), out.end(), [&](const ChainFace& c) {
          return c.face == &face->second;
        });
        if (!listed) out.push_back({&face->second, thicken});
      }
    };
    for (const FontFamily& f : {family, FontFamily(TextFont::Proportional)}) {
      if (bold) add_list(defs.bold_families, f, false);
      add_list(defs.families, f, bold);
    }
    return out;
  }

  ChainGlyph resolve(const std::vector<ChainFace>& chain, char32_t ch) {
    for (const ChainFace& c : chain) {
      const FT_UInt index = FT_Get_Char_Index(c.face->ft, ch);
      if (index != 0) return {c, index};
    }
    return {chain.front(), 0};  // the missing-glyph box of the family's first face
  }

  CachedGlyph glyph(LoadedFace& face, int32_t size26, uint32_t index, int32_t embolden26) {
    const GlyphKey key{face.id, size26, index, embolden26};
    if (const auto it = glyphs.find(key); it != glyphs.end()) return it->second;
    CachedGlyph g;
    if (face.current_size26 != size26) {
      if (FT_Set_Char_Size(face.ft, 0, size26, 72, 72) != 0) return g;
      face.current_size26 = size26;
    }
    if (FT_Load_Glyph(face.ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
      glyphs.emplace(key, g);
      return g;
    }
    const FT_GlyphSlot slot = face.ft->glyph;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (embolden26 > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // FreeType grows the outline rightwards and upwards only; moving it
      // back by half the growth pushes every side out by the same amount.
      // The advance stays: without a bold face the text keeps its plain
      // layout.
      FT_BBox before, after;
      FT_Outline_Get_CBox(&slot->outline, &before);
      if (FT_Outline_EmboldenXY(&slot->outline, 2 * embolden26, 2 * embolden26) != 0) {
        glyphs.emplace(key, g);
        return g;
      }
      FT_Outline_Get_CBox(&slot->outline, &after);
      FT_Outline_Translate(&slot->outline,
                           (before.xMin + before.xMax - after.xMin - after.xMax) / 2,
                           (before.yMin + before.yMax - after.yMin - after.yMax) / 2);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
        slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && slot->bitmap.width > 0 &&
        slot->bitmap.rows > 0) {
      g.left = static_cast<float>(slot->bitmap_left);
      g.top = static_cast<float>(slot->bitmap_top);
      g.w = slot->bitmap.width;
      g.h = slot->bitmap.rows;
      g.texels = atlas.add(g.w, g.h, tight_bitmap(slot->bitmap));
      // Without room in the atlas the glyph is not cached, so that it finds
      // room once the atlas has been repacked.
      if (!g.texels) return g;
    }
    glyphs.emplace(key, g);
    return g;
  }

  void drop_kept() {
    kept.clear();
    kept_bytes = 0;
  }

  // Sets `complete` to false when a glyph with ink found no room in the
  // atlas; `sizes` receives the sizes whose glyphs the layout may read.
  std::shared_ptr<TextLayout> lay_out(const TextLayoutRequest& request, bool& complete,
                                      std::vector<SizeKey>& sizes);
  bool evict_and_repack();
};

TextEngine::TextEngine(uint32_t atlas_budget_rows) : impl_(std::make_unique<Impl>()) {
  impl_->budget_rows = atlas_budget_rows;
  if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

TextEngine::~TextEngine() = default;

void TextEngine::set_fonts(FontDefinitions definitions) {
  Impl& m = *impl_;
  if (definitions == m.defs) return;
  m.drop_kept();
  for (auto it = m.faces.begin(); it != m.faces.end();) {
    const auto data = definitions.font_data.find(it->first);
    if (data != definitions.font_data.end() && data->second == it->second.data) {
      ++it;
      continue;
    }
    m.drop_face(it->second);
    it = m.faces.erase(it);
  }
  for (const auto& [key, data] : definitions.font_data) {
    if (m.faces.contains(key)) continue;
    if (auto face = m.load_face(data)) m.faces.emplace(key, std::move(*face));
  }
  m.defs = std::move(definitions);
}

const FontDefinitions& TextEngine::fonts() const { return impl_->defs; }

bool TextEngine::has_family(const FontFamily& family) const {
  return impl_->defs.families.contains(family);
}

std::shared_ptr<const TextLayout> TextEngine::layout(const TextLayoutRequest& request, bool keep) {
  Impl& m = *impl_;
  if (keep) {
    if (const auto it = m.kept.find(request); it != m.kept.end()) {
      for (const SizeKey& size : it->second.sizes) m.size_last_frame[size] = m.frame;
      return it->second.layout;
    }
  }
  bool complete = true;
  std::vector<SizeKey> sizes;
  std::shared_ptr<const TextLayout> out = m.lay_out(request, complete, sizes);
  ++m.layouts_made;
  if (keep && complete) {
    const uint64_t bytes = kept_bytes_of(request, *out);
    m.kept.insert_or_assign(request, KeptLayout{out, std::move(sizes), bytes});
    m.kept_bytes += bytes;
  }
  return out;
}

void TextEngine::drop_unheld_layouts() {
  Impl& m = *impl_;
  for (auto it = m.kept.begin(); it != m.kept.end();) {
    if (it->second.layout.use_count() > 1) {
      ++it;
      continue;
    }
    m.kept_bytes -= it->second.bytes;
    it = m.kept.erase(it);
  }
}

uint64_t TextEngine::kept_layout_bytes() const { return impl_->kept_bytes; }
uint64_t TextEngine::layouts_made() const { return impl_->layouts_made; }

std::shared_ptr<TextLayout> TextEngine::Impl::lay_out(const TextLayoutRequest& request,
                                                      bool& complete,
                                                      std::vector<SizeKey>& sizes) {
  Impl& m = *this;
  auto out = std::make_shared<TextLayout>();
  const float font_px = sane_font_px(request.font_px);
  const int32_t size26 = std::max(64, round_to<int32_t>(std::min(font_px, kMaxRasterPx) * 64.0f));
  const float scale =
      font_px > kMaxRasterPx ? font_px / (static_cast<float>(size26) / 64.0f) : 1.0f;
  const float spacing = std::isfinite(request.letter_spacing) ? request.letter_spacing : 0.0f;
  // Thicker than a quarter of the size would close every counter.
  const float embolden = std::clamp(nan_max(request.synthetic_bold_px, 0.0f) / scale, 0.0f,
                                    static_cast<float>(size26) / 256.0f);
  const int32_t embolden26 = round_to<int32_t>(embolden * 64.0f);
  const float line_height =
      std::isfinite(request.line_height) && request.line_height > 0 ? request.line_height : font_px;
  const std::vector<ChainFace> chain = m.faces_for(request.family, request.bold);
  for (const ChainFace& c : chain) sizes.push_back({c.face->id, size26});
  const float ascender =
      chain.empty() ? 0.0f
                    : chain.front().face->ascender_em * static_cast<float>(size26) / 64.0f * scale;
  out->font_px = font_px;
  out->line_height = line_height;
  out->ascender = ascender;
  out->atlas_epoch = m.epoch;

  const auto lines = split_text_lines(request.text, true);
  out->rows.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    LayoutRow row;
    row.top = static_cast<float>(i) * line_height;
    float pen = 0;
    // Reserved whole: grown by doubling, a row of a million characters
    // would hold three times its glyphs for a moment.
    const std::u32string chars = decode_utf8_lossy(lines[i]);
    row.glyphs.reserve(chars.size());
    for (const char32_t ch : chars) {
      LayoutGlyph lg;
      lg.ch = ch;
      lg.pos = {pen, row.top};
      lg.advance = spacing;
      if (!chain.empty()) {
        const auto [from, index] = m.resolve(chain, ch);
        m.size_last_frame[{from.face->id, size26}] = m.frame;
        const CachedGlyph g = m.glyph(*from.face, size26, index, from.thicken ? embolden26 : 0);
        lg.advance = g.advance * scale + spacing;
        if (g.w > 0) {
          lg.offset = {g.left * scale, ascender - g.top * scale};
          lg.size = {static_cast<float>(g.w) * scale, static_cast<float>(g.h) * scale};
        }
        if (g.w > 0 && !g.texels) complete = false;
        if (g.texels) {
          lg.u0 = g.texels->u0;
          lg.v0 = g.texels->v0;
          lg.u1 = g.texels->u1;
          lg.v1 = g.texels->v1;
        }
      }
      pen += lg.advance;
      row.glyphs.push_back(lg);
    }
    row.width = nan_max(pen, 0.0f);
    out->rows.push_back(std::move(row));
  }

  // Rows start at 0 until aligned: the widest is the left-aligned extent.
  float widest = 0;
  for (size_t i = 0; i < out->rows.size(); ++i) {
    widest = i == 0 ? out->rows[i].width : std::max(widest, out->rows[i].width);
  }
  const float align_width = request.align_width.value_or(widest + 2.0f);
  float x0 = 0, x1 = 0;
  for (size_t i = 0; i < out->rows.size(); ++i) {
    LayoutRow& row = out->rows[i];
    if (request.align == TextAlign::Center) row.left = (align_width - row.width) * 0.5f;
    if (request.align == TextAlign::Right) row.left = align_width - row.width;
    for (LayoutGlyph& g : row.glyphs) g.pos.x += row.left;
    x0 = i == 0 ? row.left : std::min(x0, row.left);
    x1 = i == 0 ? row.left + row.width : std::max(x1, row.left + row.width);
  }
  out->rect = {x0, 0, x1, static_cast<float>(out->rows.size()) * line_height};
  return out;
}

uint32_t TextEngine::atlas_width() const { return impl_->atlas.width(); }
uint32_t TextEngine::atlas_height() const { return impl_->atlas.height(); }
std::span<const uint8_t> TextEngine::atlas_coverage() const { return impl_->atlas.coverage(); }
uint64_t TextEngine::atlas_version() const { return impl_->atlas.version(); }
uint64_t TextEngine::atlas_epoch() const { return impl_->epoch; }
void TextEngine::pin_atlas() { ++impl_->pins; }
void TextEngine::unpin_atlas() {
  if (impl_->pins > 0) --impl_->pins;
}

bool TextEngine::end_frame() {
  Impl& m = *impl_;
  const bool repacked =
      m.pins == 0 && m.atlas.used_height() > m.budget_rows && m.evict_and_repack();
  ++m.frame;
  return repacked;
}

bool TextEngine::Impl::evict_and_repack() {
  // Padded texel area per size, to stop evicting once half the budget is
  // left: that leaves room for new sizes before the next repack.
  std::map<SizeKey, size_t> area;
  size_t total = 0;
  for (const auto& [key, g] : glyphs) {
    const size_t a = size_t{g.w + 1} * (g.h + 1);
    area[{key.face, key.size26}] += a;
    total += a;
  }
  std::vector<std::pair<uint64_t, SizeKey>> by_age;
  for (const auto& [size, last] : size_last_frame) {
    if (last < frame) by_age.emplace_back(last, size);
  }
  std::sort(by_age.begin(), by_age.end());
  const size_t target = size_t{budget_rows} * GlyphAtlas::kWidth / 2;
  bool evicted = false;
  for (const auto& aged : by_age) {
    // A named copy: clang 14 cannot capture a structured binding.
    const SizeKey size = aged.second;
    if (total <= target) break;
    total -= area[size];
    std::erase_if(glyphs, [&](const auto& e) {
      return e.first.face == size.first && e.first.size26 == size.second;
    });
    size_last_frame.erase(size);
    evicted = true;
  }
  if (!evicted) return false;
  // Kept layouts read texels that are about to move.
  drop_kept();

  struct Kept {
    GlyphKey key;
    std::vector<uint8_t> bitmap;
  };
  std::vector<Kept> kept;
  const auto texels = atlas.coverage();
  for (const auto& [key, g] : glyphs) {
    if (!g.texels) continue;
    std::vector<uint8_t> bitmap(size_t{g.w} * g.h);
    for (uint32_t r = 0; r < g.h; ++r) {
      const size_t from = size_t{g.texels->v0 + r} * GlyphAtlas::kWidth + g.texels->u0;
      std::copy_n(texels.begin() + static_cast<ptrdiff_t>(from), g.w,
                  bitmap.begin() + static_cast<ptrdiff_t>(size_t{r} * g.w));
    }
    kept.push_back({key, std::move(bitmap)});
  }
  // Tallest first packs the shelves tighter.
  std::sort(kept.begin(), kept.end(),
            [&](const Kept& a, const Kept& b) { return glyphs[a.key].h > glyphs[b.key].h; });
  atlas.clear();
  for (const Kept& k : kept) {
    CachedGlyph& g = glyphs[k.key];
    g.texels = atlas.add(g.w, g.h, k.bitmap);
    if (!g.texels) glyphs.erase(k.key);
  }
  ++epoch;
  return true;
}

}  // namespace morv
