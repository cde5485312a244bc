/*
 * Fetches a picture from the desktop clipboard in a background job, decodes it to RGBA and adds it
 * to the document as an image element. The job asks for the offered types, reads one PNG or BMP
 * and folds the result, refusals included, into a ClipboardPicture. A second step then turns that
 * value into a status text or a new element. App is used only before the job starts and in that
 * second step; the reading itself works on the clipboard handle and the progress alone.
 */
#include "app/files/clipboard_paste.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/jobs/long_job.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/codecs/byte_source.hpp"
#include "io/codecs/dib_codec.hpp"
#include "io/codecs/image_decoder.hpp"
#include "io/memory_budget.hpp"
#include "model/image_size.hpp"
#include "platform/os/system_clipboard.hpp"

namespace morv {
namespace {

constexpr const char* kPngType = "image/png";
// Tried in this order, whatever order the clipboard lists its types in.
constexpr std::array<const char*, 3> kBmpTypes = {"image/bmp", "image/x-bmp", "image/x-MS-bmp"};

ClipboardPicture no_image() { return ClipboardPicture{}; }

// Also carries the memory budget's refusal and a failed allocation, so the message must say which
// it was.
ClipboardPicture too_large(std::string message) {
  ClipboardPicture p;
  p.outcome = ClipboardPicture::Outcome::TooLarge;
  p.message = std::move(message);
  return p;
}

// The header's size passes both guards before the decoder runs. At 4000 × 3000 one RGBA buffer is
// 48,000,000 bytes, so the budget is asked for 96,000,000.
ClipboardPicture from_png(std::span<const uint8_t> bytes) {
  const auto size = png_header_size(bytes);
  if (!size) return no_image();
  if (Status ok = check_image_size(size->first, size->second); !ok) return too_large(ok.error());
  // The decoded picture and the copy handed to the document.
  if (Status fits = MemoryBudget::process().ask(budget_mul(rgba_bytes(size->first, size->second), 2),
                                                picture_memory_text());
      !fits) {
    return too_large(fits.error());
  }
  MemorySource source(bytes);
  auto pixels = decode_picture_pixels(ImageFileFormat::Png, source);
  if (!pixels) return no_image();
  ClipboardPicture p;
  p.outcome = ClipboardPicture::Outcome::Picture;
  p.width = (*pixels)->width;
  p.height = (*pixels)->height;
  // Copied, not moved: both buffers exist until this returns, which is what the doubled budget
  // request covers.
  p.rgba = (*pixels)->bytes;
  return p;
}

ClipboardPicture from_bmp(std::span<const uint8_t> bytes) {
  DibReading r = read_clipboard_bmp_file(bytes);
  switch (r.outcome) {
    case DibReading::Outcome::Decoded: {
      ClipboardPicture p;
      p.outcome = ClipboardPicture::Outcome::Picture;
      p.width = r.width;
      p.height = r.height;
      p.rgba = std::move(r.rgba);
      return p;
    }
    case DibReading::Outcome::TooLarge:
      return too_large(std::move(r.message));
    case DibReading::Outcome::Refused:
      break;
  }
  return no_image();
}

ClipboardPicture read_offered_picture(SystemClipboard& clipboard, ProgressSpan progress) {
  // The tools' waits dominate; the shares only show that something moves.
  auto types = clipboard.offered_types();
  // Tested before the type list, so that a cancel during the wait is not taken for a missing tool.
  if (!progress.part(0.0, 0.1).report(1, 1)) return no_image();
  if (!types) {
    if (!clipboard.tool_missing()) return no_image();
    ClipboardPicture p;
    p.outcome = ClipboardPicture::Outcome::NoTool;
    return p;
  }
  auto offered = [&](const char* t) {
    return std::find(types->begin(), types->end(), t) != types->end();
  };
  if (offered(kPngType)) {
    auto bytes = clipboard.read(kPngType, kMaxDecodedBytes);
    if (!progress.part(0.1, 0.5).report(1, 1)) return no_image();
    return bytes ? from_png(*bytes) : no_image();
  }
  for (const char* type : kBmpTypes) {
    if (!offered(type)) continue;
    auto bytes = clipboard.read(type, kMaxDecodedBytes);
    if (!progress.part(0.1, 0.5).report(1, 1)) return no_image();
    // Returns even when the read or the decoding failed: the remaining BMP types are not tried.
    return bytes ? from_bmp(*bytes) : no_image();
  }
  return no_image();
}

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> png_header_size(std::span<const uint8_t> bytes) {
  // Signature (8), IHDR length (4) and name (4), then width and height.
  static constexpr uint8_t kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // 24 bytes reach just past the height: 16 of fixed start, then two 4-byte numbers.
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kStart, sizeof kStart) != 0) {
    return std::nullopt;
  }
  // Big-endian: 00 00 07 80 gives 7 × 256 + 128 = 1920. Each byte is widened first, since shifting
  // a promoted int left by 24 could run into its sign bit.
  auto be32 = [&](size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
  };
  return std::pair{be32(16), be32(20)};
}

ClipboardPicture read_clipboard_picture(SystemClipboard& clipboard, ProgressSpan progress) {
  try {
    return read_offered_picture(clipboard, progress);
  } catch (const std::bad_alloc&) {
    return too_large(std::string(tr("mémoire insuffisante", "out of memory")));
  }
}

namespace {

std::string clipboard_out_of_memory() {
  return labelled(tr("Image du presse-papiers refusée", "Clipboard image rejected"),
                  out_of_memory_text());
}

// Picture is the one outcome that leaves the switch and changes the document; the others end in a
// status text.
void place_clipboard_picture(App& app, ClipboardPicture picture) {
  switch (picture.outcome) {
    case ClipboardPicture::Outcome::NoImage:
      app.set_status(tr("Aucune image dans le presse-papiers.", "No image in the clipboard."));
      return;
    case ClipboardPicture::Outcome::NoTool:
      app.set_error(tr("Collage d'image impossible : installe xclip (X11) ou wl-clipboard (Wayland).",
                       "Can't paste images: install xclip (X11) or wl-clipboard (Wayland)."));
      return;
    case ClipboardPicture::Outcome::TooLarge:
      app.set_error(
          labelled(tr("Image du presse-papiers refusée", "Clipboard image rejected"), picture.message));
      return;
    case ClipboardPicture::Outcome::Picture:
      break;
  }
  // The layer was free when the paste began; the lock may have come since.
  if (refuse_command(app, CommandId::Paste)) return;
  add_image_element(app, picture.width, picture.height, std::move(picture.rgba));
  app.set_status(tr("Image collée depuis le presse-papiers.", "Image pasted from clipboard."));
}

}  // namespace

void paste_clipboard_image(App& app) {
  if (refuse_command(app, CommandId::Paste)) return;
  if (!app.system_clipboard) return place_clipboard_picture(app, no_image());
  // The clipboard's owner answers when it likes (up to the tools' time
  // limits) and a big picture takes a while to decode: neither may hold the
  // window.
  start_long_job(app, {std::string(tr("Coller une image", "Paste image")), clipboard_out_of_memory(),
                       [clipboard = app.system_clipboard](ProgressSpan progress) -> JobApply {
                         // Shared so that copies of the returned function don't copy the pixels.
                         // That function moves the picture out, so it can be run only once.
                         auto picture = std::make_shared<ClipboardPicture>(
                             read_clipboard_picture(*clipboard, progress));
                         // A cancelled read comes back as NoImage; stopping here keeps it from
                         // being announced as an empty clipboard.
                         if (!progress.report(1, 1)) return nullptr;
                         return [picture](App& app) {
                           place_clipboard_picture(app, std::move(*picture));
                         };
                       }});
}

}  // namespace morv
