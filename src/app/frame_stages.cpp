// Stages whose work is not part of the editor yet: each does nothing, so the
// step keeps its order and the frame runs. The canvas stand-in still records
// its rectangle and shows the page, because the view fit and the document
// installation read that rectangle.
#include "app/frame_stages.hpp"

#include "app/app.hpp"
#include "imgui.h"

namespace morv {

void run_screen_capture_requests(App&, const FrameInput&) {}
void drain_menu_events(App&) {}
void open_dropped_files(App&, const std::vector<std::string>&) {}
void show_resize_dialog(App&) {}

void run_canvas_panel_closure(App& app) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  app.canvas_rect = {{min.x, min.y}, {min.x + avail.x, min.y + avail.y}};
  const float zoom = app.view.zoom;
  const ImVec2 page_min(min.x + app.view.pan.x, min.y + app.view.pan.y);
  const ImVec2 page_max(page_min.x + zoom * static_cast<float>(app.document.size.width),
                        page_min.y + zoom * static_cast<float>(app.document.size.height));
  const Rgba bg = app.document_background;
  ImGui::GetWindowDrawList()->AddRectFilled(page_min, page_max,
                                            IM_COL32(bg[0], bg[1], bg[2], bg[3]));
}

}  // namespace morv
