/*
 * Builds shader programs through entry points fetched at run time, and holds two small helpers
 * that act on the current context's state. build_gl_program looks the functions up afresh on each
 * call, compiles both sources, links them and frees what it made when a step fails. No compile or
 * link log is read, so a caller learns only that it got 0.
 */
#include "platform/gui/gl_program.hpp"

#include <SDL_opengl.h>

namespace morv {
namespace {

struct ShaderFns {
  GLuint (*create_shader)(GLenum) = nullptr;
  void (*shader_source)(GLuint, GLsizei, const char* const*, const GLint*) = nullptr;
  void (*compile_shader)(GLuint) = nullptr;
  void (*get_shader_iv)(GLuint, GLenum, GLint*) = nullptr;
  void (*delete_shader)(GLuint) = nullptr;
  GLuint (*create_program)() = nullptr;
  void (*attach_shader)(GLuint, GLuint) = nullptr;
  void (*link_program)(GLuint) = nullptr;
  void (*get_program_iv)(GLuint, GLenum, GLint*) = nullptr;
  void (*delete_program)(GLuint) = nullptr;

  // Stops at the first name not found and leaves the later pointers null, so the others may be
  // called only after this returned true.
  bool load() {
    return load_gl_function(create_shader, "glCreateShader") &&
           load_gl_function(shader_source, "glShaderSource") &&
           load_gl_function(compile_shader, "glCompileShader") &&
           load_gl_function(get_shader_iv, "glGetShaderiv") &&
           load_gl_function(delete_shader, "glDeleteShader") &&
           load_gl_function(create_program, "glCreateProgram") &&
           load_gl_function(attach_shader, "glAttachShader") &&
           load_gl_function(link_program, "glLinkProgram") &&
           load_gl_function(get_program_iv, "glGetProgramiv") &&
           load_gl_function(delete_program, "glDeleteProgram");
  }

  GLuint compile(GLenum kind, const char* source) const {
    const GLuint shader = create_shader(kind);
    // With null for the lengths, GL reads the source up to its terminating zero.
    shader_source(shader, 1, &source, nullptr);
    compile_shader(shader);
    GLint ok = 0;
    get_shader_iv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    delete_shader(shader);
    return 0;
  }
};

}  // namespace

unsigned build_gl_program(const char* vertex_source, const char* fragment_source) {
  ShaderFns gl;
  if (!gl.load()) return 0;
  const GLuint vs = gl.compile(GL_VERTEX_SHADER, vertex_source);
  const GLuint fs = gl.compile(GL_FRAGMENT_SHADER, fragment_source);
  GLuint program = 0;
  if (vs != 0 && fs != 0) {
    program = gl.create_program();
    gl.attach_shader(program, vs);
    gl.attach_shader(program, fs);
    gl.link_program(program);
    GLint ok = 0;
    gl.get_program_iv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
      gl.delete_program(program);
      program = 0;
    }
  }
  // A shader still attached to a program is only marked here and goes when the program does, so a
  // linked program keeps working.
  if (vs != 0) gl.delete_shader(vs);
  if (fs != 0) gl.delete_shader(fs);
  return program;
}

void set_picture_sampling(bool mipmaps) {
  // The mipmap filter needs the texture's full set of levels: without them it is incomplete and
  // does not sample its picture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void clear_gl_errors() {
  // Bounded because glGetError can go on reporting an error when no context is current, and an
  // open loop would then never end.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace morv
