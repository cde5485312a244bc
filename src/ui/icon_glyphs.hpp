// Glyphs of the embedded regular icon font (merged into the interface face)
// by the role they play in the panels, as UTF-8 texts of one character.
#pragma once

namespace morv::icon_glyph {

inline constexpr const char* kDragHandle = "\uEAE2";      // six dots
inline constexpr const char* kVisible = "\uE220";         // eye
inline constexpr const char* kHidden = "\uE224";          // eye struck through
inline constexpr const char* kLocked = "\uE2FA";          // closed padlock
inline constexpr const char* kUnlocked = "\uE306";        // open padlock
inline constexpr const char* kPositionLocked = "\uE0A4";  // arrows out
inline constexpr const char* kAlphaLocked = "\uE8C4";     // checkerboard

}  // namespace morv::icon_glyph
