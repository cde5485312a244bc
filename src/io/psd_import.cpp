#include "io/psd_import.hpp"

#include "i18n.hpp"

namespace morv {

Result<Document> import_psd(const std::string&) {
  return Error{std::string(tr("non pris en charge pour l'instant", "not supported yet"))};
}

}  // namespace morv
