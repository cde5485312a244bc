#include "ui/icon_fonts.hpp"

// The font files are fetched into the build tree by the setup script and
// assembled into read-only data here; MORV_ICON_FONT_DIR comes from CMake.
#define MORV_STR2(x) #x
#define MORV_STR(x) MORV_STR2(x)

__asm__(".section .rodata\n"
        ".balign 16\n"
        "morv_icon_regular_begin:\n"
        ".incbin \"" MORV_STR(MORV_ICON_FONT_DIR) "/Phosphor.ttf\"\n"
        "morv_icon_regular_end:\n"
        ".balign 16\n"
        "morv_icon_fill_begin:\n"
        ".incbin \"" MORV_STR(MORV_ICON_FONT_DIR) "/Phosphor-Fill.ttf\"\n"
        "morv_icon_fill_end:\n"
        ".previous\n");

extern "C" {
extern const unsigned char morv_icon_regular_begin[] __asm__("morv_icon_regular_begin");
extern const unsigned char morv_icon_regular_end[] __asm__("morv_icon_regular_end");
extern const unsigned char morv_icon_fill_begin[] __asm__("morv_icon_fill_begin");
extern const unsigned char morv_icon_fill_end[] __asm__("morv_icon_fill_end");
}

namespace morv {

std::span<const unsigned char> icon_font_regular() {
  return {morv_icon_regular_begin, morv_icon_regular_end};
}

std::span<const unsigned char> icon_font_fill() {
  return {morv_icon_fill_begin, morv_icon_fill_end};
}

}  // namespace morv
