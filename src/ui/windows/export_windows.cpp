// Sections: shared widgets · Export preview · Export multiple sizes.
#include "ui/windows/export_windows.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/files/multi_size_export.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "io/picture_encode.hpp"
#include "platform/gui/premultiplied_draw.hpp"
#include "ui/icon_text.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr float kPreviewMinWidth = 280.0f;
constexpr float kMultiSizeMinWidth = 300.0f;
constexpr float kGap = 6.0f;
constexpr float kCustomWidthField = 70.0f;
constexpr float kProfileNameField = 160.0f;

// The height comes on top of the toolkit's own item spacing before and after the dummy.
void gap() { ImGui::Dummy(ImVec2(0.0f, kGap)); }

void label(App& app, std::string_view text) {
  // Drawn by its bounds, so the view needs no terminator, and characters such as % or ## in a
  // profile name appear as they are.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  app.widget_trace.record_item(text);
}

// The recorded name is separate from the caption, so buttons that look alike in several rows can
// still be told apart in the trace.
bool button(App& app, std::string_view text, const std::string& record) {
  const std::string shown = icon_text(text);
  const bool clicked = ImGui::Button(shown.c_str());
  app.widget_trace.record_item(record);
  return clicked;
}

bool uses_quality(ExportFormat format) {
  return format == ExportFormat::Jpg || format == ExportFormat::Pdf;
}

std::string size_text(ExportSize size) {
  return std::to_string(size.width) + "×" + std::to_string(size.height);
}

// A checkbox whose label follows the document size and keeps one identity.
void size_checkbox(App& app, const std::string& text, const char* id, bool& value) {
  // The toolkit builds the id from "###" onwards and shows what stands before it. "2× (1600×1200)"
  // and "2× (800×600)" are thus the same checkbox, and a resize or a change of text does not reset
  // its interaction.
  ImGui::Checkbox((text + "###" + id).c_str(), &value);
  app.widget_trace.record_item(text);
}

}  // namespace

// --- Shared widgets ---

void export_format_choices(App& app, ExportFormat& format) {
  constexpr ExportFormat kFormats[] = {ExportFormat::Png, ExportFormat::Jpg, ExportFormat::Webp,
                                       ExportFormat::Gif, ExportFormat::Pdf};
  bool first = true;
  for (const ExportFormat f : kFormats) {
    // Placed before every choice but the first, so no SameLine is left over to pull the next
    // widget onto this row.
    if (!first) ImGui::SameLine();
    first = false;
    const std::string name(export_format_display_name(f));
    // A selectable stretches across the full width by default; the width of its text lets the
    // choices share one line. A height of 0 means the text's own height.
    const ImVec2 size(ImGui::CalcTextSize(name.c_str()).x, 0.0f);
    if (ImGui::Selectable(name.c_str(), format == f, 0, size)) format = f;
    app.widget_trace.record_item(name);
  }
}

bool jpeg_quality_slider(App& app, uint8_t& quality) {
  const std::string_view text = tr("Qualité JPEG :", "JPEG quality:");
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::SameLine();
  // The slider works on an int, so the byte is copied out and written back on a change.
  int value = quality;
  if (ImGui::SliderInt("###jpeg_quality", &value, 1, 100)) {
    // The slider's bounds hold for dragging, but a value typed into it can lie outside them.
    // Without the clamp, 300 would wrap to 44 in the byte; with it, 300 becomes 100.
    quality = static_cast<uint8_t>(std::clamp(value, 1, 100));
  }
  app.widget_trace.record_item(text);
  // Asks about the last submitted item, so no other widget may come between the slider and this
  // line. It is true once, on release after a change, and not during the drag.
  return ImGui::IsItemDeactivatedAfterEdit();
}

void export_dialog_buttons(App& app, bool& export_clicked, bool& cancel_clicked, bool can_export) {
  const std::string_view export_text = tr("Exporter…", "Export…");
  // The disabled scope covers Export alone, so Cancel stays usable while export is held back. Both
  // flags are raised on a click and never lowered here; the caller must start them at false.
  ImGui::BeginDisabled(!can_export);
  if (button(app, export_text, std::string(export_text)) && can_export) export_clicked = true;
  ImGui::EndDisabled();
  ImGui::SameLine();
  const std::string_view cancel_text = tr("Annuler", "Cancel");
  if (button(app, cancel_text, std::string(cancel_text))) cancel_clicked = true;
}

// --- Export preview ---

void export_selection_only_checkbox(App& app, bool has_selection, bool& selection_only) {
  const std::string_view text = tr("Exporter uniquement la sélection", "Export selection only");
  // Without a selection the box is greyed but keeps its value; the hover text then says why.
  ImGui::BeginDisabled(!has_selection);
  ImGui::Checkbox(std::string(text).c_str(), &selection_only);
  app.widget_trace.record_item(text);
  ImGui::EndDisabled();
  show_hover_text(app,
                  has_selection ? tr("Limite l'export à la boîte englobante de la sélection",
                                     "Limits the export to the selection's bounding box")
                                : tr("Aucune sélection active", "No active selection"),
                  true);
}

void export_preview_image(App& app, TextureHandle texture, PreviewDisplaySize size) {
  const ImVec2 extent(size.width, size.height);
  if (texture == 0) {
    // Takes the same space as the image would, so the layout does not jump when the texture
    // arrives, and the border below has an item rectangle to follow.
    ImGui::Dummy(extent);
  } else {
    // The store holds premultiplied pixels; the renderer blends straight alpha.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The pair must enclose just the image: whatever is drawn between them gets premultiplied
    // blending, and the rest of the window needs the straight kind.
    begin_premultiplied_draws(draw);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)), extent);
    end_premultiplied_draws(draw);
  }
  // A white page would otherwise melt into a light window.
  ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                      ImGui::GetColorU32(ImGuiCol_Border));
  app.widget_trace.record_item("export_preview_image");
}

void export_preview_window(App& app, ExportPreviewResults& results) {
  // Without a preview nothing is drawn and the results stay untouched; past this line the
  // reference is valid.
  if (!app.export_preview) return;
  const ExportPreview& preview = *app.export_preview;
  ImGui::Dummy(ImVec2(kPreviewMinWidth, 0.0f));
  export_preview_image(app, preview.texture,
                       export_preview_display_size(preview.width, preview.height));
  if (preview.preparing) {
    label(app, tr("Préparation de l'aperçu…", "Preparing the preview…"));
  } else {
    label(app, export_preview_label(preview));
  }
  gap();
  export_format_choices(app, results.format);
  // Reads the format after the choices have run, so a click on another format shows or hides the
  // slider in the same frame.
  if (uses_quality(results.format)) {
    // Written only while the slider is shown; for the other formats it keeps the value the caller
    // gave it. The quality itself lives in the app and is shared with the multiple sizes window.
    results.quality_released = jpeg_quality_slider(app, app.jpeg_quality);
  }
  export_selection_only_checkbox(app, results.has_selection, results.selection_only);
  gap();
  // The bytes saved are those the size label describes.
  export_dialog_buttons(app, results.export_clicked, results.cancel_clicked, !preview.preparing);
}

void save_export_preview_step(App& app, const ExportPreviewResults& results, bool open) {
  // Filled by position, with five bools in a row: a change of order in ExportPreviewStep would
  // still compile and swap their meanings.
  save_export_preview(
      app, ExportPreviewStep{results.format, results.selection_only, results.export_clicked,
                             results.cancel_clicked, results.quality_released, open});
}

// --- Export multiple sizes ---

void custom_width_row(App& app, bool& enabled, std::string& text) {
  const std::string_view check = tr("Largeur personnalisée (px) :", "Custom width (px):");
  ImGui::Checkbox((std::string(check) + "###custom_enabled").c_str(), &enabled);
  app.widget_trace.record_item(check);
  ImGui::SameLine();
  // Unticking greys the field but leaves its text. The text is passed on as typed; no number is
  // read from it here.
  ImGui::BeginDisabled(!enabled);
  ImGui::SetNextItemWidth(kCustomWidthField);
  ImGui::InputText("###custom_width", &text);
  app.widget_trace.record_item("custom_width");
  ImGui::EndDisabled();
}

void export_profiles_panel(App& app) {
  const std::string hint(tr("Nom du profil", "Profile name"));
  ImGui::SetNextItemWidth(kProfileNameField);
  ImGui::InputTextWithHint("###profile_name", hint.c_str(), &app.profile_name);
  app.widget_trace.record_item("profile_name");
  ImGui::SameLine();
  const std::string_view save = tr("Enregistrer", "Save");
  // Saves at once, before multi_size_export_window copies the list, so the rows below are drawn
  // from the list as it stands after the save.
  if (button(app, save, std::string(save))) save_export_profile(app);
}

void export_profile_rows(App& app, const ExportProfile& profile,
                         std::optional<ExportProfile>& apply, std::optional<std::string>& remove) {
  ImGui::AlignTextToFramePadding();
  label(app, profile.name);
  ImGui::SameLine();
  // Stores a copy of the whole profile, whereas deletion below keeps just the name, so it does not
  // single out one row among equal names.
  if (button(app, tr("Appliquer", "Apply"), "apply_profile:" + profile.name)) apply = profile;
  ImGui::SameLine();
  if (button(app, "🗑", "delete_profile:" + profile.name)) remove = profile.name;
  show_hover_text(app, tr("Supprimer", "Delete"));
}

void multi_size_export_window(App& app, MultiSizeExportResults& results) {
  const uint32_t w = results.document_width, h = results.document_height;
  ImGui::Dummy(ImVec2(kMultiSizeMinWidth, 0.0f));
  label(app, tr("Format :", "Format:"));
  export_format_choices(app, app.export_format);
  // The release signal is not used here, unlike in the preview window.
  if (uses_quality(app.export_format)) jpeg_quality_slider(app, app.jpeg_quality);
  gap();
  label(app, tr("Tailles à exporter :", "Sizes to export:"));
  // For an 800×600 document the factors 0.5, 2 and 3 give 400×300, 1600×1200 and 2400×1800. The 1×
  // line takes the document's size directly and needs no rounding.
  const auto scaled = [&](float f) { return ExportSize{export_round(w * f), export_round(h * f)}; };
  size_checkbox(app, "0.5× (" + size_text(scaled(0.5f)) + ")", "scale_half", app.scale_half);
  size_checkbox(app, "1× (" + size_text({w, h}) + ")", "scale_1", app.scale_1);
  size_checkbox(app, "2× (" + size_text(scaled(2.0f)) + ")", "scale_2", app.scale_2);
  size_checkbox(app, "3× (" + size_text(scaled(3.0f)) + ")", "scale_3", app.scale_3);
  custom_width_row(app, app.custom_enabled, app.custom_width);
  gap();
  label(app, tr("Profils d'export nommés :", "Named export profiles:"));
  export_profiles_panel(app);
  // A copy: applying or deleting changes the list, and acts after the rows.
  const std::vector<ExportProfile> profiles = app.export_profiles;
  std::optional<ExportProfile> apply;
  std::optional<std::string> remove;
  for (size_t i = 0; i < profiles.size(); ++i) {
    // The rows repeat the same captions; the index scope gives their buttons distinct ids.
    ImGui::PushID(static_cast<int>(i));
    export_profile_rows(app, profiles[i], apply, remove);
    ImGui::PopID();
  }
  // Both slots are empty unless a row was clicked in this frame, so most frames change nothing.
  if (apply) apply_export_profile(app, *apply);
  if (remove) delete_export_profiles_named(app, *remove);
  gap();
  label(app, tr("Un seul dossier sera demandé pour tous les fichiers.",
                "You'll be asked for one folder for all files."));
  export_dialog_buttons(app, results.export_clicked, results.cancel_clicked);
}

}  // namespace morv
