// What the GL pieces of this folder share: entry points looked up by name,
// a program built from its two shader sources, the sampling of a picture
// texture, and the error queue emptied before a step whose own errors are
// read.
#pragma once

#include <SDL.h>

namespace morv {

template <typename F>
bool load_gl_function(F& f, const char* name) {
  f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
  return f != nullptr;
}

// The linked program on the current context, or 0 when a shader does not
// compile, the program does not link or the context lacks shaders.
unsigned build_gl_program(const char* vertex_source, const char* fragment_source);

// The bound 2D texture sampled as every picture texture is: linear, through
// its mipmaps when it has them, its edges clamped. Wherever its storage is
// made (on this context or one sharing it), it samples the same.
void set_picture_sampling(bool mipmaps);

// Drops the errors earlier calls left, so that the next glGetError speaks
// of what follows.
void clear_gl_errors();

}  // namespace morv
