/*
 * Carries the text options held in App over to one text item. A control first changes the option,
 * then marks its field and calls restyle_text, which finds the target, notes its old look, writes
 * the marked fields and lets the history step be finished. The order matters, because the writing
 * reads the options as they stand at that moment. The rest builds and filters the list of font
 * families; picking one goes through the same restyle.
 */
#include "app/commands/elements/text_style.hpp"

#include <algorithm>

#include "app/app.hpp"
#include "app/commands/command_rules.hpp"
#include "app/commands/direct_change_steps.hpp"
#include "app/commands/unrecorded_change.hpp"
#include "app/document_text.hpp"
#include "platform/os/font_database.hpp"
#include "render/text/font_registry.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// The pointer leads into the layer's own list and holds only until that list changes.
TextItem* find_text(Layer& layer, uint64_t id) {
  for (TextItem& t : layer.texts) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

// Writes the changed fields onto the target; false without one.
bool write_text_style(App& app, TextStyleChanges changes) {
  const auto target = restyle_target(app);
  Layer* layer = active_layer_or_none(app.document);
  // The item being edited may not be in the active layer; it is then not found and nothing is
  // written.
  TextItem* t = target && layer ? find_text(*layer, *target) : nullptr;
  if (!t || refuse_command_on(app, CommandId::RestyleText, layer)) return false;
  // A box this edit placed is no step yet: its look goes into the step that
  // records it once it holds text.
  const TextEditState& editing = app.gesture.text_edit;
  if (!editing.created_by_click || editing.text_id != t->id) {
    // Has to come before the assignments below, while the item still has its old look.
    note_text_restyle(app, layer->id, *t);
  }
  using F = TextStyleField;
  if (changes.has(F::Font)) t->font = app.text_font;
  if (changes.has(F::Family)) t->font_family = app.system_font_family;
  if (changes.has(F::Bold)) t->bold = app.text_bold;
  if (changes.has(F::Italic)) t->italic = app.text_italic;
  if (changes.has(F::LineHeight)) t->line_height = app.text_line_height;
  if (changes.has(F::Tracking)) t->letter_spacing = app.text_letter_spacing;
  if (changes.has(F::Align)) t->align = app.text_align;
  if (changes.has(F::Color)) {
    // Only three channels come from the current colour; alpha is fixed at 255.
    t->color = {app.current_color[0], app.current_color[1], app.current_color[2], 255};
  }
  if (changes.has(F::OutlineWidth)) t->outline_w = app.text_outline_width;
  if (changes.has(F::OutlineColor)) t->outline_color = app.text_outline_color;
  if (changes.has(F::Shadow)) t->shadow = app.text_shadow;
  if (changes.has(F::Arc)) t->arc = app.text_arc;
  return true;
}

}  // namespace

std::optional<uint64_t> restyle_target(const App& app) {
  // An edit in place wins over the selection, and its id is returned without looking it up in the
  // layer.
  if (app.gesture.text_edit.text_id) return app.gesture.text_edit.text_id;
  const Layer* layer = active_layer_or_none(app.document);
  if (!layer || app.selection.size() != 1) return std::nullopt;
  const uint64_t id = *app.selection.begin();
  for (const TextItem& t : layer->texts) {
    if (t.id == id) return id;
  }
  return std::nullopt;
}

bool restyle_text(App& app, TextStyleChanges changes, uint32_t held_widget) {
  const bool written = changes.any() && write_text_style(app, changes);
  // Read before finishing, so that the comparison below tells whether a step was recorded in this
  // call.
  const uint64_t revision = app.history.revision;
  // Called even when nothing was written: the widget may be let go in a frame without changes, and
  // the pending step still has to be recorded.
  finish_text_restyle(app, held_widget);
  // While the widget is held the revision shows each change on the canvas;
  // the step itself comes at the release.
  if (written && app.history.revision == revision) {
    mark_revision_without_edit(app, WhyNoEdit::StepAtGestureEnd);
  }
  return written;
}

// Changes the option only; the item follows when restyle_text is called with the Shadow field
// marked. Switching on replaces any shadow already set.
void set_text_shadow_enabled(App& app, bool on) {
  if (on) {
    app.text_shadow = TextShadow{{2.0f, 2.0f}, {0, 0, 0, 160}};
  } else {
    app.text_shadow.reset();
  }
}

void set_text_arc_enabled(App& app, bool on) {
  if (on) {
    app.text_arc = TextArc{120.0f, -90.0f, false};
  } else {
    app.text_arc.reset();
  }
}

std::vector<std::string> font_family_list(const FontDatabase& database) {
  std::vector<std::string> names = database.families();
  std::erase_if(names, [](const std::string& n) { return n.empty(); });
  // Sorting comes first because std::unique removes only neighbouring duplicates.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> font_family_list(const FontRegistry& fonts) {
  std::vector<std::string> names = font_family_list(fonts.database());
  std::erase_if(names, [&](const std::string& n) { return !fonts.family_readable(n); });
  return names;
}

std::vector<std::string_view> visible_font_rows(const std::vector<std::string>& families,
                                                std::string_view filter) {
  const std::string lowered = to_lower_utf8(filter);
  std::vector<std::string_view> rows;
  for (const std::string& name : families) {
    if (rows.size() == kMaxFontRows) break;
    if (lowered.empty() || to_lower_utf8(name).find(lowered) != std::string::npos) {
      // The rows are views into `families`, which must stay alive and unchanged while they are
      // used.
      rows.push_back(name);
    }
  }
  return rows;
}

void pick_font_family(App& app, std::optional<std::string> family) {
  if (family) {
    // An unavailable family is still chosen: its text is drawn in the
    // proportional face, as that of a document from another machine.
    const TextContext text = document_text(app);
    text.fonts.register_family(text.engine, *family);
  }
  // The option is set before the restyle, which copies the family from it. The move comes after
  // the registration, which still needs the name.
  app.system_font_family = std::move(family);
  TextStyleChanges changes;
  changes.mark(TextStyleField::Family);
  // No held widget is passed, so a pick is recorded at once.
  restyle_text(app, changes);
}

}  // namespace morv
