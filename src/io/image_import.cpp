/*
 * Maps a path's extension to a decoder format through a fixed table, then passes that format and
 * the opened file to decode_picture_pixels. The file is opened before its name is judged, so a
 * path that fails on both counts reports the open failure. No state is kept between calls.
 */
#include "io/image_import.hpp"

#include "io/codecs/byte_source.hpp"

namespace morv {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only `a`, so `b` must already be in lower case, as the table's extensions are.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<ImageFileFormat> image_format_for_path(std::string_view path) {
  // Cutting at the last slash first keeps a folder's dot from counting: "a.png/photo" leaves
  // "photo", which has no extension.
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // ".png" and "photo." both stop here, while "a.b.gif" goes on with "gif".
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  struct Entry {
    std::string_view ext;
    ImageFileFormat format;
  };
  static constexpr Entry kTable[] = {
      {"png", ImageFileFormat::Png},   {"apng", ImageFileFormat::Png},
      {"jpg", ImageFileFormat::Jpeg},  {"jpeg", ImageFileFormat::Jpeg},
      {"jfif", ImageFileFormat::Jpeg}, {"gif", ImageFileFormat::Gif},
      {"webp", ImageFileFormat::Webp}, {"tif", ImageFileFormat::Tiff},
      {"tiff", ImageFileFormat::Tiff}, {"bmp", ImageFileFormat::Bmp},
  };
  for (const Entry& e : kTable) {
    if (equals_ignoring_case(ext, e.ext)) return e.format;
  }
  return std::nullopt;
}

Result<SharedPixels> load_image_file(const std::string& path, ProgressSpan progress,
                                     BesideBytes beside) {
  auto source = FileSource::open(path);
  if (!source) return unreadable_image(source.error());
  const auto format = image_format_for_path(path);
  if (!format) return unsupported_image_format();
  return decode_picture_pixels(*format, *source, progress, beside);
}

}  // namespace morv
