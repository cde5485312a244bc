#include "app/commands/document/resize_dialog.hpp"

#include <string>

#include "app/app.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/menu_escape.hpp"
#include "base/i18n.hpp"
#include "imgui.h"

namespace morv {

void run_resize_dialog(App& app, const ResizeDialogBody& body) {
  if (!app.resize_dialog) return;
  ResizeDialogState state = *app.resize_dialog;
  app.resize_dialog.reset();
  // One window id whatever the mode or language, so the window keeps its
  // place when either changes.
  const std::string title(state.mode == ResizeDialogMode::ResizeImage
                              ? tr("Redimensionner l'image", "Resize image")
                              : tr("Taille du canevas", "Canvas size"));
  const std::string window_id = title + "###resize_dialog";
  bool open = true;
  ResizeDialogFields fields{app.document.size.width, app.document.size.height, state};
  // Fitted to its body every frame: the two modes have bodies of different
  // heights under one window id.
  const bool shown = ImGui::Begin(window_id.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize);
  if (escape_closes_this_window()) open = false;
  if (shown) {
    app.widget_trace.record_window(title);
    if (body) body(fields);
  }
  ImGui::End();
  if (fields.apply) {
    if (state.mode == ResizeDialogMode::CanvasSize) {
      resize_canvas(app, state.width, state.height, state.anchor_column, state.anchor_row);
    } else {
      resize_image(app, state.width, state.height);
    }
    return;
  }
  if (open && !fields.cancel) app.resize_dialog = state;
}

}  // namespace morv
