// The interface font atlas takes only faces FreeType has read, and is built by
// the toolkit's FreeType builder, so that every face FreeType reads (TrueType,
// OpenType with CFF outlines, Type 1, collections) draws in the interface.
#pragma once

#include <cstdint>
#include <span>

#include "imgui.h"

namespace morv {

// Makes FreeType build the atlas from now on (the toolkit's default builder
// reads TrueType outlines only and aborts on anything else).
void use_freetype_builder(ImFontAtlas& atlas);

// Adds face `index` of `bytes` (the atlas keeps its own copy) as a font of
// `size` pixels named `name` for `ranges`; null, adding nothing, when the face
// fails font_face_readable. Neither builds the atlas.
ImFont* add_readable_face(ImFontAtlas& atlas, std::span<const uint8_t> bytes, int32_t index,
                          float size, const char* name, const ImWchar* ranges);

// Builds the atlas. Should the build fail, the fonts and configurations added
// since the atlas held `fonts_before` and `configs_before` of them are taken
// out and the atlas is built without them, so that it is always usable.
// Returns whether the build kept them.
bool build_or_drop_new_fonts(ImFontAtlas& atlas, int fonts_before, int configs_before);

}  // namespace morv
