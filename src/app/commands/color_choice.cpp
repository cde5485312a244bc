/*
 * Turns typed hexadecimal text into RGBA bytes and back, edits the colour list in app.palette, and
 * finds an image's dominant colours by sorting its pixels into a coarse colour grid. Parsing works
 * up from single digits to byte pairs, and one bad character rejects the whole text. Palette edits
 * change the list in memory first and then pass all of it to set_palette, so the save must come
 * after the edit.
 */
#include "app/commands/color_choice.hpp"

#include <algorithm>
#include <cstdio>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "base/i18n.hpp"
#include "prefs/settings_store.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

std::optional<uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

void save_palette(App& app) {
  set_palette(app, app.palette);
}

// One cell of the colour grid. The sums take the full 8-bit channel values, so dividing by count
// gives a mean finer than the cell itself. They are 64 bits wide because a 32-bit sum of 255s
// would overflow after about 16.8 million pixels.
struct Bucket {
  uint32_t index = 0;
  uint64_t count = 0;
  uint64_t r = 0, g = 0, b = 0;
};

}  // namespace

std::optional<uint8_t> parse_hex_pair(std::string_view text, size_t pos) {
  if (pos + 2 > text.size()) return std::nullopt;
  const auto hi = hex_digit(text[pos]);
  const auto lo = hex_digit(text[pos + 1]);
  if (!hi || !lo) return std::nullopt;
  return static_cast<uint8_t>(*hi * 16 + *lo);
}

std::optional<Rgba> parse_hex_color(std::string_view text) {
  text = trim_unicode(text);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Checked before the length, so the optionals dereferenced below always hold a value. Empty text
  // passes this test and is turned away by the length check.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return hex_digit(c).has_value(); })) {
    return std::nullopt;
  }
  if (text.size() == 3) {
    Rgba c{0, 0, 0, 255};
    // Multiplying by 17 repeats the digit: A is 10, and 10 × 17 = 170 = 0xAA.
    for (size_t i = 0; i < 3; ++i) c[i] = static_cast<uint8_t>(*hex_digit(text[i]) * 17);
    return c;
  }
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  Rgba c{0, 0, 0, 255};
  // Six digits fill three channels and leave the alpha preset to 255; eight overwrite it too.
  for (size_t i = 0; i < text.size() / 2; ++i) c[i] = *parse_hex_pair(text, i * 2);
  return c;
}

std::string canonical_hex_text(Rgba color) {
  // Room for "#", eight digits and the terminating null.
  char text[10];
  if (color[3] == 255) {
    std::snprintf(text, sizeof text, "#%02X%02X%02X", color[0], color[1], color[2]);
  } else {
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color[0], color[1], color[2], color[3]);
  }
  return text;
}

void set_rgb(Rgba& color, Rgb rgb) {
  color[0] = rgb[0];
  color[1] = rgb[1];
  color[2] = rgb[2];
}

void apply_brush_kind(App& app, const BrushKind& kind) {
  app.pressure_strength = kind.pressure_strength;
  app.current_color[3] = kind.alpha;
}

bool add_palette_color(App& app, Rgb rgb) {
  if (std::find(app.palette.begin(), app.palette.end(), rgb) != app.palette.end()) return false;
  app.palette.push_back(rgb);
  save_palette(app);
  return true;
}

void remove_palette_color(App& app, size_t index) {
  if (index >= app.palette.size()) return;
  app.palette.erase(app.palette.begin() + static_cast<std::ptrdiff_t>(index));
  save_palette(app);
}

std::vector<Rgb> dominant_colors(const PixelBuffer& pixels) {
  // Widening the width first keeps the product in 64 bits. The equality with the byte count is
  // what keeps the raw pointer reads below inside the buffer.
  const uint64_t expected = uint64_t{pixels.width} * pixels.height * 4;
  if (pixels.bytes.size() != expected) return {};
  std::vector<Bucket> buckets(32 * 32 * 32);
  for (uint32_t i = 0; i < buckets.size(); ++i) buckets[i].index = i;
  const uint8_t* p = pixels.bytes.data();
  for (uint64_t i = 0; i < expected; i += 4) {
    if (p[i + 3] == 0) continue;
    // Dropping three low bits leaves 0 to 31 per channel, packed into a 15-bit index: (200, 100,
    // 50) gives 25, 12 and 6, so cell 25 × 1024 + 12 × 32 + 6 = 25990.
    Bucket& b = buckets[(uint32_t{p[i]} >> 3) << 10 | (uint32_t{p[i + 1]} >> 3) << 5 |
                        (uint32_t{p[i + 2]} >> 3)];
    ++b.count;
    b.r += p[i];
    b.g += p[i + 1];
    b.b += p[i + 2];
  }
  // Also guarantees that the divisions by count below never divide by zero.
  std::erase_if(buckets, [](const Bucket& b) { return b.count == 0; });
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& a, const Bucket& b) { return a.count > b.count; });
  std::vector<Rgb> kept;
  for (const Bucket& b : buckets) {
    const Rgb c{static_cast<uint8_t>(b.r / b.count), static_cast<uint8_t>(b.g / b.count),
                static_cast<uint8_t>(b.b / b.count)};
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const Rgb& k) {
      int d2 = 0;
      for (size_t ch = 0; ch < 3; ++ch) {
        const int d = int{c[ch]} - int{k[ch]};
        d2 += d * d;
      }
      // Squared distances spare the square root. The limit is 576: a difference of 13 in each
      // channel gives 507 and is passed over, 14 gives 588 and is kept.
      return d2 < 24 * 24;
    });
    if (near) continue;
    kept.push_back(c);
    if (kept.size() == 8) break;
  }
  return kept;
}

void extract_palette_colors(App& app) {
  const ImageItem* image = nullptr;
  if (const Layer* layer = active_layer_or_none(app.document); layer && app.selection.size() == 1) {
    const uint64_t id = *app.selection.begin();
    // The selected id may belong to a stroke or a text item; then no image matches and the user
    // gets the same message as with no selection.
    for (const ImageItem& i : layer->images) {
      if (i.id == id) image = &i;
    }
  }
  if (!image) {
    app.set_status(tr("Sélectionne d'abord une image.", "Select an image first."));
    return;
  }
  const std::vector<Rgb> colors = image->pixels ? dominant_colors(*image->pixels)
                                                : std::vector<Rgb>{};
  if (colors.empty()) {
    app.set_status(tr("Aucune couleur extraite (image entièrement transparente ?).",
                      "No color extracted (fully transparent image?)."));
    return;
  }
  // Counted as appended, not as found: colours already in the palette are no news.
  size_t added = 0;
  // Appends directly instead of calling add_palette_color, which would save the palette once per
  // colour.
  for (const Rgb& c : colors) {
    if (std::find(app.palette.begin(), app.palette.end(), c) != app.palette.end()) continue;
    app.palette.push_back(c);
    ++added;
  }
  app.set_status(std::to_string(added) + " " +
                 std::string(tr("couleurs ajoutées à la palette.", "colors added to the palette.")));
  // After the count: a failed write replaces it with the error.
  if (added > 0) save_palette(app);
}

}  // namespace morv
