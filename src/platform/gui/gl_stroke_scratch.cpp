/*
 * Keeps an offscreen picture of four samples a pixel, which can be filled from a plain texture and
 * averaged back into another framebuffer. make tests the driver and builds the two programs;
 * another yields a further scratch that shares them. bind grows the storage when needed and makes
 * the scratch the draw target, and has to come before fill_from. resolve_into reads the scratch as
 * a texture, so the destination must be bound as draw target first. Both copies run through
 * draw_quad, which restores the state it changes.
 */
#include "platform/gui/gl_stroke_scratch.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gui/gl_program.hpp"

namespace morv {
namespace {

constexpr GLenum kFramebufferFlipY = 0x8BBB;  // GL_FRAMEBUFFER_FLIP_Y_MESA

using SamplePositions = std::array<std::array<GLfloat, 2>, GlStrokeScratch::kSamples>;

// A quad over the whole viewport, as a strip of two triangles; each
// fragment reads the texel of its own pixel, so no filtering moves a value.
constexpr const char* kVertexShader = R"(#version 330 core
void main() {
  gl_Position = vec4((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0,
                     0.0, 1.0);
}
)";

// Every sample of a pixel gets the same texel: a fragment covering the
// pixel writes all its samples.
constexpr const char* kFillShader = R"(#version 330 core
uniform sampler2D Source;
layout (location = 0) out vec4 Out_Color;
void main() { Out_Color = texelFetch(Source, ivec2(gl_FragCoord.xy), 0); }
)";

// The mean the driver's own resolve takes: the sum of the samples over
// their count, in floating point, rounded once when written. FlipRows (the
// scratch's height) reads a scratch whose rows are kept top to bottom. The
// samples are summed unrolled: a software driver runs a loop of a count
// known only when drawing lane by lane.
static_assert(GlStrokeScratch::kSamples == 4, "the resolve sums four samples");
// With FlipRows 100, pixel row 0 reads texel row 99 and row 99 reads row 0; with 0 the rows stay
// as they are.
constexpr const char* kResolveShader = R"(#version 330 core
uniform sampler2DMS Source;
uniform int FlipRows;
layout (location = 0) out vec4 Out_Color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (FlipRows > 0) p.y = FlipRows - 1 - p.y;
  vec4 sum = texelFetch(Source, p, 0);
  sum += texelFetch(Source, p, 1);
  sum += texelFetch(Source, p, 2);
  sum += texelFetch(Source, p, 3);
  Out_Color = sum / 4.0;
}
)";

}  // namespace

// Held by shared_ptr, so the programs live until the last scratch using them is gone. A null
// framebuffer_parameter means that the driver does not offer the row order of a window.
struct GlStrokeScratch::Gl {
  void (*gen_framebuffers)(GLsizei, GLuint*) = nullptr;
  void (*delete_framebuffers)(GLsizei, const GLuint*) = nullptr;
  void (*bind_framebuffer)(GLenum, GLuint) = nullptr;
  void (*attach)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  GLenum (*status)(GLenum) = nullptr;
  void (*image_multisample)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean) = nullptr;
  void (*sample_position)(GLenum, GLuint, GLfloat*) = nullptr;
  void (*active_texture)(GLenum) = nullptr;
  void (*gen_vertex_arrays)(GLsizei, GLuint*) = nullptr;
  void (*delete_vertex_arrays)(GLsizei, const GLuint*) = nullptr;
  void (*bind_vertex_array)(GLuint) = nullptr;
  void (*delete_program)(GLuint) = nullptr;
  void (*use_program)(GLuint) = nullptr;
  GLint (*get_uniform_location)(GLuint, const char*) = nullptr;
  void (*uniform1i)(GLint, GLint) = nullptr;
  void (*blend_func_separate)(GLenum, GLenum, GLenum, GLenum) = nullptr;
  // Where the driver can keep a framebuffer's rows as it keeps a window's.
  void (*framebuffer_parameter)(GLenum, GLenum, GLint) = nullptr;

  GLuint fill = 0, resolve = 0;

  ~Gl() {
    // delete_program is still null when load_all stopped before reaching it; the programs were not
    // built then either.
    if (SDL_GL_GetCurrentContext() == nullptr || delete_program == nullptr) return;
    if (fill != 0) delete_program(fill);
    if (resolve != 0) delete_program(resolve);
  }

  // framebuffer_parameter is not in this list: a scratch works without it, so its absence must not
  // make the load fail.
  bool load_all() {
    return load_gl_function(gen_framebuffers, "glGenFramebuffers") &&
           load_gl_function(delete_framebuffers, "glDeleteFramebuffers") &&
           load_gl_function(bind_framebuffer, "glBindFramebuffer") &&
           load_gl_function(attach, "glFramebufferTexture2D") &&
           load_gl_function(status, "glCheckFramebufferStatus") &&
           load_gl_function(image_multisample, "glTexImage2DMultisample") &&
           load_gl_function(sample_position, "glGetMultisamplefv") &&
           load_gl_function(active_texture, "glActiveTexture") &&
           load_gl_function(gen_vertex_arrays, "glGenVertexArrays") &&
           load_gl_function(delete_vertex_arrays, "glDeleteVertexArrays") &&
           load_gl_function(bind_vertex_array, "glBindVertexArray") &&
           load_gl_function(delete_program, "glDeleteProgram") &&
           load_gl_function(use_program, "glUseProgram") &&
           load_gl_function(get_uniform_location, "glGetUniformLocation") &&
           load_gl_function(uniform1i, "glUniform1i") &&
           load_gl_function(blend_func_separate, "glBlendFuncSeparate");
  }

  GLuint build(const char* fragment_source) {
    return build_gl_program(kVertexShader, fragment_source);
  }

  // Looks for the extension by name, since having the entry point does not show that the driver
  // knows the flip parameter: the function is also part of later core GL. The names are read one
  // at a time because a core profile has no single extension string.
  void load_window_rows() {
    const GLubyte* (*string_at)(GLenum, GLuint) = nullptr;
    if (!load_gl_function(string_at, "glGetStringi")) return;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      const auto* name = reinterpret_cast<const char*>(string_at(GL_EXTENSIONS, GLuint(i)));
      if (name != nullptr && std::strcmp(name, "GL_MESA_framebuffer_flip_y") == 0) {
        load_gl_function(framebuffer_parameter, "glFramebufferParameteri");
        return;
      }
    }
  }

  // Where the bound draw framebuffer's samples lie within a pixel.
  SamplePositions positions() const {
    // The answer depends on the draw framebuffer bound at the time of the call; make relies on
    // this to ask first the window and then the scratch.
    SamplePositions p{};
    for (GLuint i = 0; i < kSamples; ++i) sample_position(GL_SAMPLE_POSITION, i, p[i].data());
    return p;
  }
};

// Expects the window's framebuffer to be bound, as the sample count and positions read first are
// taken to be the window's. Returns nullptr when an entry point, a program or the framebuffer
// fails.
std::unique_ptr<GlStrokeScratch> GlStrokeScratch::make() {
  if (SDL_GL_GetCurrentContext() == nullptr) return nullptr;
  GLint window_samples = 0;
  glGetIntegerv(GL_SAMPLES, &window_samples);
  auto gl = std::make_shared<Gl>();
  if (!gl->load_all()) return nullptr;
  gl->load_window_rows();
  // Only a window of as many samples has positions to match.
  const bool window_known = window_samples == kSamples;
  // Has to be read before bind below puts the scratch in the window's place.
  const SamplePositions window = window_known ? gl->positions() : SamplePositions{};

  std::unique_ptr<GlStrokeScratch> s(new GlStrokeScratch);
  s->samples_ = kSamples;
  gl->fill = gl->build(kFillShader);
  gl->resolve = gl->build(kResolveShader);
  gl->gen_framebuffers(1, &s->framebuffer_);
  glGenTextures(1, &s->texture_);
  gl->gen_vertex_arrays(1, &s->vertex_array_);
  // Handed over before the checks, so that on failure the scratch's destructor can delete the
  // names just made.
  s->gl_ = std::move(gl);
  // One pixel is enough to test for completeness and to give positions() a multisampled
  // framebuffer to ask.
  if (s->gl_->fill == 0 || s->gl_->resolve == 0 || !s->bind(1, 1)) return nullptr;

  if (s->gl_->framebuffer_parameter != nullptr) {
    // Positions are compared with the row order off and then on. For a window of four samples the
    // flip is kept only if it makes the scratch match where it did not before; if the plain
    // positions match already, it is switched off again.
    const SamplePositions plain = s->gl_->positions();
    s->keep_window_rows(true);
    const SamplePositions kept = s->gl_->positions();
    // A single-sampled window cannot say where its samples would lie: a
    // driver that can keep a framebuffer's rows as its windows' has them
    // lie as they do there, wherever that moves them.
    s->window_rows_ = window_known ? kept == window && plain != window : kept != plain;
    if (!s->window_rows_) s->keep_window_rows(false);
  }
  s->gl_->bind_framebuffer(GL_DRAW_FRAMEBUFFER, 0);
  return s;
}

// Skips the driver tests by copying their results. No storage is made yet: the first bind
// allocates it, attaches it and sets the row order. The context must be current.
std::unique_ptr<GlStrokeScratch> GlStrokeScratch::another() const {
  std::unique_ptr<GlStrokeScratch> s(new GlStrokeScratch);
  s->gl_ = gl_;
  s->samples_ = samples_;
  s->window_rows_ = window_rows_;
  gl_->gen_framebuffers(1, &s->framebuffer_);
  glGenTextures(1, &s->texture_);
  gl_->gen_vertex_arrays(1, &s->vertex_array_);
  // GL ignores the name 0 on deletion, so the destructor can run on a scratch that got only some
  // of its names.
  if (s->framebuffer_ == 0 || s->texture_ == 0 || s->vertex_array_ == 0) return nullptr;
  return s;
}

// Acts on whichever draw framebuffer is bound, so the scratch must be bound first. Callers also
// make sure that framebuffer_parameter is there; window_rows_ is set only in that case.
void GlStrokeScratch::keep_window_rows(bool on) const {
  gl_->framebuffer_parameter(GL_DRAW_FRAMEBUFFER, kFramebufferFlipY, on ? 1 : 0);
}

// Deletes the scratch's own three objects; the programs belong to the shared Gl.
GlStrokeScratch::~GlStrokeScratch() {
  if (!gl_ || SDL_GL_GetCurrentContext() == nullptr) return;
  gl_->delete_vertex_arrays(1, &vertex_array_);
  glDeleteTextures(1, &texture_);
  gl_->delete_framebuffers(1, &framebuffer_);
}

// The storage grows and does not shrink: after 800 × 600, a request for 500 × 900 makes 800 × 900,
// and 300 × 300 then reuses that. Growing loses the contents. When false comes from the
// allocation, the draw framebuffer is unchanged; when it comes from the completeness test, the
// scratch stays bound.
bool GlStrokeScratch::bind(uint32_t width, uint32_t height) {
  if (width > width_ || height > height_) {
    const uint32_t w = std::max(width, width_), h = std::max(height, height_);
    // Old errors are cleared so that the test after the allocation sees only its own.
    clear_gl_errors();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &previous);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture_);
    // GL_TRUE asks for sample positions that do not depend on the size, so what make measured on
    // one pixel holds for larger storage.
    gl_->image_multisample(GL_TEXTURE_2D_MULTISAMPLE, samples_, GL_RGBA8, static_cast<GLsizei>(w),
                           static_cast<GLsizei>(h), GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(previous));
    // width_ and height_ keep their old values here, so the next call of this size tries to
    // allocate again.
    if (glGetError() != GL_NO_ERROR) return false;
    width_ = w;
    height_ = h;
    gl_->bind_framebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    gl_->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, texture_, 0);
    // The row order is a property of each framebuffer, and one from another() has not been given
    // it yet.
    if (window_rows_) keep_window_rows(true);
  } else {
    gl_->bind_framebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  }
  return gl_->status(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Writes to the draw framebuffer bound by the caller, within the caller's scissor. Pixel (x, y)
// reads texel (x, y), or the mirrored row when flipped, so the viewport decides how much is
// covered and scales nothing.
void GlStrokeScratch::draw_quad(unsigned program, unsigned target, unsigned texture,
                                uint32_t height, uint32_t flip_rows, bool over) {
  const GLenum binding =
      target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_2D_MULTISAMPLE;
  GLint previous_program = 0, vertex_array = 0, unit = 0, bound = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous_program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const GLboolean blend = glIsEnabled(GL_BLEND);
  GLint blend_src = GL_ONE, blend_dst = GL_ZERO, blend_src_alpha = GL_ONE,
        blend_dst_alpha = GL_ZERO;
  glGetIntegerv(GL_BLEND_SRC_RGB, &blend_src);
  glGetIntegerv(GL_BLEND_DST_RGB, &blend_dst);
  glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_src_alpha);
  glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_dst_alpha);
  // The programs' samplers read unit 0.
  gl_->active_texture(GL_TEXTURE0);
  // Texture bindings belong to a unit, so the old one is read after the switch to unit 0, and is
  // put back below before the caller's unit returns.
  glGetIntegerv(binding, &bound);
  glBindTexture(target, texture);
  if (over) {
    glEnable(GL_BLEND);
    // Source-over for premultiplied colours: (0.5, 0, 0, 0.5) over opaque white gives (1, 0.5,
    // 0.5, 1). This call sets the colour and alpha factors alike, so all four were saved.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(std::max(height_, height)));
  gl_->use_program(program);
  if (program == gl_->resolve) {
    gl_->uniform1i(gl_->get_uniform_location(program, "FlipRows"), static_cast<GLint>(flip_rows));
  }
  // The vertex array holds no attributes, but a core profile needs one bound to draw. Vertex
  // numbers 0 to 3 give the corners (-1,-1), (1,-1), (-1,1) and (1,1).
  gl_->bind_vertex_array(vertex_array_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gl_->bind_vertex_array(static_cast<GLuint>(vertex_array));
  gl_->use_program(static_cast<GLuint>(previous_program));
  glBindTexture(target, static_cast<GLuint>(bound));
  gl_->active_texture(static_cast<GLenum>(unit));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (blend == GL_TRUE) {
    glEnable(GL_BLEND);
  } else {
    glDisable(GL_BLEND);
  }
  gl_->blend_func_separate(static_cast<GLenum>(blend_src), static_cast<GLenum>(blend_dst),
                           static_cast<GLenum>(blend_src_alpha),
                           static_cast<GLenum>(blend_dst_alpha));
}

// No flip is asked for: the writes pass through the framebuffer, where the driver applies its row
// order itself.
void GlStrokeScratch::fill_from(unsigned texture, uint32_t height) {
  draw_quad(gl_->fill, GL_TEXTURE_2D, texture, height, 0);
}

void GlStrokeScratch::resolve_into(uint32_t height, bool over) {
  // Reading the texture directly bypasses the framebuffer's row order, so the shader turns the
  // rows. The flip uses the full storage height, not the height asked for: with 900 rows stored,
  // target row 0 reads texel row 899.
  draw_quad(gl_->resolve, GL_TEXTURE_2D_MULTISAMPLE, texture_, height, window_rows_ ? height_ : 0,
            over);
}

}  // namespace morv
