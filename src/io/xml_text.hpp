// The one way text reaches an XML file we write (SVG export and any other):
// markup characters escaped, and what XML 1.0 forbids left out.
#pragma once

#include <string>
#include <string_view>

namespace morv {

// `text` as XML character data or attribute value (either quote): & < > " '
// as entities; left out are the C0 controls other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, and every byte that starts no valid UTF-8
// sequence (encoded surrogates included), which XML readers refuse.
std::string xml_escape(std::string_view text);

}  // namespace morv
