// What the panels drew in one frame: the name and screen rectangle of each
// widget that records itself, and the hover text shown. Headless tests press
// widgets by name through it; the window tests read it from the file named by
// MORV_UI_TRACE. Text widgets record their visible text; icon-only widgets a
// short name (a tool's name, a group's title or their hover text).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.hpp"
#include "platform/os/latest_file_writer.hpp"

namespace morv {

struct RecordedWidget {
  std::string window;  // name of the toolkit window it lies in
  std::string label;
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // screen points
  bool enabled = true;
  float centre_x() const { return (min_x + max_x) * 0.5f; }
  float centre_y() const { return (min_y + max_y) * 0.5f; }
};

class WidgetRecorder {
 public:
  // Forgets the previous frame.
  void begin_frame();
  // The toolkit's last item, in the current window.
  void record_item(std::string_view label);
  // A rectangle that is not the last item (for example a menu title).
  void record_rect(std::string_view label, float min_x, float min_y, float max_x, float max_y);
  // The current toolkit window as a whole.
  void record_window(std::string_view label);
  // Widgets of the current toolkit window, a child window that only scrolls
  // part of its parent, are recorded under the parent's name for the rest
  // of the frame: what a panel holds does not depend on where it scrolls.
  void trace_window_as_parent();
  void record_hover_text(std::string_view text) { hover_text_ = text; }

  const std::vector<RecordedWidget>& widgets() const { return widgets_; }
  // The first widget drawn with this label; with `window`, only inside
  // toolkit windows whose name starts with it.
  const RecordedWidget* find(std::string_view label, std::string_view window = {}) const;
  // The hover text shown in this frame; empty when none.
  const std::string& hover_text() const { return hover_text_; }

  // One line per widget, "window<TAB>label<TAB>x0 y0 x1 y1<TAB>enabled", then
  // "hover<TAB>text" and "display<TAB>width height", the size the frame was
  // laid out for (a script that resizes the window waits for it); a line
  // break inside a text is written as "\n".
  std::string trace_text() const;
  // Has trace_text() written to the file that MORV_UI_TRACE names, when set
  // and when the text changed since the last one handed over; never waits.
  void write_trace(const Env& env);

 private:
  std::vector<RecordedWidget> widgets_;
  std::string hover_text_;
  float display_width_ = 0, display_height_ = 0;
  std::string last_written_;
  std::unique_ptr<LatestFileWriter> trace_file_;
  std::vector<std::string> as_parent_;  // child window names, this frame
  std::string window_name() const;
};

}  // namespace morv
