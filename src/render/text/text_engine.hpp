// Our text engine on FreeType: the loaded faces, a glyph cache per (face,
// pixel size, glyph), one coverage atlas, and the layout of one run of text.
//
// Layout rules: one glyph per Unicode scalar value, no shaping and no
// kerning; unhinted outlines rendered as 8-bit anti-aliased bitmaps;
// advances are FreeType's 26.6 values as floats, each grown by the letter
// spacing; the baseline lies the face's ascender below the row top.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "render/text/font_definitions.hpp"
#include "render/text/text_layout.hpp"

namespace morv {

class TextEngine {
 public:
  // Rows of atlas the engine keeps between frames before evicting the least
  // recently used sizes (at 2048 texels per row).
  static constexpr uint32_t kDefaultAtlasBudgetRows = 2048;

  explicit TextEngine(uint32_t atlas_budget_rows = kDefaultAtlasBudgetRows);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Replaces the fonts. Faces whose key keeps the same data stay loaded with
  // their cached glyphs; faces that FreeType cannot read are skipped, so
  // their characters come from the fallback faces.
  void set_fonts(FontDefinitions definitions);
  const FontDefinitions& fonts() const;
  bool has_family(const FontFamily& family) const;

  // Never fails: a family without faces falls back to the proportional one,
  // and with no face at all the glyphs have neither advance nor quad.
  // With `keep`, the layout is kept and handed back for an equal request
  // (laid out with `keep` too) until the fonts change, the atlas is
  // repacked or drop_unheld_layouts() finds that nobody else holds it: a
  // text of millions of characters is laid out once, not on every
  // composite. A layout with a glyph that found no room in the atlas is not
  // kept.
  std::shared_ptr<const TextLayout> layout(const TextLayoutRequest& request, bool keep = false);
  // Drops the kept layouts that only the engine holds (the compositor holds
  // those its layer images were painted from).
  void drop_unheld_layouts();
  uint64_t kept_layout_bytes() const;
  // Layouts made since the engine was, those handed back kept not counted.
  uint64_t layouts_made() const;

  // The coverage atlas, for texture upload and for the compositor's copy.
  uint32_t atlas_width() const;
  uint32_t atlas_height() const;
  std::span<const uint8_t> atlas_coverage() const;
  uint64_t atlas_version() const;  // any change of the bytes or the size
  uint64_t atlas_epoch() const;    // glyphs moved or evicted: older layouts are stale

  // While pinned (pins nest), no glyph is evicted or moved; new glyphs may
  // still be added.
  void pin_atlas();
  void unpin_atlas();

  // Called between frames. Unpinned and over the budget, it evicts the least
  // recently used sizes (never one used since the previous call) and repacks
  // the rest; returns whether the atlas was repacked.
  bool end_frame();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Keeps the atlas pinned for its lifetime.
class AtlasPin {
 public:
  explicit AtlasPin(TextEngine& engine) : engine_(engine) { engine_.pin_atlas(); }
  ~AtlasPin() { engine_.unpin_atlas(); }
  AtlasPin(const AtlasPin&) = delete;
  AtlasPin& operator=(const AtlasPin&) = delete;

 private:
  TextEngine& engine_;
};

}  // namespace morv
