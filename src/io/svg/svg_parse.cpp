#include "io/svg/svg_parse.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>
#include <zlib.h>

#include "io/svg/svg_style.hpp"
#include "base/i18n.hpp"
#include "io/svg/svg_walk.hpp"
#include "model/image_size.hpp"
#include "base/text_util.hpp"

namespace morv::svg {

std::string_view error_not_utf8() {
  return tr("les données fournies ne sont pas en UTF-8", "provided data has not an UTF-8 encoding");
}
std::string_view error_bad_gzip() {
  return tr("le contenu GZip des données fournies est mal formé",
            "provided data has a malformed GZip content");
}
std::string_view error_too_many_elements() {
  return tr("le nombre maximal d'éléments SVG est atteint",
            "the maximum number of SVG elements has been reached");
}
std::string_view error_invalid_size() {
  return tr("le SVG a une taille invalide", "SVG has an invalid size");
}
std::string parse_failure(std::string_view cause) {
  return std::string(tr("échec de la lecture des données SVG : ", "SVG data parsing failed cause ")) +
         std::string(cause);
}
std::string nesting_cause() {
  return tr("les éléments s'imbriquent sur plus de ", "the elements nest deeper than ").data() +
         std::to_string(kMaxSvgDepth) + tr(" niveaux", " levels").data();
}

namespace {

Error parse_error(std::string_view detail) { return Error{parse_failure(detail)}; }

std::string too_large_text(std::string_view what) {
  return std::string(what) + tr(" dépassent ", " exceeds ").data() +
         std::to_string(kMaxSvgBytes >> 20) + tr(" Mio", " MiB").data();
}

// The XML reader describes its failures in English only.
std::string xml_failure(const pugi::xml_parse_result& result) {
  if (current_language() == Language::En) return result.description();
  switch (result.status) {
    case pugi::status_out_of_memory: return "mémoire insuffisante";
    case pugi::status_unrecognized_tag: return "balise non reconnue";
    case pugi::status_bad_pi: return "instruction de traitement mal formée";
    case pugi::status_bad_comment: return "commentaire mal formé";
    case pugi::status_bad_cdata: return "section CDATA mal formée";
    case pugi::status_bad_doctype: return "déclaration de type de document mal formée";
    case pugi::status_bad_pcdata: return "texte mal formé";
    case pugi::status_bad_start_element: return "balise ouvrante mal formée";
    case pugi::status_bad_attribute: return "attribut mal formé";
    case pugi::status_bad_end_element: return "balise fermante mal formée";
    case pugi::status_end_element_mismatch: return "balises ouvrante et fermante différentes";
    case pugi::status_no_document_element: return "aucun élément racine";
    default: return "document XML illisible";
  }
}

// Inflates a gzip stream (several members allowed), stopping as soon as the
// output would pass the byte bound. The output is written in place: its size
// is first taken from the last member's trailer (the size modulo 2^32), never
// more than deflate can make of the input, then doubled when it falls short.
Result<std::string> inflate_gzip(std::span<const uint8_t> bytes) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Error{std::string(error_bad_gzip())};
  std::string out;
  size_t size = 0;  // bytes of `out` written
  if (bytes.size() >= 18) {
    const uint8_t* t = bytes.data() + bytes.size() - 4;
    const size_t guess = uint32_t{t[0]} | uint32_t{t[1]} << 8 | uint32_t{t[2]} << 16 |
                         uint32_t{t[3]} << 24;
    constexpr size_t kDeflateMaxRatio = 1032;
    out.resize(std::min<size_t>({guess, bytes.size() * kDeflateMaxRatio, kMaxSvgBytes}) + 1);
  }
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(std::min<size_t>(bytes.size(), UINT32_MAX));
  size_t fed = z.avail_in;
  int rc = Z_OK;
  while (true) {
    if (size == out.size()) {
      if (size > kMaxSvgBytes) {
        inflateEnd(&z);
        return parse_error(
            too_large_text(tr("les données décompressées", "the decompressed data")));
      }
      out.resize(std::min<size_t>(std::max<size_t>(2 * size, size_t{1} << 16), kMaxSvgBytes + 1));
    }
    const size_t room = std::min<size_t>(out.size() - size, UINT32_MAX);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + size);
    z.avail_out = static_cast<uInt>(room);
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    const size_t produced = room - z.avail_out;
    size += produced;
    if (size > kMaxSvgBytes) {
      inflateEnd(&z);
      return parse_error(
          too_large_text(tr("les données décompressées", "the decompressed data")));
    }
    if (z.avail_in == 0 && fed < bytes.size()) {
      const size_t more = std::min<size_t>(bytes.size() - fed, UINT32_MAX);
      z.next_in = const_cast<Bytef*>(bytes.data() + fed);
      z.avail_in = static_cast<uInt>(more);
      fed += more;
    }
    if (rc == Z_STREAM_END) {
      // A following member continues the stream; trailing zero padding ends it.
      if (z.avail_in == 0 || *z.next_in == 0) break;
      if (inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (produced == 0 && z.avail_in == 0) {
      rc = Z_DATA_ERROR;  // truncated stream
      break;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return Error{std::string(error_bad_gzip())};
  out.resize(size);
  return out;
}

// Whether the byte after a '<' starts an element name.
bool starts_name(unsigned char c) {
  return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_' || c == ':' || c >= 0x80;
}

using Bytes16 = uint8_t __attribute__((vector_size(16)));

// A comparison's lanes (all ones where true) as bytes, whatever signedness
// the compiler gives them.
template <class Mask>
Bytes16 lanes(Mask mask) {
  static_assert(sizeof(Mask) == sizeof(Bytes16));
  Bytes16 out;
  std::memcpy(&out, &mask, sizeof out);
  return out;
}

// Element starts and attribute signs counted before the XML reader builds
// its nodes, and whether any byte lies outside ASCII, in the same pass.
struct Signs {
  uint64_t starts = 0, equals = 0;
  bool ascii = true;
};

// The reader spends tens of bytes per node, so a file of tiny elements is
// refused from these counts rather than after gigabytes of nodes. Sixteen
// bytes at a time, each lane counting its signs up to 255 before they are
// summed: a search per sign costs more than the sign.
Signs count_signs(std::string_view text) {
  Signs signs;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  Bytes16 seen{};  // every byte or-ed together, for its top bit
  // Whole blocks leave a byte after them, for the test of the name's start.
  while (i + 17 <= n) {
    Bytes16 eq_lanes{}, lt_lanes{};
    for (int round = 0; round < 255 && i + 17 <= n; ++round, i += 16) {
      Bytes16 v, next;
      std::memcpy(&v, bytes + i, 16);
      std::memcpy(&next, bytes + i + 1, 16);
      seen |= v;
      const Bytes16 lowered = (next | 0x20) - 'a';
      const Bytes16 name = lanes(lowered < 26) | lanes(next == '_') | lanes(next == ':') |
                           lanes(next >= 0x80);
      eq_lanes -= lanes(v == '=');
      lt_lanes -= lanes(v == '<') & name;
    }
    for (int lane = 0; lane < 16; ++lane) {
      signs.equals += eq_lanes[lane];
      signs.starts += lt_lanes[lane];
    }
  }
  uint8_t high = 0;
  for (int lane = 0; lane < 16; ++lane) high |= seen[lane];
  for (; i < n; ++i) {
    high |= bytes[i];
    signs.equals += bytes[i] == '=';
    if (bytes[i] == '<' && i + 1 < n && starts_name(bytes[i + 1])) ++signs.starts;
  }
  signs.ascii = high < 0x80;
  return signs;
}

// Eight bytes at a time: most files are ASCII throughout.
size_t first_non_ascii(std::string_view text) {
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

std::string_view local_name(pugi::xml_node el) {
  std::string_view name = el.name();
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Every identifier and the first element in document order that bears it.
std::unordered_map<std::string_view, pugi::xml_node> element_ids(pugi::xml_node svg) {
  std::unordered_map<std::string_view, pugi::xml_node> ids;
  std::vector<pugi::xml_node> stack{svg};
  while (!stack.empty()) {
    const pugi::xml_node node = stack.back();
    stack.pop_back();
    if (pugi::xml_attribute id = node.attribute("id")) ids.try_emplace(id.value(), node);
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
      if (child.type() == pugi::node_element) stack.push_back(child);
    }
  }
  return ids;
}

}  // namespace

Result<Tree> parse_svg(std::span<const uint8_t> bytes) {
  std::string text;
  if (bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) {
    Result<std::string> inflated = inflate_gzip(bytes);
    if (!inflated) return Error{inflated.error()};
    text = std::move(*inflated);
  } else {
    if (bytes.size() > kMaxSvgBytes) {
      return parse_error(too_large_text(tr("les données", "the data")));
    }
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  const Signs signs = count_signs(text);
  // Only what follows the first byte outside ASCII needs the full check.
  if (!signs.ascii && !is_valid_utf8(std::string_view(text).substr(first_non_ascii(text)))) {
    return Error{std::string(error_not_utf8())};
  }
  if (signs.starts > kMaxSvgElements) return Error{std::string(error_too_many_elements())};
  if (signs.equals > 16 * kMaxSvgElements) return parse_error(tr("trop d'attributs", "too many attributes"));

  // White-space-only text is kept: it separates the words of a text's spans.
  // Only the predefined entities and character references are expanded; a
  // document type declaration is skipped, never interpreted.
  pugi::xml_document xml;
  const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
  pugi::xml_parse_result result =
      xml.load_buffer_inplace(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result) return parse_error(xml_failure(result));
  pugi::xml_node svg = xml.document_element();
  if (!svg || local_name(svg) != "svg") {
    return parse_error(tr("l'élément racine n'est pas svg", "the root element is not svg"));
  }

  // One pass without recursion: nesting depth, style sheets, and whether
  // anything refers to an identifier.
  StyleSheet sheet;
  bool has_use = false;
  std::vector<std::pair<pugi::xml_node, uint32_t>> stack{{svg, 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxSvgDepth) {
      return parse_error(nesting_cause());
    }
    const std::string_view name = local_name(node);
    has_use = has_use || name == "use";
    if (name == "style") {
      std::string_view type = node.attribute("type").value();
      if (type.empty() || type == "text/css") {
        for (pugi::xml_node child : node.children()) {
          if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            sheet.add(child.value());
          }
        }
      }
    }
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
      if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
    }
  }

  // The picture's size: width and height, else the view box's (keeping its
  // proportions when only one side is given).
  const auto box = parse_viewbox(svg.attribute("viewBox").value());
  LengthContext root_lengths;
  if (box) {
    root_lengths.viewport_w = (*box)[2];
    root_lengths.viewport_h = (*box)[3];
  }
  auto side = [&](const char* name, LengthAxis axis) -> std::optional<double> {
    std::string_view value = svg.attribute(name).value();
    // A percentage of an unknown window means the view box's size.
    if (value.empty() || value.back() == '%') return std::nullopt;
    return parse_length(value, root_lengths, axis);
  };
  std::optional<double> width = side("width", LengthAxis::X);
  std::optional<double> height = side("height", LengthAxis::Y);
  if (box) {
    if (!width && height) width = *height * (*box)[2] / (*box)[3];
    if (!height && width) height = *width * (*box)[3] / (*box)[2];
    if (!width) width = (*box)[2];
    if (!height) height = (*box)[3];
  }
  if (!width || !height || !(*width > 0.0) || !(*height > 0.0) || !std::isfinite(*width) ||
      !std::isfinite(*height) || !std::isfinite(static_cast<float>(*width)) ||
      !std::isfinite(static_cast<float>(*height))) {
    return Error{std::string(error_invalid_size())};
  }

  Tree tree;
  tree.width = static_cast<float>(*width);
  tree.height = static_cast<float>(*height);
  Transform root_transform;
  LengthContext viewport{*width, *height, 16.0};
  if (box) {
    root_transform = viewbox_transform(box->data(), svg.attribute("preserveAspectRatio").value(),
                                       *width, *height);
    viewport.viewport_w = (*box)[2];
    viewport.viewport_h = (*box)[3];
  }
  // Only references read identifiers: a drawing without them skips the map
  // of its thousands of names.
  std::unordered_map<std::string_view, pugi::xml_node> ids;
  if (has_use) ids = element_ids(svg);
  Walker walker(sheet, ids);
  walker.walk_root(svg, root_transform, viewport, tree.root);
  if (walker.error()) return Error{*walker.error()};
  return tree;
}

}  // namespace morv::svg
