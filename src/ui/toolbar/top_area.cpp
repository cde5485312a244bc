// Sections: titles · the window frame · the thirteen rows · the top area.
#include "ui/toolbar/top_area.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app.hpp"
#include "app/commands/document/document_actions.hpp"
#include "app/commands/elements/selection_refine.hpp"
#include "app/files/document_replacement.hpp"
#include "app/files/element_library.hpp"
#include "app/files/multi_size_export.hpp"
#include "app/files/starter_templates.hpp"
#include "app/frame_stages.hpp"
#include "app/menu_escape.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "platform/gui/repaint.hpp"
#include "ui/icon_text.hpp"
#include "ui/menus/menu_bar.hpp"
#include "ui/toolbar/tool_options_bar.hpp"
#include "ui/toolbar/tool_strip.hpp"
#include "ui/windows/animation_window.hpp"
#include "ui/windows/brush_library_window.hpp"
#include "ui/windows/documentation_window.hpp"
#include "ui/windows/element_library_window.hpp"
#include "ui/windows/export_windows.hpp"
#include "ui/windows/histogram_window.hpp"
#include "ui/windows/lut_window.hpp"
#include "ui/windows/new_from_template_window.hpp"
#include "ui/windows/perspective_window.hpp"
#include "ui/windows/refine_selection_window.hpp"
#include "ui/windows/shortcuts_window.hpp"
#include "ui/windows/style_presets_window.hpp"

namespace morv {
namespace {

constexpr std::array<UiText, kFloatingWindowCount> kTitles{{
    {"Nouveau depuis un modèle", "New from template"},
    {"Raccourcis clavier", "Keyboard shortcuts"},
    {"Exporter en plusieurs tailles", "Export multiple sizes"},
    {"Aperçu de l'export", "Export preview"},
    {"Animation", "Animation"},
    {"Contour progressif", "Feather"},
    {"🎨 Presets de style", "🎨 Style presets"},
    {"✨ Bibliothèque d'éléments", "✨ Element library"},
    {"🖌 Bibliothèque de brosses", "🖌 Brush library"},
    {"📊 Histogramme", "📊 Histogram"},
    {"🎞 LUT (.cube)", "🎞 LUT (.cube)"},
    {"◪ Perspective", "◪ Perspective"},
    {"📖 Documentation de Morvantine", "📖 Documentation de Morvantine"},
}};

constexpr UiText kDilateTitle{"Dilater la sélection", "Dilate selection"};
constexpr UiText kContractTitle{"Contracter la sélection", "Contract selection"};

// Shows the window frame around a body: centred on the application window
// when it appears, then where the user moves it (a window over the page
// must not stay in the way), never collapsed, sized to its content except
// Documentation. The close button, or an Escape meant for this window,
// clears `open`. Returns whether the body is to run; End() is the caller's in
// every case.
bool begin_window(App& app, FloatingWindow window, bool& open) {
  const std::optional<RefineKind> kind = app.refine_kind;
  const char* title = floating_window_title(window, kind).get();
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
  if (window == FloatingWindow::Documentation) {
    // The size is the body's; the frame adds the title bar and the padding.
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetNextWindowSize(
        ImVec2(kDocumentationWidth + 2.0f * style.WindowPadding.x,
               kDocumentationHeight + ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y),
        ImGuiCond_Appearing);
  } else {
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
  }
  // The toolkit knows the window by its title, as shown.
  const std::string shown = icon_text(title);
  const bool visible = ImGui::Begin(shown.c_str(), &open, flags);
  app.widget_trace.record_window(title);
  if (escape_closes_this_window()) open = false;
  return visible;
}

// An auto-sized window takes its size from the content of the frame before,
// and the event loop sleeps once input stops: while the content's extent
// still changes (a window just opened, a wrapping row settling on the
// window's width), one more frame is drawn, or the window would stay drawn
// at its unsettled size and place until the next input.
void end_window() {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  if ((w->Flags & ImGuiWindowFlags_AlwaysAutoResize) && !w->SkipItems) {
    const float ideal_x =
        std::floor(std::max(w->DC.CursorMaxPos.x, w->DC.IdealMaxPos.x) - w->DC.CursorStartPos.x);
    const float ideal_y =
        std::floor(std::max(w->DC.CursorMaxPos.y, w->DC.IdealMaxPos.y) - w->DC.CursorStartPos.y);
    if (w->Appearing || ideal_x != w->ContentSizeIdeal.x || ideal_y != w->ContentSizeIdeal.y) {
      request_repaint();
    }
  }
  ImGui::End();
}

// The rows whose only step after the body is closing with the close button.
template <class Body>
void plain_row(App& app, FloatingWindow window, bool& state, const Body& body) {
  if (!state || !body) return;
  bool open = true;
  if (begin_window(app, window, open)) body(app);
  end_window();
  if (!open) state = false;
}

void new_from_template_row(App& app, const WindowBodies& b) {
  if (!app.new_from_template_open || !b.new_from_template) return;
  bool open = true;
  NewFromTemplateResults results;
  if (begin_window(app, FloatingWindow::NewFromTemplate, open)) b.new_from_template(app, results);
  end_window();
  // A template picked in the same frame as a size wins.
  if (results.picked_template) {
    if (b.load_starter_template) b.load_starter_template(app, *results.picked_template);
    app.new_from_template_open = false;
  } else if (results.picked_size) {
    request_document_replacement(app, {.kind = DocumentReplacement::Kind::New,
                                       .width = results.picked_size->width,
                                       .height = results.picked_size->height});
    app.new_from_template_open = false;
  } else if (!open) {
    app.new_from_template_open = false;
  }
}

void shortcuts_row(App& app, const WindowBodies& b) {
  if (!app.shortcuts_open || !b.shortcuts) return;
  bool open = true;
  if (begin_window(app, FloatingWindow::Shortcuts, open)) b.shortcuts(app);
  end_window();
  // A capture left pending behind a closed window would swallow the next
  // key press (Ctrl+Z included) or rebind a key the user cannot see.
  if (!open) {
    app.shortcuts_open = false;
    app.rebinding_tool.reset();
    app.rebinding_command.reset();
  }
}

void multi_size_export_row(App& app, const WindowBodies& b) {
  if (!app.multi_size_export_open || !b.multi_size_export) return;
  bool open = true;
  MultiSizeExportResults results{app.document.size.width, app.document.size.height};
  if (begin_window(app, FloatingWindow::MultiSizeExport, open)) b.multi_size_export(app, results);
  end_window();
  if (results.export_clicked) {
    // The export closes the window itself once at least one size is chosen.
    if (b.export_multiple_sizes) b.export_multiple_sizes(app);
  } else if (results.cancel_clicked || !open) {
    app.multi_size_export_open = false;
  }
}

void export_preview_row(App& app, const WindowBodies& b) {
  if (!app.export_preview || !b.export_preview) return;
  bool open = true;
  ExportPreviewResults results;
  results.format = app.export_preview->format;
  results.selection_only = app.export_preview->selection_only;
  results.has_selection = !app.selection.empty();
  if (begin_window(app, FloatingWindow::ExportPreview, open)) b.export_preview(app, results);
  end_window();
  if (b.save_export_preview) b.save_export_preview(app, results, open);
}

void close_refine(App& app) {
  app.refine_kind.reset();
  app.refine_radius = 0.0f;
}

void refine_row(App& app, const WindowBodies& b) {
  if (!app.refine_kind || !b.refine_selection) return;
  const RefineKind kind = *app.refine_kind;
  bool open = true;
  RefineResults results{app.refine_radius};
  if (begin_window(app, FloatingWindow::RefineSelection, open)) b.refine_selection(app, results);
  end_window();
  if (results.apply_clicked) {
    if (b.refine_selection_mask) b.refine_selection_mask(app, kind, results.radius);
    close_refine(app);
  } else if (results.cancel_clicked || !open) {
    close_refine(app);
  } else {
    app.refine_radius = results.radius;
  }
}

void element_library_row(App& app, const WindowBodies& b) {
  if (!app.element_library_open || !b.element_library) return;
  bool open = true;
  ElementLibraryResults results;
  if (begin_window(app, FloatingWindow::ElementLibrary, open)) b.element_library(app, results);
  end_window();
  if (results.picked_shape) {
    if (b.add_library_element) b.add_library_element(app, *results.picked_shape);
    app.element_library_open = false;
  } else if (results.close_requested || !open) {
    app.element_library_open = false;
  }
}

void show_floating_windows(App& app, const WindowBodies& b) {
  // The recovery offer comes first: no window opens over it (the first
  // run's template chooser included) until it is answered.
  if (app.recovery.pending()) return;
  new_from_template_row(app, b);
  shortcuts_row(app, b);
  multi_size_export_row(app, b);
  export_preview_row(app, b);
  plain_row(app, FloatingWindow::Animation, app.animation_open, b.animation);
  refine_row(app, b);
  plain_row(app, FloatingWindow::StylePresets, app.style_presets_open, b.style_presets);
  element_library_row(app, b);
  plain_row(app, FloatingWindow::BrushLibrary, app.brush_library_open, b.brush_library);
  plain_row(app, FloatingWindow::Histogram, app.histogram_open, b.histogram);
  plain_row(app, FloatingWindow::Lut, app.lut_open, b.lut);
  plain_row(app, FloatingWindow::Perspective, app.perspective_open, b.perspective);
  plain_row(app, FloatingWindow::Documentation, app.documentation_open, b.documentation);
}

}  // namespace

UiText floating_window_title(FloatingWindow window, std::optional<RefineKind> refine_kind) {
  if (window == FloatingWindow::RefineSelection && refine_kind) {
    if (*refine_kind == RefineKind::Dilate) return kDilateTitle;
    if (*refine_kind == RefineKind::Contract) return kContractTitle;
  }
  return kTitles[static_cast<size_t>(window) % kTitles.size()];
}

const WindowBodies& editor_window_bodies() {
  static const WindowBodies bodies = [] {
    WindowBodies b;
    b.multi_size_export = multi_size_export_window;
    b.export_multiple_sizes = export_multiple_sizes;
    b.export_preview = export_preview_window;
    b.save_export_preview = save_export_preview_step;
    b.animation = animation_window;
    b.histogram = histogram_window;
    b.lut = lut_window;
    b.perspective = perspective_window;
    b.shortcuts = show_shortcuts_window;
    b.brush_library = brush_library_window;
    b.style_presets = style_presets_window;
    b.new_from_template = new_from_template_window;
    b.load_starter_template = [](App& app, const PickedTemplate& picked) {
      request_document_replacement(app, {.kind = DocumentReplacement::Kind::Template,
                                         .width = picked.width,
                                         .height = picked.height,
                                         .starter = picked.kind});
    };
    b.refine_selection = refine_selection_window;
    b.refine_selection_mask = refine_selection_mask;
    b.element_library = element_library_window;
    b.add_library_element = add_library_element;
    b.documentation = documentation_window;
    return b;
  }();
  return bodies;
}

void show_top_area_and_windows(App& app, const WindowBodies& bodies) {
  MenuBarFit fit;
  if (ImGui::BeginMenuBar()) {
    fit = menu_bar(app, bodies);
    ImGui::EndMenuBar();
  }
  if (!fit.quick_controls_in_bar) menu_bar_second_row(app, bodies, fit.items_shown);
  ImGui::Separator();
  show_toolbar(app);
  run_tool_options_closure(app);
  show_floating_windows(app, bodies);
}

void run_top_area_closure(App& app) { show_top_area_and_windows(app); }

}  // namespace morv
