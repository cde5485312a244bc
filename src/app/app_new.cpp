#include "app/app_new.hpp"

#include "app/app.hpp"
#include "io/recovery.hpp"
#include "platform/gui/native_menu.hpp"
#include "platform/os/file_io.hpp"

namespace morv {

NativeMenuIds build_native_menu() {
  using platform::PredefinedItem;
  platform::NativeMenu menu;
  auto& app_menu = menu.add_submenu("Morvantine");
  for (PredefinedItem item :
       {PredefinedItem::About, PredefinedItem::Separator, PredefinedItem::Services,
        PredefinedItem::Separator, PredefinedItem::Hide, PredefinedItem::HideOthers,
        PredefinedItem::ShowAll, PredefinedItem::Separator, PredefinedItem::Quit}) {
    menu.add_predefined(app_menu, item);
  }
  // Labelled in French whatever the interface language.
  auto& edit = menu.add_submenu("\u00c9dition");
  NativeMenuIds ids;
  ids.undo = menu.add_item(edit, "Annuler");
  ids.redo = menu.add_item(edit, "R\u00e9tablir");
  menu.add_predefined(edit, PredefinedItem::Separator);
  ids.cut = menu.add_item(edit, "Couper");
  ids.copy = menu.add_item(edit, "Copier");
  ids.paste = menu.add_item(edit, "Coller");
  // Linux has no global menu bar to attach it to; the ids stay for the queue.
  return ids;
}

std::unique_ptr<App> app_new(const Env& env) {
  auto app = std::make_unique<App>();
  app->env = &env;
  const auto recovery = recovery_path(env);
  app->recovery_pending = recovery && file_exists(*recovery);
  app->native_menu_ids = build_native_menu();
  app->autosave_clock = std::chrono::steady_clock::now();
  return app;
}

}  // namespace morv
