/*
 * Turns the arguments into a CliCommand and carries out the icon dump. The parser only fills in
 * the command; running it is left to the caller. For a dump, the extension picks the codec, the
 * icon is drawn and encoded in memory, and the file is written last, so a failed encoding never
 * touches the target path. The size travels as 64 bits and is bounded in write_icon_file, not in
 * the parser.
 */
#include "app/cli.hpp"

#include <charconv>
#include <ostream>

#include "platform/os/icon.hpp"
#include "io/codecs/bmp_codec.hpp"
#include "io/codecs/gif_codec.hpp"
#include "io/codecs/jpeg_codec.hpp"
#include "io/codecs/png_codec.hpp"
#include "io/codecs/tiff_codec.hpp"
#include "io/codecs/webp_codec.hpp"
#include "platform/os/file_io.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// encode_icon switches over these values, so a new one needs a case there and an extension in
// icon_format_of.
enum class IconFormat { Png, Jpeg, Gif, Webp, Tiff, Bmp };

// Looks only at the part after the last '/', so a dot in a folder name does not count:
// "out.d/icon" has no extension.
std::optional<IconFormat> icon_format_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // A leading dot alone names a hidden file and a final dot names nothing, so ".png" and "icon."
  // are both refused.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  const std::string ext = to_lower_ascii(name.substr(dot + 1));
  if (ext == "png" || ext == "apng") return IconFormat::Png;
  if (ext == "jpg" || ext == "jpeg" || ext == "jfif") return IconFormat::Jpeg;
  if (ext == "gif") return IconFormat::Gif;
  if (ext == "webp") return IconFormat::Webp;
  if (ext == "tif" || ext == "tiff") return IconFormat::Tiff;
  if (ext == "bmp") return IconFormat::Bmp;
  return std::nullopt;
}

Result<std::vector<uint8_t>> encode_icon(IconFormat format, const IconPicture& icon) {
  const RgbaView view{icon.rgba.data(), icon.size, icon.size};
  switch (format) {
    case IconFormat::Png:
      // A size of 0 passes both parse_icon_size and the upper bound in write_icon_file.
      if (icon.size == 0) return Error{"image vide"};
      return encode_png_rgba(icon.size, icon.size, icon.rgba);
    case IconFormat::Jpeg:
      return encode_jpeg(view, 75);
    case IconFormat::Gif:
      // The icon's corners are transparent: keep them so.
      return encode_gif(view, GifWriteOptions{.transparent_index = true});
    case IconFormat::Webp:
      return encode_webp_lossless(view);
    case IconFormat::Tiff:
      return encode_tiff(view);
    case IconFormat::Bmp:
      return encode_bmp(view);
  }
  return Error{"format inconnu"};
}

}  // namespace

CliCommand parse_command_line(const std::vector<std::string>& args) {
  CliCommand command;
  // args[0] is the program's name, so a dump with a size has four entries; further ones are
  // ignored.
  if (args.size() >= 3 && args[1] == "--dump-icon") {
    command.mode = CliMode::DumpIcon;
    command.icon_path = args[2];
    command.icon_size =
        parse_icon_size(args.size() >= 4 ? std::optional<std::string>(args[3]) : std::nullopt);
  } else if (args.size() >= 2 && args[1] == "--sandbox-selftest") {
    command.mode = CliMode::SelfTest;
  }
  return command;
}

uint64_t parse_icon_size(const std::optional<std::string>& text) {
  constexpr uint64_t kDefault = 1024;
  if (!text) return kDefault;
  std::string_view digits = *text;
  // std::from_chars does not accept a plus sign. Only one is removed, so "++5" fails the digit
  // check and gives 1024.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return kDefault;
  for (char c : digits) {
    if (c < '0' || c > '9') return kDefault;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Catches values beyond 64 bits: 18446744073709551616 passes the digit check but overflows and
  // gives 1024.
  if (ec != std::errc() || end != digits.data() + digits.size()) return kDefault;
  return value;
}

int write_icon_file(const std::string& path, uint64_t size, std::ostream& out, std::ostream& err) {
  constexpr int kFailure = 101;
  // Sizes are bounded before drawing: N × N × 4 must neither overflow nor ask
  // for gigabytes.
  if (size > kMaxIconSize) {
    err << "écriture PNG: taille trop grande (" << size << " > " << kMaxIconSize << ")\n";
    return kFailure;
  }
  const auto format = icon_format_of(path);
  if (!format) {
    err << "écriture PNG: extension inconnue ou absente (png, jpg, gif, webp, tif, bmp)\n";
    return kFailure;
  }
  // The bound above makes this narrowing lossless; at 16384 the pixels take 16384 × 16384 × 4 =
  // 1,073,741,824 bytes.
  const IconPicture icon = app_icon(static_cast<uint32_t>(size));
  auto bytes = encode_icon(*format, icon);
  if (!bytes) {
    err << "écriture PNG: " << bytes.error() << "\n";
    return kFailure;
  }
  // A view into `bytes`, which must stay alive until the write has returned.
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (auto written = write_file_atomically(path, data); !written) {
    err << "écriture PNG: " << written.error() << "\n";
    return kFailure;
  }
  out << "Icône écrite : " << path << " (" << size << "px)\n";
  return 0;
}

}  // namespace morv
