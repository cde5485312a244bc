/*
 * Closes the edit session first, then looks through all layers for the edited id to choose between
 * removal and selection.
 */
#include "app/text_editing.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "text_util.hpp"

namespace morv {

void end_text_edit(App& app) {
  if (!app.text_edit.text_id) return;
  // Copied before the reset, which empties the optional it comes from.
  const uint64_t id = *app.text_edit.text_id;
  app.text_edit.text_id.reset();
  bool blank = false;
  for (const auto& layer : app.document.layers) {
    for (const auto& t : layer.texts) {
      if (t.id == id) blank = trim_unicode(t.text).empty();
    }
  }
  if (blank) {
    for (auto& layer : app.document.layers) {
      std::erase_if(layer.texts, [id](const TextItem& t) { return t.id == id; });
    }
    return;
  }
  app.selection.clear();
  app.selection.insert(id);
}

}  // namespace morv
