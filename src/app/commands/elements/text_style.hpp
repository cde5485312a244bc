// The text options' decisions: which text item a style change applies to,
// what it writes there, the shadow and curve switches, and the list of
// system font families with its filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morv {

class App;
class FontDatabase;
class FontRegistry;

// The groups of text settings a single control changes.
enum class TextStyleField : uint8_t {
  Font,          // generic face
  Family,        // picked system family
  Bold,
  Italic,
  LineHeight,
  Tracking,
  Align,
  Color,         // red, green and blue of the current colour, opaque
  OutlineWidth,
  OutlineColor,
  Shadow,        // the whole optional shadow
  Arc,           // the whole optional arc
};

// The fields changed in one frame.
class TextStyleChanges {
 public:
  void mark(TextStyleField f) { bits_ |= 1u << static_cast<unsigned>(f); }
  bool has(TextStyleField f) const { return bits_ & (1u << static_cast<unsigned>(f)); }
  bool any() const { return bits_ != 0; }

 private:
  uint32_t bits_ = 0;
};

// The text item being edited in place, else the one selected element when
// it is a text item of the active layer, else none.
std::optional<uint64_t> restyle_target(const App& app);

// Writes the changed field groups of the options onto the target, only
// those, so that the item keeps every setting the user did not touch. The
// changes of one gesture make one "Coller le style" / "Paste style" step,
// recorded once `held_widget` (the toolkit id of the widget held, 0 for none:
// at once) is let go. Returns whether a target was written.
bool restyle_text(App& app, TextStyleChanges changes, uint32_t held_widget = 0);

// The Shadow and On a curve switches: on or off, a fresh start value.
void set_text_shadow_enabled(App& app, bool on);
void set_text_arc_enabled(App& app, bool on);

// The installed families, each once, sorted byte-wise.
std::vector<std::string> font_family_list(const FontDatabase& database);
// The families the picker offers: those of the registry's database whose
// regular face FreeType can read.
std::vector<std::string> font_family_list(const FontRegistry& fonts);

inline constexpr size_t kMaxFontRows = 200;
// The families whose lower-cased name contains the lower-cased filter, at
// most kMaxFontRows, in list order.
std::vector<std::string_view> visible_font_rows(const std::vector<std::string>& families,
                                                std::string_view filter);

// A pick in the font popup: a family (registered for document text first)
// or none for the built-in faces, then a restyle of the family.
void pick_font_family(App& app, std::optional<std::string> family);

}  // namespace morv
