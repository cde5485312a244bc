#include "platform/gui/premultiplied_draw.hpp"

#include <SDL_opengl.h>

namespace morv {
namespace {

void set_premultiplied_blend(const ImDrawList*, const ImDrawCmd*) {
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void begin_premultiplied_draws(ImDrawList* list) {
  list->AddCallback(set_premultiplied_blend, nullptr);
}

void end_premultiplied_draws(ImDrawList* list) {
  // The backend restores its own straight blending for the draws that follow.
  list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
}

ImDrawCallback premultiplied_blend_callback() { return set_premultiplied_blend; }

}  // namespace morv
