// Whether FreeType reads a font face well enough to draw it: the one test a
// face passes before the text engine's registry or the interface atlas takes it.
#pragma once

#include <cstdint>
#include <span>

namespace morv {

// True when FreeType opens face `index` of the file's bytes (TrueType,
// OpenType with TrueType or CFF outlines, Type 1, collections), the face has
// scalable outlines and a Unicode character map, takes a pixel size, and
// loads its first mapped character as an outline. Bitmap-only faces, faces
// without a Unicode map and files FreeType cannot parse are refused: the
// interface atlas builder gives up on the whole atlas for any such face.
bool font_face_readable(std::span<const uint8_t> bytes, int32_t index);

}  // namespace morv
