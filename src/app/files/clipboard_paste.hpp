// Pasting a picture copied in another program: read from the desktop's
// clipboard and placed on the active layer as an image element.
//
// The clipboard speaks MIME types. A PNG is the type image/png; a
// device-independent bitmap is a BMP file under image/bmp, image/x-bmp or
// image/x-MS-bmp (the first offered wins), read with its 14-byte file header
// dropped. Other picture types (JPEG, TIFF…) are not taken. The type list is
// read first: with image/png offered only the PNG is tried, so a damaged PNG
// means no picture even beside a good bitmap. The desktop holds no clipboard
// lock to wait for; instead every tool run has a time limit and a byte cap,
// and a failing tool, a time-out or the cap mean no picture. A tool that
// cannot be run at all is told apart: an empty clipboard would hide it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "jobs/work_progress.hpp"

namespace morv {

class App;
class SystemClipboard;

// What the clipboard gave: a picture, a picture too large (the size guard's
// or the memory budget's text, or "mémoire insuffisante" / "out of memory"),
// nothing usable, or no clipboard tool to ask.
struct ClipboardPicture {
  enum class Outcome : uint8_t { Picture, TooLarge, NoImage, NoTool };
  Outcome outcome = Outcome::NoImage;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // exactly width × height × 4 for a picture
  std::string message;        // TooLarge: why
};

// The size of a PNG as its header states it, before any decoding; none when
// the bytes do not begin with a PNG signature and header.
std::optional<std::pair<uint32_t, uint32_t>> png_header_size(std::span<const uint8_t> bytes);

// Reads the clipboard as described above. Sizes are judged from the headers
// before any pixel memory is taken. A cancel seen in `progress` gives no
// picture.
ClipboardPicture read_clipboard_picture(SystemClipboard& clipboard, ProgressSpan progress = {});

// Reads and decodes the clipboard as a background job ("Coller une image" /
// "Paste image": progress, Cancel; refused while another job holds the
// document), then places the clipboard's picture on the active layer (one undoable edit, the
// picture selected alone, the Select tool) with "Image collée depuis le
// presse-papiers." / "Image pasted from clipboard."; without one "Aucune image
// dans le presse-papiers." / "No image in the clipboard." (error flag
// cleared); too large "Image du presse-papiers refusée : …" / "Clipboard
// image rejected : …" with the error flag; no tool to read the clipboard with
// "Collage d'image impossible : installe xclip (X11) ou wl-clipboard
// (Wayland)." / "Can't paste images: install xclip (X11) or wl-clipboard
// (Wayland)." with the error flag. The clipboard layer's and the
// decoders' own texts are never shown. A cancelled paste changes nothing.
void paste_clipboard_image(App& app);

}  // namespace morv
