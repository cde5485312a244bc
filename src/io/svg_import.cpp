#include "io/svg_import.hpp"

#include "i18n.hpp"

namespace morv {

Result<Document> import_svg(const std::string&) {
  return Error{std::string(tr("non pris en charge pour l'instant", "not supported yet"))};
}

}  // namespace morv
