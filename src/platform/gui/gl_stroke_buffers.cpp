/*
 * Puts triangle meshes in document coordinates into GL buffers once and draws them under a view
 * passed as uniforms, so that a changed view needs no new upload. create records each mesh in
 * live_ under a handle; drawing and the queries look handles up there and pass over those that are
 * gone. A draw either waits in a batch until the toolkit's renderer calls run_batch, or happens at
 * once in draw_now; both go through set_uniforms and draw_buffers and put back the bindings these
 * change. Without a context, an entry point or the program, gl_ stays null and create refuses.
 */
#include "platform/gui/gl_stroke_buffers.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <new>

#include "imgui.h"
#include "platform/gui/gl_program.hpp"

namespace morv {
namespace {

// The mapping of ViewTransform::doc_to_screen, then the toolkit's own
// projection, so that a vertex lands where the CPU-mapped mesh put it: the
// products and sums are marked precise where the driver allows it, so that
// none is fused into a differently rounded multiply-add.
constexpr const char* kVertexShader = R"(#version 330 core
#extension GL_ARB_gpu_shader5 : enable
#ifdef GL_ARB_gpu_shader5
#define EXACT precise
#else
#define EXACT
#endif
layout (location = 0) in vec2 Position;
layout (location = 1) in vec4 Color;
uniform mat4 ProjMtx;
uniform vec2 Origin;
uniform float Zoom;
uniform int Turned;
uniform vec2 CosSin;
out vec4 Frag_Color;
void main() {
  EXACT vec2 q = Position * Zoom;
  if (Turned != 0) {
    EXACT vec2 t = vec2(q.x * CosSin.x - q.y * CosSin.y, q.y * CosSin.x + q.x * CosSin.y);
    q = t;
  }
  EXACT vec2 s = q + Origin;
  Frag_Color = Color;
  gl_Position = ProjMtx * vec4(s.xy, 0, 1);
}
)";

// The interpolated colour goes out unchanged, so the result on screen depends on the blend state
// set by whoever draws.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 Frag_Color;
layout (location = 0) out vec4 Out_Color;
void main() { Out_Color = Frag_Color; }
)";

}  // namespace

struct GlStrokeBuffers::Gl {
  void (*gen_buffers)(GLsizei, GLuint*) = nullptr;
  void (*delete_buffers)(GLsizei, const GLuint*) = nullptr;
  void (*bind_buffer)(GLenum, GLuint) = nullptr;
  void (*buffer_data)(GLenum, ptrdiff_t, const void*, GLenum) = nullptr;
  void (*gen_vertex_arrays)(GLsizei, GLuint*) = nullptr;
  void (*delete_vertex_arrays)(GLsizei, const GLuint*) = nullptr;
  void (*bind_vertex_array)(GLuint) = nullptr;
  void (*vertex_attrib_pointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) = nullptr;
  void (*enable_vertex_attrib_array)(GLuint) = nullptr;
  void (*delete_program)(GLuint) = nullptr;
  void (*use_program)(GLuint) = nullptr;
  GLint (*get_uniform_location)(GLuint, const char*) = nullptr;
  void (*uniform_matrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*) = nullptr;
  void (*uniform2f)(GLint, GLfloat, GLfloat) = nullptr;
  void (*uniform1f)(GLint, GLfloat) = nullptr;
  void (*uniform1i)(GLint, GLint) = nullptr;

  GLuint program = 0;
  // GL ignores a glUniform call at location -1, so a uniform that the driver optimised away does
  // no harm.
  GLint proj = -1, origin = -1, zoom = -1, turned = -1, cos_sin = -1;

  // The chain stops at the first entry point that is missing; the constructor then drops the whole
  // table, so the other methods need not test single pointers.
  bool load_all() {
    return load_gl_function(gen_buffers, "glGenBuffers") &&
           load_gl_function(delete_buffers, "glDeleteBuffers") &&
           load_gl_function(bind_buffer, "glBindBuffer") &&
           load_gl_function(buffer_data, "glBufferData") &&
           load_gl_function(gen_vertex_arrays, "glGenVertexArrays") &&
           load_gl_function(delete_vertex_arrays, "glDeleteVertexArrays") &&
           load_gl_function(bind_vertex_array, "glBindVertexArray") &&
           load_gl_function(vertex_attrib_pointer, "glVertexAttribPointer") &&
           load_gl_function(enable_vertex_attrib_array, "glEnableVertexAttribArray") &&
           load_gl_function(delete_program, "glDeleteProgram") &&
           load_gl_function(use_program, "glUseProgram") &&
           load_gl_function(get_uniform_location, "glGetUniformLocation") &&
           load_gl_function(uniform_matrix4fv, "glUniformMatrix4fv") &&
           load_gl_function(uniform2f, "glUniform2f") &&
           load_gl_function(uniform1f, "glUniform1f") && load_gl_function(uniform1i, "glUniform1i");
  }

  // The locations stay fixed once the program is linked, so they are looked up here and not at
  // each draw.
  bool build_program() {
    program = build_gl_program(kVertexShader, kFragmentShader);
    if (program == 0) return false;
    proj = get_uniform_location(program, "ProjMtx");
    origin = get_uniform_location(program, "Origin");
    zoom = get_uniform_location(program, "Zoom");
    turned = get_uniform_location(program, "Turned");
    cos_sin = get_uniform_location(program, "CosSin");
    return true;
  }
};

// gl_ is set when both steps have succeeded, so a non-null gl_ means that every entry point and
// the program can be used.
GlStrokeBuffers::GlStrokeBuffers() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  auto gl = std::make_unique<Gl>();
  if (gl->load_all() && gl->build_program()) gl_ = std::move(gl);
}

GlStrokeBuffers::~GlStrokeBuffers() {
  // With no context current there is nothing GL could delete from. Otherwise destroy erases the
  // entry it is given, so taking begin() again and again empties the map; the program goes last.
  if (!gl_ || SDL_GL_GetCurrentContext() == nullptr) return;
  while (!live_.empty()) destroy(live_.begin()->first);
  gl_->delete_program(gl_->program);
}

// Measures the mesh while it is still in CPU memory, then uploads it. The box and the alpha flag
// kept in Buffer let screen_bounds and blend_in_any_order answer without reading anything back
// from the driver.
StrokeBufferHandle GlStrokeBuffers::create(std::span<const ChunkVertex> vertices,
                                           std::span<const uint32_t> indices) {
  if (!gl_) return kNoStrokeBuffer;
  // Errors left by earlier calls are not this buffer's.
  clear_gl_errors();
  Buffer b;
  b.index_count = static_cast<int>(indices.size());
  b.bounded = !vertices.empty();
  // The box grows from the first vertex, not from zero, which would stretch it to the document's
  // origin.
  if (b.bounded) b.low = b.high = vertices.front().pos;
  for (const ChunkVertex& v : vertices) {
    // One vertex that is not finite clears the flag for good. The box is then meaningless, and
    // screen_bounds gives up instead of reading it.
    b.bounded = b.bounded && std::isfinite(v.pos.x) && std::isfinite(v.pos.y);
    b.within_alpha = b.within_alpha && blends_in_any_order(v.color);
    b.low = {std::min(b.low.x, v.pos.x), std::min(b.low.y, v.pos.y)};
    b.high = {std::max(b.high.x, v.pos.x), std::max(b.high.y, v.pos.y)};
  }
  // create may be called while other code has its own bindings. The index buffer's binding is not
  // saved, because it belongs to the vertex array and comes back with it.
  GLint previous_array = 0, previous_buffer = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_array);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_buffer);
  gl_->gen_vertex_arrays(1, &b.vertex_array);
  gl_->gen_buffers(1, &b.vertices);
  gl_->gen_buffers(1, &b.indices);
  gl_->bind_vertex_array(b.vertex_array);
  gl_->bind_buffer(GL_ARRAY_BUFFER, b.vertices);
  gl_->buffer_data(GL_ARRAY_BUFFER, static_cast<ptrdiff_t>(vertices.size_bytes()), vertices.data(),
                   GL_STATIC_DRAW);
  gl_->enable_vertex_attrib_array(0);
  gl_->vertex_attrib_pointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ChunkVertex),
                             reinterpret_cast<const void*>(offsetof(ChunkVertex, pos)));
  gl_->enable_vertex_attrib_array(1);
  // GL_TRUE scales the colour bytes to 0..1: 255 reaches the shader as 1.0 and 51 as 0.2.
  gl_->vertex_attrib_pointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ChunkVertex),
                             reinterpret_cast<const void*>(offsetof(ChunkVertex, color)));
  // Bound while the vertex array is current, the index buffer is recorded in it; that is why
  // draw_buffers binds the vertex array alone.
  gl_->bind_buffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
  gl_->buffer_data(GL_ELEMENT_ARRAY_BUFFER, static_cast<ptrdiff_t>(indices.size_bytes()),
                   indices.data(), GL_STATIC_DRAW);
  // The vertex array goes first, so that nothing bound later can alter the one just filled.
  gl_->bind_vertex_array(static_cast<GLuint>(previous_array));
  gl_->bind_buffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_buffer));
  // A driver out of memory keeps an empty buffer and would draw nothing, in
  // silence: the canvas is told, and draws the document another way.
  if (glGetError() == GL_OUT_OF_MEMORY) {
    // The mesh is not in live_ yet, so its names have to be deleted here or they would be lost
    // with the exception.
    gl_->delete_vertex_arrays(1, &b.vertex_array);
    gl_->delete_buffers(1, &b.vertices);
    gl_->delete_buffers(1, &b.indices);
    throw std::bad_alloc();
  }
  // Handles count up and do not fill gaps, so a handle kept after destroy finds nothing instead of
  // another mesh.
  const StrokeBufferHandle handle = next_++;
  live_[handle] = b;
  return handle;
}

// An unknown handle is ignored, so destroying twice does nothing. An entry in live_ implies a
// non-null gl_, since create refuses without it.
void GlStrokeBuffers::destroy(StrokeBufferHandle handle) {
  const auto it = live_.find(handle);
  if (it == live_.end()) return;
  // Without the context (the window already gone) its objects went with it.
  if (SDL_GL_GetCurrentContext() == nullptr) {
    live_.erase(it);
    return;
  }
  gl_->delete_vertex_arrays(1, &it->second.vertex_array);
  gl_->delete_buffers(1, &it->second.vertices);
  gl_->delete_buffers(1, &it->second.indices);
  live_.erase(it);
}

// Only queues the draw. The handles are looked up when the renderer reaches the callback, so a
// buffer destroyed in between is left out. The device must be ready, because run_batch uses gl_
// untested.
void GlStrokeBuffers::add_draw(ImDrawList* list, std::span<const StrokeBufferHandle> buffers,
                               const ViewTransform& view) {
  // The batches of a frame live until the next frame starts adding its own:
  // by then the toolkit has drawn the list that points at them.
  const int frame = ImGui::GetFrameCount();
  if (frame != batch_frame_) {
    batches_.clear();
    batch_frame_ = frame;
  }
  // The batch copies the handles and the view, so the caller's may go away. It is allocated on its
  // own because the list keeps its address, which must hold while batches_ grows.
  batches_.push_back(std::make_unique<Batch>(Batch{this, {buffers.begin(), buffers.end()}, view}));
  list->AddCallback(&GlStrokeBuffers::run_batch, batches_.back().get());
}

// Unites the document boxes, then maps the result once. Boxes (0,0)-(10,5) and (20,-5)-(30,5) give
// (0,-5)-(30,5); at zoom 2, origin (100,50) and no rotation that is (100,40)-(160,60) on screen.
std::optional<GlSmoothedDraws::Rect> GlStrokeBuffers::screen_bounds(
    std::span<const StrokeBufferHandle> buffers, const ViewTransform& view) const {
  bool any = false;
  Vec2 low, high;
  for (const StrokeBufferHandle h : buffers) {
    const auto it = live_.find(h);
    if (it == live_.end() || it->second.index_count == 0) continue;
    const Buffer& b = it->second;
    // One buffer of unknown extent makes the whole answer unknown; leaving it out would give a
    // rectangle that is too small.
    if (!b.bounded) return std::nullopt;
    low = any ? Vec2{std::min(low.x, b.low.x), std::min(low.y, b.low.y)} : b.low;
    high = any ? Vec2{std::max(high.x, b.high.x), std::max(high.y, b.high.y)} : b.high;
    any = true;
  }
  if (!any) return GlSmoothedDraws::Rect{};
  // The mapping is affine: the box's corners hold every point's image.
  GlSmoothedDraws::Rect out{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  // All four corners are needed, since a turned view can put the extremes at any of them: a
  // quarter turn takes (0,5) to (-5,0).
  for (const Vec2 corner : {low, Vec2{high.x, low.y}, high, Vec2{low.x, high.y}}) {
    const Vec2 p = view.doc_to_screen(corner);
    out = {std::min(out.x0, p.x), std::min(out.y0, p.y), std::max(out.x1, p.x),
           std::max(out.y1, p.y)};
  }
  // A finite box can still overflow to infinity when multiplied by a large zoom.
  if (!(std::isfinite(out.x0) && std::isfinite(out.y0) && std::isfinite(out.x1) &&
        std::isfinite(out.y1))) {
    return std::nullopt;
  }
  return out;
}

// Handles no longer in live_ draw nothing and so do not count against the answer; an empty span
// gives true.
bool GlStrokeBuffers::blend_in_any_order(std::span<const StrokeBufferHandle> buffers) const {
  return std::all_of(buffers.begin(), buffers.end(), [&](StrokeBufferHandle h) {
    const auto it = live_.find(h);
    return it == live_.end() || it->second.within_alpha;
  });
}

// Leaves the program in use, so callers save and restore it. For 800 × 600 at (0,0), x 400 becomes
// 0, y 0 becomes 1 and y 600 becomes -1. Width and height are divisors and must not be zero.
void GlStrokeBuffers::set_uniforms(const ViewTransform& v, float left, float top, float width,
                                   float height) const {
  const Gl& gl = *gl_;
  const float L = left, R = left + width;
  const float T = top, B = top + height;
  const float ortho[4][4] = {
      {2.0f / (R - L), 0.0f, 0.0f, 0.0f},
      {0.0f, 2.0f / (T - B), 0.0f, 0.0f},
      {0.0f, 0.0f, -1.0f, 0.0f},
      {(R + L) / (L - R), (T + B) / (B - T), 0.0f, 1.0f},
  };
  // The uniform calls below act on the program in use, so this has to come first.
  gl.use_program(gl.program);
  gl.uniform_matrix4fv(gl.proj, 1, GL_FALSE, &ortho[0][0]);
  gl.uniform2f(gl.origin, v.origin.x, v.origin.y);
  gl.uniform1f(gl.zoom, v.zoom);
  // The same cos and sin the CPU mapping takes; none for an unturned view.
  gl.uniform1i(gl.turned, v.rotation == 0.0f ? 0 : 1);
  gl.uniform2f(gl.cos_sin, std::cos(v.rotation), std::sin(v.rotation));
}

// Draws in the order of the span, which matters when colours overlap. The last vertex array stays
// bound, for the caller to restore.
void GlStrokeBuffers::draw_buffers(std::span<const StrokeBufferHandle> buffers) const {
  for (const StrokeBufferHandle h : buffers) {
    const auto it = live_.find(h);
    if (it == live_.end() || it->second.index_count == 0) continue;
    gl_->bind_vertex_array(it->second.vertex_array);
    glDrawElements(GL_TRIANGLES, it->second.index_count, GL_UNSIGNED_INT, nullptr);
  }
}

// The array buffer needs no saving here: neither helper binds one, and binding a vertex array
// leaves it alone.
void GlStrokeBuffers::draw_now(std::span<const StrokeBufferHandle> buffers,
                               const ViewTransform& view, float display_width,
                               float display_height) const {
  if (!gl_) return;
  GLint program = 0, vertex_array = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
  set_uniforms(view, 0.0f, 0.0f, display_width, display_height);
  draw_buffers(buffers);
  gl_->use_program(static_cast<GLuint>(program));
  gl_->bind_vertex_array(static_cast<GLuint>(vertex_array));
}

// Called by the toolkit's renderer in the middle of its walk through the draw list, so the state
// changed here is restored before its next command.
void GlStrokeBuffers::run_batch(const ImDrawList*, const ImDrawCmd* command) {
  const auto& batch = *static_cast<const Batch*>(command->UserCallbackData);
  const GlStrokeBuffers& self = *batch.owner;
  const Gl& gl = *self.gl_;
  const ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr) return;

  // The command's clip rectangle, as the toolkit's renderer sets it for its own draws.
  const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  const int fb_height = static_cast<int>(data->DisplaySize.y * scale.y);
  const ImVec2 clip_min((command->ClipRect.x - off.x) * scale.x,
                        (command->ClipRect.y - off.y) * scale.y);
  const ImVec2 clip_max((command->ClipRect.z - off.x) * scale.x,
                        (command->ClipRect.w - off.y) * scale.y);
  // An empty clip shows nothing, and GL rejects a negative scissor size.
  if (clip_max.x <= clip_min.x || clip_max.y <= clip_min.y) return;

  GLint program = 0, vertex_array = 0, array_buffer = 0, scissor[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);

  // Scissor rows count from the bottom, the toolkit's from the top. With a 400 × 300 display at
  // scale 2, the clip (10,20)-(110,70) becomes pixels (20,40)-(220,140), and the scissor starts at
  // (20, 600 - 140 = 460) with size 200 × 100.
  glScissor(static_cast<int>(clip_min.x),
            static_cast<int>(static_cast<float>(fb_height) - clip_max.y),
            static_cast<int>(clip_max.x - clip_min.x), static_cast<int>(clip_max.y - clip_min.y));
  // The projection takes display points, not pixels, because doc_to_screen yields points; the
  // viewport brings in the framebuffer scale.
  self.set_uniforms(batch.view, data->DisplayPos.x, data->DisplayPos.y, data->DisplaySize.x,
                    data->DisplaySize.y);
  self.draw_buffers(batch.buffers);
  gl.use_program(static_cast<GLuint>(program));
  gl.bind_vertex_array(static_cast<GLuint>(vertex_array));
  gl.bind_buffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array_buffer));
  glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
}

}  // namespace morv
