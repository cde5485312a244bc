/*
 * Adds one stamp shape at the document's centre, drawn with the current colour, brush width and
 * fill setting, then names it in the status line.
 */
#include "app/files/element_library.hpp"

#include <algorithm>
#include <string>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/document/document_actions.hpp"
#include "base/i18n.hpp"
#include "editing/shapes.hpp"

namespace morv {

void add_library_element(App& app, StampShape shape) {
  if (refuse_command(app, CommandId::LibraryElement)) return;
  const uint32_t w = app.document.size.width;
  const uint32_t h = app.document.size.height;
  // The shorter side sets the size: 1080 × 1920 gives 378, while 40 × 40 would give 14 and is
  // raised to 20.
  const float size = std::max(0.35f * static_cast<float>(std::min(w, h)), 20.0f);
  const Vec2 centre{static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
  add_stroke_element(app, build_stamp_stroke(shape, centre, size, app.current_color,
                                             app.brush_width, app.shape_fill));
  std::string status(tr("Élément", "Element"));
  status += " « ";
  status += stamp_shape_name(shape);
  status += " » ";
  status += tr("ajouté.", "added.");
  app.set_status(std::move(status));
}

}  // namespace morv
