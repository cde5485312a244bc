// The controls of the tool options bar, each placed in one wrapping row and
// recorded in the widget recorder: visible texts under the text shown,
// sliders, fields and colour buttons under a short stable name. Toolkit ids
// are that name (or a given id), so they do not change with the language.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/types.hpp"
#include "ui/wrap_row.hpp"

namespace morv {

class App;

inline constexpr float kBarSliderWidth = 110.0f;

class BarRow {
 public:
  explicit BarRow(App& app) : app_(app) {}

  App& app() { return app_; }
  // Calls WrapRow::next for an item of this width.
  void place(float width) { row_.next(width); }

  void separator();
  void label(std::string_view text);
  // A hover text for the last control.
  void hover(std::string_view text);

  bool button(std::string_view text, std::string_view id, bool enabled = true);
  bool small_button(std::string_view text, std::string_view id);
  bool selectable(std::string_view text, std::string_view id, bool selected);
  bool checkbox(std::string_view text, std::string_view id, bool& value);
  bool radio(std::string_view text, std::string_view id, bool active);

  bool slider(std::string_view name, float& value, float min, float max, const char* format,
              float width = kBarSliderWidth);
  bool slider(std::string_view name, int32_t& value, int32_t min, int32_t max,
              const char* format = "%d");
  bool slider(std::string_view name, uint8_t& value, uint8_t min, uint8_t max);
  // A number changed by dragging, clamped to min … max; `format` may carry a
  // prefix.
  bool drag(std::string_view name, uint32_t& value, uint32_t min, uint32_t max, float speed,
            const char* format);
  bool drag(std::string_view name, float& value, float speed, const char* format);
  // The toolkit's colour button; a click opens its picker with an alpha bar.
  bool color_button(std::string_view name, Rgba& color);

 private:
  App& app_;
  WrapRow row_;
};

}  // namespace morv
