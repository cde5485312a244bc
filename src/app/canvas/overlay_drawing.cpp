#include "app/canvas/overlay_drawing.hpp"

#include "app/canvas/imgui_painter.hpp"
#include "imgui.h"

namespace morv {
namespace {

ImU32 packed(const Rgba& c) { return IM_COL32(c[0], c[1], c[2], c[3]); }
ImVec2 im(Vec2 v) { return ImVec2(v.x, v.y); }

// The toolkit fades an anti-aliased edge by its alpha alone, keeping the
// colour bytes: in premultiplied blending that would add light along every
// edge. Vertices it left fully transparent become transparent black.
void fix_faded_edges(ImDrawList* list, int first_vertex) {
  for (int i = first_vertex; i < list->VtxBuffer.Size; ++i) {
    ImDrawVert& v = list->VtxBuffer[i];
    if ((v.col & IM_COL32_A_MASK) == 0) v.col = 0;
  }
}

void draw_shape(ImDrawList* list, const OverlayShape& s) {
  using Kind = OverlayShape::Kind;
  const ImU32 stroke = packed(s.stroke);
  const bool outlined = s.width > 0.0f;
  switch (s.kind) {
    case Kind::Segment:
      list->AddLine(im(s.a), im(s.b), stroke, s.width);
      return;
    case Kind::Circle:
      if (s.fill) list->AddCircleFilled(im(s.a), s.radius, packed(*s.fill));
      if (outlined) list->AddCircle(im(s.a), s.radius, stroke, 0, s.width);
      return;
    case Kind::Rect:
      if (s.fill) list->AddRectFilled(im(s.a), im(s.b), packed(*s.fill), s.radius);
      if (outlined) list->AddRect(im(s.a), im(s.b), stroke, s.radius, 0, s.width);
      return;
    case Kind::Polyline: {
      if (s.points.size() < 2) return;
      ImVector<ImVec2> points;
      points.reserve(static_cast<int>(s.points.size()));
      for (Vec2 p : s.points) points.push_back(im(p));
      if (s.fill && points.Size >= 3) {
        list->AddConvexPolyFilled(points.Data, points.Size, packed(*s.fill));
      }
      if (outlined) {
        list->AddPolyline(points.Data, points.Size, stroke,
                          s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, s.width);
      }
      return;
    }
    case Kind::Text:
      return;  // drawn outside the bracket
  }
}

void draw_text(ImDrawList* list, const OverlayShape& s) {
  ImFont* font = ImGui::GetFont();
  ImVec2 at = im(s.a);
  if (s.corner == TextCorner::BottomLeft) {
    at.y -= font->CalcTextSizeA(s.font_size, FLT_MAX, 0.0f, s.text.c_str()).y;
  }
  list->AddText(font, s.font_size, at, packed(s.stroke), s.text.c_str());
}

}  // namespace

void draw_overlay_shapes(ImGuiPainter& painter, std::span<const OverlayShape> shapes) {
  ImDrawList* list = painter.draw_list();
  // Thin lines would otherwise take their edges from the font atlas, whose
  // texels are straight: in premultiplied blending they would add light.
  const ImDrawListFlags flags = list->Flags;
  list->Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
  for (const OverlayShape& s : shapes) {
    if (!(s.clip.max.x > s.clip.min.x && s.clip.max.y > s.clip.min.y)) continue;
    list->PushClipRect(im(s.clip.min), im(s.clip.max), true);
    if (s.kind == OverlayShape::Kind::Text) {
      painter.close_bracket();
      draw_text(list, s);
    } else {
      painter.open_bracket();
      const int first = list->VtxBuffer.Size;
      draw_shape(list, s);
      fix_faded_edges(list, first);
    }
    list->PopClipRect();
  }
  list->Flags = flags;
}

}  // namespace morv
