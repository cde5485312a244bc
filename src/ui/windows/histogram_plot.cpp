/*
 * Reserves a fixed area in the layout, then paints a dark background and one vertical line per
 * histogram bar straight into the window's draw list.
 */
#include "ui/windows/histogram_plot.hpp"

#include "app/app.hpp"
#include "imgui.h"

namespace morv {

void histogram_plot(App& app, const ChannelHistogram& histogram) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kHistogramPlotWidth, kHistogramPlotHeight));
  const ImVec2 max(min.x + kHistogramPlotWidth, min.y + kHistogramPlotHeight);
  app.widget_trace.record_rect("histogram plot", min.x, min.y, max.x, max.y);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(min, max, IM_COL32(30, 30, 30, 255), 2.0f);
  for (const HistogramBar& bar : histogram_bars(histogram)) {
    const float x = min.x + bar.x;
    // Screen y grows downwards, so bars rise by subtraction: with the bottom at 300, a height of
    // 40 ends at 260.
    draw->AddLine(ImVec2(x, max.y), ImVec2(x, max.y - bar.height),
                  IM_COL32(bar.color[0], bar.color[1], bar.color[2], bar.color[3]), 1.0f);
  }
}

}  // namespace morv
