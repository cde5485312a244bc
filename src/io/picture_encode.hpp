// Picture exports: the five output formats with their names and extensions,
// the failure of an export step, and encode_image, the one routine that turns
// a flattened picture into the bytes of a picture file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "prefs/export_profile.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// The same in both languages.
std::string_view export_format_display_name(ExportFormat format);
// Without the dot; ends default file names and is the save filter's only one.
std::string_view export_format_extension(ExportFormat format);

// The failure of one export step: a text shown as it is, and whether it is a
// dialog closed without a choice (reported as a cancellation, not an error).
struct ExportError {
  std::string message;
  bool cancelled = false;

  const std::string& display_text() const { return message; }
};

// "buffer invalide": the pixel buffer does not match the size (this text in
// both languages).
ExportError invalid_buffer_error();
// "zone d'export vide" / "empty export area": a picture with a zero side.
ExportError empty_export_area_error();
// "annulé" / "cancelled", with the cancellation mark.
ExportError export_cancelled_error();

template <class T>
class [[nodiscard]] ExportResult {
 public:
  ExportResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  ExportResult(ExportError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const ExportError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, ExportError> state_;
};

// Encodes width × height straight RGBA8 pixels (rows top to bottom). The
// buffer must hold at least width × height × 4 bytes (computed without
// overflow); only that many are read, so a longer buffer encodes its first
// part. An empty buffer with a zero side goes to the codec, whose own result
// comes back. `quality` (0 counts as 1, above 100 as 100) serves JPEG and the
// PDF only:
// - Png: 8-bit RGBA, fast compression, adaptive filters, no metadata;
// - Jpg: R, G, B as they are (alpha dropped, nothing composited);
// - Webp: lossless, the colour under alpha 0 kept;
// - Gif: one picture, opaque, no extension block, colours exact up to 256;
// - Pdf: the JPEG above on a one-page PDF (build_picture_pdf).
// A codec's failure carries the codec's text. Reports the codec's progress
// (GIF's once it ends).
ExportResult<std::vector<uint8_t>> encode_image(uint32_t width, uint32_t height,
                                                std::span<const uint8_t> rgba, ExportFormat format,
                                                uint8_t quality, ProgressSpan progress = {});

}  // namespace morv
