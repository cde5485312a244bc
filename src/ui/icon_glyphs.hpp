// Glyphs of the embedded regular icon font (merged into the interface face)
// by the role they play in the panels, as UTF-8 texts of one character.
// Only the glyphs the interface draws are drawn into the font atlas at start
// (the icon font holds about 1,500, three times over), so an icon the
// interface shows is named here, in icon_text's table or in the tool table.
#pragma once

#include <array>

namespace morv::icon_glyph {

// The layers panel's rows.
inline constexpr const char* kDragHandle = "\uEAE2";      // six dots
inline constexpr const char* kVisible = "\uE220";         // eye
inline constexpr const char* kHidden = "\uE224";          // eye struck through
inline constexpr const char* kLocked = "\uE2FA";          // closed padlock
inline constexpr const char* kUnlocked = "\uE306";        // open padlock
inline constexpr const char* kPositionLocked = "\uE0A4";  // arrows out
inline constexpr const char* kAlphaLocked = "\uE8C4";     // checkerboard
// The layers panel's commands.
inline constexpr const char* kAddLayer = "\uE3D4";  // plus
inline constexpr const char* kDuplicateLayer = "\uE1CA";
inline constexpr const char* kDeleteLayer = "\uE4A6";  // bin
inline constexpr const char* kFilter = "\uE30C";
inline constexpr const char* kGroupToggle = "\uE24A";
// The quick controls.
inline constexpr const char* kUndo = "\uE08A";
inline constexpr const char* kRedo = "\uE08C";
// The footer.
inline constexpr const char* kFit = "\uE626";
inline constexpr const char* kHint = "\uE2CE";
// The tool strip.
inline constexpr const char* kPixelBadge = "\uE296";
inline constexpr const char* kOpenGroup = "\uE136";
inline constexpr const char* kCollapsedGroup = "\uE13A";

inline constexpr std::array kAll{kDragHandle,     kVisible,        kHidden,        kLocked,
                                 kUnlocked,       kPositionLocked, kAlphaLocked,   kAddLayer,
                                 kDuplicateLayer, kDeleteLayer,    kFilter,        kGroupToggle,
                                 kUndo,           kRedo,           kFit,           kHint,
                                 kPixelBadge,     kOpenGroup,      kCollapsedGroup};

}  // namespace morv::icon_glyph
