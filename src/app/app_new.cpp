#include "app/app_new.hpp"

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/canvas/direct_drawing.hpp"
#include "app/files/autosave.hpp"
#include "app/files/background_saves.hpp"
#include "jobs/disposer.hpp"
#include "platform/gui/file_chooser.hpp"
#include "platform/gui/gl_stroke_buffers.hpp"
#include "platform/gui/gl_stroke_textures.hpp"
#include "platform/gui/gl_texture_store.hpp"
#include "platform/gui/native_menu.hpp"
#include "platform/os/file_io.hpp"
#include "platform/os/font_database_fc.hpp"
#include "platform/os/memory.hpp"
#include "platform/os/system_clipboard.hpp"
#include "prefs/settings_store.hpp"
#include "render/text/font_registry.hpp"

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

void load_settings_state(App& app, const Env& env, std::shared_ptr<FontRegistry> fonts,
                         std::optional<Settings> loaded) {
  // The one reading of the file at start: the App keeps it, merges its own
  // changes into the file key by key and follows the file for the others.
  const auto path = settings_path(env);
  // First run: a settings path without a file opens the template window.
  app.new_from_template_open = path && !file_exists(*path);
  keep_settings(app, loaded ? std::move(*loaded) : load_settings(env));
  const Settings& settings = settings_of(app);
  app.palette = settings.palette;
  app.keybindings = keybindings_from_settings(settings.shortcuts);
  app.style_presets = settings.style_presets;
  app.brush_presets = settings.brush_presets;
  const auto& groups = settings.collapsed_toolbar_groups;
  app.collapsed_toolbar_groups = std::set<std::string>(groups.begin(), groups.end());
  app.layers_panel_width = settings.layers_panel_width;
  app.font_registry = std::move(fonts);
  app.export_profiles = settings.export_profiles;
  app.autosave_clock = app.clock->monotonic_seconds();
  app.theme_choice = theme_choice_from_setting(settings.theme);
}

std::unique_ptr<App> app_new(const Env& env,
                             const std::function<void(const FontDatabase&)>& install_fonts) {
  auto fonts = std::make_unique<FontconfigDatabase>();
  install_fonts(*fonts);
  auto app = app_new(env, std::make_shared<FontRegistry>(std::move(fonts)));
  for (int step = 0; finish_start(*app, step); ++step) {
  }
  return app;
}

std::unique_ptr<App> app_new(const Env& env, std::shared_ptr<FontRegistry> fonts,
                             std::optional<Settings> loaded) {
  auto app = std::make_unique<App>();
  app->env = &env;
  remove_stale_user_files(env);
  find_left_recovery_copies(*app);
  app->file_dialogs = make_system_file_dialogs(env);
  app->system_clipboard = make_system_clipboard(env);
  app->native_menu_ids = build_native_menu();
  // Without a current graphics context (tests) the store refuses every upload.
  app->textures = std::make_shared<GlTextureStore>();
  load_settings_state(*app, env, std::move(fonts), std::move(loaded));
  return app;
}

namespace {

void start_drawing_strokes(App& app) {
  if (auto strokes = std::make_shared<GlStrokeBuffers>(); strokes->ready()) {
    app.stroke_drawer = strokes.get();
    // Where the driver's vertex stage runs on the processor, a stroke costs
    // every frame what it costs once in a texture. MORV_STROKE_TEXTURES=1
    // or 0 forces the choice either way (the window tests compare both
    // pictures on one driver).
    const std::optional<std::string> forced = app.env->get("MORV_STROKE_TEXTURES");
    const bool textured = forced ? *forced == "1" : gl_renderer_is_software();
    if (textured) {
      if (auto device = std::make_shared<GlStrokeTextures>(strokes); device->ready()) {
        app.stroke_textures =
            std::make_unique<StrokeTextureCache>(std::move(device), kSoftwareShare);
      }
    }
    app.stroke_chunks = std::make_unique<StrokeChunkCache>(std::move(strokes));
  }
}

// A software driver sorts a large draw's triangles into bins it takes from
// the drawing thread's heap and frees after each draw: some 12 MB for the
// first batch of an opened 1,200-stroke project. Kept written, they cost no
// page faults when a draw takes them again.
constexpr size_t kDriverHeapBytes = size_t{32} << 20;

void keep_heap_for_software_driver(App& app) {
  if (!gl_renderer_is_software()) return;
  // Written away from this thread: 8,000 page faults take a frame's time.
  auto reserve = std::make_shared<HeapReserve>(kDriverHeapBytes);
  app.disposer->run([reserve] { reserve->fill_and_free(); });
}

}  // namespace

bool finish_start(App& app, int step) {
  switch (step) {
    case 0:
      // A save killed mid-write leaves its temporary beside the project: a
      // look beside every recent file, on whatever drive holds it.
      remove_temporaries_of_killed_saves(app);
      start_drawing_strokes(app);
      keep_heap_for_software_driver(app);
      return true;
    case 1:
      // The first large picture (an opened photo project's page) finds them
      // made.
      if (app.textures) app.textures->prepare_large_textures();
      return true;
    case 2:
      prepare_stroke_textures(app);
      return false;
    default:
      return false;
  }
}

}  // namespace morv
