/*
 * Builds status texts by plain concatenation; neither part is checked, so an empty detail still
 * leaves the separator.
 */
#include "base/labelled.hpp"

#include "base/i18n.hpp"

namespace morv {

std::string labelled(std::string_view label, std::string_view detail) {
  std::string text;
  text.reserve(label.size() + 3 + detail.size());
  text += label;
  text += " : ";
  text += detail;
  return text;
}

std::string out_of_memory_text() { return std::string(tr("mémoire insuffisante", "out of memory")); }

}  // namespace morv
