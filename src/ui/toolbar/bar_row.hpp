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

// Widths of controls, for labels that keep them company.
float check_box_width(std::string_view text);  // check box or radio button with its text
float colour_button_width();
inline constexpr float kBarDragWidth = 70.0f;

// Closes the popup being drawn when Escape is pressed: without keyboard
// navigation the toolkit leaves Escape to us.
void close_popup_on_escape();

class BarRow {
 public:
  explicit BarRow(App& app) : app_(app) {}

  App& app() { return app_; }
  // Places the next item, this wide, on the row.
  void place(float width);

  // A separator before the next item; dropped when that item starts a line.
  void separator() { separator_pending_ = true; }
  // A label; with `next_width`, it goes on the next line unless the control
  // after it (that wide) fits beside it, so the two stay together.
  void label(std::string_view text, float next_width = 0.0f);
  // A hover text for the last control.
  void hover(std::string_view text);

  bool button(std::string_view text, std::string_view id, bool enabled = true);
  // A button showing a user's text whole ("##" included), recorded under it.
  bool user_button(std::string_view text, const char* id);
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
  bool separator_pending_ = false;
};

}  // namespace morv
