// What the still and the animated GIF writers share on giflib: its error
// codes as our messages, and writing the file's bytes into memory.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/i18n.hpp"
#include "base/result.hpp"

namespace morv::gif_detail {

inline Error gif_error(int code) {
  const char* text = GifErrorString(code);
  return Error{text ? text : std::string(tr("erreur GIF", "GIF error"))};
}

// giflib's output function: appends to the std::vector<uint8_t> given to
// EGifOpen as user data.
inline int write_to_vector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace morv::gif_detail
