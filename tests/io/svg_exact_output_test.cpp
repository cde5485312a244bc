// What an SVG import makes, bit for bit: a digest of every field the import
// sets (sizes, every stroke point, colours, widths, texts), for files whose
// bytes are known, against the digest the import gave when the row was
// written. Any change to a sampled point or a parsed number shows here,
// where the picture comparisons of the other tests would let it pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/i18n.hpp"
#include "io/svg_import.hpp"
#include "support/image_tools.hpp"

namespace morv {
namespace {

struct Digest {
  uint64_t value = 1469598103934665603ull;  // 64-bit FNV-1a
  void bytes(const void* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      value ^= static_cast<const unsigned char*>(data)[i];
      value *= 1099511628211ull;
    }
  }
  template <class T>
  void field(const T& v) {
    bytes(&v, sizeof v);
  }
};

uint64_t file_digest(const std::string& path) {
  const std::vector<uint8_t> content = testing::read_bytes(path);
  Digest d;
  d.bytes(content.data(), content.size());
  return d.value;
}

uint64_t import_digest(const Result<Document>& document) {
  Digest d;
  if (!document) {
    d.bytes(document.error().data(), document.error().size());
    return d.value;
  }
  d.field(document->size.width);
  d.field(document->size.height);
  for (const Layer& layer : document->layers) {
    d.bytes(layer.name.data(), layer.name.size());
    for (const Stroke& s : layer.strokes) {
      d.field(s.id);
      d.field(s.points.size());
      for (const StrokePoint& p : s.points) {
        d.field(p.pos.x);
        d.field(p.pos.y);
        d.field(p.width);
      }
      d.field(s.color);
      d.field(s.base_width);
      d.field(s.tool);
      d.field(s.fill);
      d.field(s.z);
      d.field(s.smooth);
    }
    for (const TextItem& t : layer.texts) {
      d.field(t.id);
      d.field(t.pos.x);
      d.field(t.pos.y);
      d.bytes(t.text.data(), t.text.size());
      d.field(t.size);
      d.field(t.color);
      d.field(t.bold);
    }
  }
  return d.value;
}

// Installed drawings of every kind the import reads (curves by the
// thousand in a compressed file, arcs, polygons, texts, style sheets) and
// the fuzzer's seeds; a row whose file is missing or has other bytes here
// is passed over.
TEST(SvgExactOutput, ImportedDocumentsKeepEveryBit) {
  set_current_language(Language::Fr);
  const std::string seeds = std::string(MORV_FIXTURES_DIR) + "/../../fuzz/svg_seeds/";
  struct Row {
    std::string path;
    uint64_t file;
    uint64_t imported;
  };
  const Row rows[] = {
      {"/usr/share/icons/hicolor/scalable/apps/display-im6.q16.svgz", 0xdd0b6087149daf11ull,
       0x21f102700a395d3dull},
      {"/usr/share/icons/Tango/scalable/actions/contact-new.svg", 0x8cf3587a90b239e7ull,
       0x4a0532eb63633729ull},
      {"/usr/share/icons/Tango/scalable/status/weather-few-clouds-night.svg",
       0x86f5bb0187c48d8full, 0x68994b6b57b5dd32ull},
      {"/usr/share/icons/Tango/scalable/mimetypes/text-html.svg", 0x16e3b30f9ab3c1e6ull,
       0xfdd1f1175b1d21b5ull},
      {"/usr/share/doc/nodejs/api/assets/js-flavor-cjs.svg", 0x2010d5756bbed22aull,
       0x2ce6240f13813048ull},
      {"/usr/share/icons/Adwaita/scalable/legacy/accessories-calculator-symbolic.svg",
       0xe068b04dd4393516ull, 0xfb38a143640eb750ull},
      {"/usr/share/icons/Adwaita/scalable/status/weather-fog-symbolic.svg", 0x383edf8d3f6081e5ull,
       0x5a69940ea4f2e058ull},
      {"/usr/share/icons/Adwaita/scalable/actions/system-run-symbolic.svg", 0x068a443c9d02e435ull,
       0x668d0ba56648f2deull},
      {"/usr/share/doc/postgresql-common/dependencies.svg", 0x5f9cfee4c0a54fc5ull,
       0xcc9e5e3fe3985ab6ull},
      {seeds + "paths.svg", 0xde9f60f4ab8afe8full, 0xfedde8aec294bfe4ull},
      {seeds + "shapes.svg", 0x21f344c014a80eb3ull, 0xd38b0a0b371c4d3eull},
      {seeds + "shapes.svgz", 0x178b57f4de4bd8caull, 0xd38b0a0b371c4d3eull},
      {seeds + "styles.svg", 0xf86e2c6b27c72391ull, 0x8e1c77155b289c5aull},
      {seeds + "text.svg", 0x89449301a082fbedull, 0xf3407b4196e8801cull},
  };
  size_t compared = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    if (!std::filesystem::exists(row.path) || file_digest(row.path) != row.file) continue;
    ++compared;
    EXPECT_EQ(import_digest(import_svg(row.path)), row.imported);
  }
  if (compared == 0) GTEST_SKIP() << "none of the files is here with its known bytes";
}

}  // namespace
}  // namespace morv
