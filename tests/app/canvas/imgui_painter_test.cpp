#include "app/canvas/imgui_painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "imgui_internal.h"
#include "platform/gui/premultiplied_draw.hpp"
#include "support/budget_guard.hpp"
#include "support/headless_imgui.hpp"

namespace morv {
namespace {

using Triangle = std::array<float, 6>;

// The triangles of the draw list's commands as positions, each rotated to
// start at its smallest corner, sorted.
std::vector<Triangle> drawn_triangles(const ImDrawList& list) {
  std::vector<Triangle> out;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback) continue;
    for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
      Triangle t;
      for (unsigned k = 0; k < 3; ++k) {
        const unsigned idx =
            cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)];
        t[k * 2] = list.VtxBuffer[static_cast<int>(idx)].pos.x;
        t[k * 2 + 1] = list.VtxBuffer[static_cast<int>(idx)].pos.y;
      }
      out.push_back(t);
    }
  }
  return out;
}

std::vector<Triangle> mesh_triangles(const std::vector<PaintVertex>& v,
                                     const std::vector<uint32_t>& idx) {
  std::vector<Triangle> out;
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    Triangle t;
    for (size_t k = 0; k < 3; ++k) {
      t[k * 2] = v[idx[i + k]].pos.x;
      t[k * 2 + 1] = v[idx[i + k]].pos.y;
    }
    out.push_back(t);
  }
  return out;
}

TEST(ImGuiPainter, BigMeshesGoInPiecesBelowSixteenBitsAndKeepEveryTriangle) {
  // A ribbon of 50,000 separate quads (200,000 vertices) and a fan of
  // 100,000 triangles round one centre.
  std::vector<PaintVertex> ribbon;
  std::vector<uint32_t> ribbon_idx;
  for (uint32_t q = 0; q < 50000; ++q) {
    const float x = static_cast<float>(q % 500), y = static_cast<float>(q / 500);
    for (Vec2 p : {Vec2{x, y}, Vec2{x + 1, y}, Vec2{x + 1, y + 1}, Vec2{x, y + 1}}) {
      ribbon.push_back({p, {}, {1, 2, 3, 255}});
    }
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) ribbon_idx.push_back(q * 4 + k);
  }
  std::vector<PaintVertex> fan{{{0, 0}, {}, {4, 5, 6, 255}}};
  std::vector<uint32_t> fan_idx;
  for (uint32_t i = 0; i <= 100000; ++i) {
    const float a = static_cast<float>(i) * 0.0001f;
    fan.push_back({{std::cos(a) * 100, std::sin(a) * 100}, {}, {4, 5, 6, 255}});
    if (i > 0) fan_idx.insert(fan_idx.end(), {0, i, i + 1});
  }

  testing::HeadlessImGui gui;
  for (const auto& mesh : {std::pair{&ribbon, &ribbon_idx}, std::pair{&fan, &fan_idx}}) {
    const auto* vertices = mesh.first;
    const auto* indices = mesh.second;
    std::vector<Triangle> drawn;
    gui.frame([&] {
      // A list of its own, set up as the toolkit sets up a window's.
      ImDrawList own(ImGui::GetDrawListSharedData());
      ImDrawList* list = &own;
      list->_ResetForNewFrame();
      list->Flags |= ImDrawListFlags_AllowVtxOffset;
      list->PushClipRectFullScreen();
      list->PushTextureID(ImGui::GetIO().Fonts->TexID);
      const int first_cmd = 0;
      {
        ImGuiPainter painter(list);
        painter.add_mesh(*vertices, *indices, kNoTexture);
      }
      // Every piece's vertices lie within one 16-bit window of its offset.
      for (int c = first_cmd; c < list->CmdBuffer.Size; ++c) {
        const ImDrawCmd& cmd = list->CmdBuffer[c];
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
          ASSERT_LT(cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)],
                    static_cast<unsigned>(list->VtxBuffer.Size));
        }
      }
      drawn = drawn_triangles(*list);
    });
    std::vector<Triangle> want = mesh_triangles(*vertices, *indices);
    std::sort(want.begin(), want.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, want);
  }
}

TEST(ImGuiPainter, ARunOfMeshesSharesOneBracket) {
  testing::HeadlessImGui gui;
  gui.frame([&] {
    ImGui::Begin("w");
    ImDrawList* list = ImGui::GetWindowDrawList();
    const std::vector<PaintVertex> tri{{{0, 0}}, {{1, 0}}, {{0, 1}}};
    const std::vector<uint32_t> idx{0, 1, 2};
    ImGuiPainter painter(list);
    ImGuiClippedPainter clipped(painter, {0, 0}, {5, 5});
    painter.add_mesh(tri, idx, kNoTexture);
    clipped.add_mesh(tri, idx, 7);
    painter.close_bracket();
    int begins = 0, resets = 0;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      begins += cmd.UserCallback == premultiplied_blend_callback();
      resets += cmd.UserCallback == ImDrawCallback_ResetRenderState;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(resets, 1);
    ImGui::End();
  });
}

// The toolkit's buffers grow through an allocator whose failure it does not
// see: a mesh whose growth the memory budget refuses is left out before the
// list is touched, whole or piece by piece, and one within the room they
// already have still goes in.
TEST(ImGuiPainter, AMeshPastTheBudgetIsLeftOutBeforeTheListGrows) {
  std::vector<PaintVertex> quads;
  std::vector<uint32_t> idx;
  for (uint32_t q = 0; q < 40000; ++q) {
    for (Vec2 p : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) quads.push_back({p});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
  }
  const std::vector<PaintVertex> tri{{{0, 0}}, {{1, 0}}, {{0, 1}}};
  const std::vector<uint32_t> tri_idx{0, 1, 2};
  testing::HeadlessImGui gui;
  gui.frame([&] {
    ImDrawList own(ImGui::GetDrawListSharedData());
    own._ResetForNewFrame();
    own.Flags |= ImDrawListFlags_AllowVtxOffset;
    own.PushClipRectFullScreen();
    own.PushTextureID(ImGui::GetIO().Fonts->TexID);
    own.VtxBuffer.reserve(64);
    own.IdxBuffer.reserve(64);
    ImGuiPainter painter(&own);
    painter.open_bracket();
    const int vertices = own.VtxBuffer.Size, indices = own.IdxBuffer.Size;
    {
      const testing::BudgetGuard budget(1 << 20);
      EXPECT_FALSE(painter.has_room(quads.size(), idx.size()));
      painter.add_mesh(quads, idx, kNoTexture);
      EXPECT_EQ(own.VtxBuffer.Size, vertices);
      EXPECT_EQ(own.IdxBuffer.Size, indices);
      painter.add_mesh(tri, tri_idx, kNoTexture);
      EXPECT_EQ(own.VtxBuffer.Size, vertices + 3);
    }
    // Whole: every triangle, and each vertex at least once (a quad cut
    // between pieces copies its shared vertices).
    painter.add_mesh(quads, idx, kNoTexture);
    EXPECT_EQ(own.IdxBuffer.Size, indices + 3 + 240000);
    EXPECT_GE(own.VtxBuffer.Size, vertices + 3 + 160000);
  });
}

}  // namespace
}  // namespace morv
