/*
 * Collects the labelled screen rectangles of one frame and serialises them as a text trace.
 * begin_frame empties the per-frame lists, the record calls then read the toolkit's current item
 * and window, and write_trace comes after them, since it hands over whatever has been gathered by
 * then. The last text and the file writer outlive the frame, so an unchanged frame costs no write.
 */
#include "app/widget_recorder.hpp"

#include <algorithm>
#include <cstdio>

#include "imgui.h"
#include "imgui_internal.h"

namespace morv {
namespace {

// Tabs separate the fields of a trace line, so one inside a text has to become a space.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
}

// Reads the flags in force at the moment of the call: a widget must be recorded before its
// disabled block closes to count as disabled.
bool drawing_disabled() { return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0; }

}  // namespace

void WidgetRecorder::begin_frame() {
  widgets_.clear();
  hover_text_.clear();
  as_parent_.clear();
  // Without a toolkit context there is no display size to read, and the previous one stays.
  if (GImGui) {
    display_width_ = ImGui::GetIO().DisplaySize.x;
    display_height_ = ImGui::GetIO().DisplaySize.y;
  }
}

std::string WidgetRecorder::window_name() const {
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  // Climbs through nested listed windows, stopping at the first unlisted one or at the top.
  while (window && window->ParentWindow && window->Name &&
         std::find(as_parent_.begin(), as_parent_.end(), window->Name) != as_parent_.end()) {
    window = window->ParentWindow;
  }
  return window && window->Name ? std::string(window->Name) : std::string();
}

void WidgetRecorder::trace_window_as_parent() {
  const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
  if (window && window->Name) as_parent_.emplace_back(window->Name);
}

void WidgetRecorder::record_item(std::string_view label) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  record_rect(label, min.x, min.y, max.x, max.y);
}

void WidgetRecorder::record_rect(std::string_view label, float min_x, float min_y, float max_x,
                                 float max_y) {
  widgets_.push_back(RecordedWidget{window_name(), std::string(label), min_x, min_y, max_x,
                                    max_y, !drawing_disabled()});
}

void WidgetRecorder::record_window(std::string_view label) {
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  record_rect(label, pos.x, pos.y, pos.x + size.x, pos.y + size.y);
}

// The pointer refers into widgets_, so the next record call or begin_frame can invalidate it.
const RecordedWidget* WidgetRecorder::find(std::string_view label, std::string_view window) const {
  for (const RecordedWidget& w : widgets_) {
    if (w.label == label && std::string_view(w.window).starts_with(window)) return &w;
  }
  return nullptr;
}

std::string WidgetRecorder::trace_text() const {
  std::string out;
  char numbers[96];
  for (const RecordedWidget& w : widgets_) {
    append_escaped(out, w.window);
    out += '\t';
    append_escaped(out, w.label);
    std::snprintf(numbers, sizeof numbers, "\t%.0f %.0f %.0f %.0f\t%d\n", w.min_x, w.min_y, w.max_x,
                  w.max_y, w.enabled ? 1 : 0);
    out += numbers;
  }
  out += "hover\t";
  append_escaped(out, hover_text_);
  std::snprintf(numbers, sizeof numbers, "\ndisplay\t%.0f %.0f\n", display_width_, display_height_);
  out += numbers;
  return out;
}

void WidgetRecorder::write_trace(const Env& env) {
  const auto path = env.get("MORV_UI_TRACE");
  if (!path || path->empty()) return;
  // Often every frame: written on a thread of its own, so that frames the
  // user of the editor would not see held up are not held up here either.
  if (!trace_file_ || trace_file_->path() != *path) {
    trace_file_ = std::make_unique<LatestFileWriter>(*path);
    // The same text must still reach a newly named file.
    last_written_.clear();
  }
  std::string text = trace_text();
  if (text == last_written_) return;
  // Copied first, because the move below gives the text away.
  last_written_ = text;
  trace_file_->replace_with(std::move(text));
}

}  // namespace morv
