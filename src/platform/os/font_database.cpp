/*
 * Loads whole font files into shared read-only buffers, after checks on file type and size, and
 * compares family names. The default read_face goes by the face's path alone: its index is not
 * used, so two faces of one collection each load the complete file.
 */
#include "platform/os/font_database.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/i18n.hpp"
#include "base/labelled.hpp"

namespace morv {
namespace {

constexpr std::uintmax_t kMaxFontFileBytes = 256u << 20;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Sizes are compared first, so std::equal cannot run past the end of b. Bytes outside A-Z must
// match exactly: "ARIAL" equals "Arial", but an accented capital differs from its small letter.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

Error file_error(std::string_view fr, std::string_view en, const std::string& path) {
  return Error{labelled(tr(fr, en), path)};
}

}  // namespace

Result<FontBytes> FontDatabase::read_face(const FontFace& face) const {
  return read_font_file(face.path);
}

bool face_has_family(const FontFace& face, std::string_view family) {
  return std::any_of(face.families.begin(), face.families.end(),
                     [&](const std::string& f) { return equal_ignoring_ascii_case(f, family); });
}

Result<FontBytes> read_font_file(const std::string& path) {
  std::error_code ec;
  // Links are followed. A failed status query also gives false, so it is reported as not found.
  if (!std::filesystem::is_regular_file(path, ec)) {
    return file_error("fichier de police introuvable", "font file not found", path);
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return file_error("fichier de police illisible", "unreadable font file", path);
  if (size > kMaxFontFileBytes) {
    return file_error("fichier de police trop grand", "font file too large", path);
  }
  std::ifstream in(path, std::ios::binary);
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
  // A failed open is caught here too, as is a file that shrank after its size was taken.
  if (!in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size)) ||
      in.gcount() != static_cast<std::streamsize>(size)) {
    return file_error("fichier de police illisible", "unreadable font file", path);
  }
  return FontBytes(std::move(bytes));
}

}  // namespace morv
