/*
 * Draws the shortcut grids and manages which row is waiting for a key. That state is a pair of
 * optionals on the app, rebinding_tool and rebinding_command: a click on a key button sets one and
 * resets the other, so the clicks leave at most one capture armed. Nothing here reads the
 * keyboard; the rows only show the current bindings or the waiting text. Closing the window or
 * resetting to defaults clears both optionals.
 */
#include "ui/windows/shortcuts_window.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "app/app.hpp"
#include "app/key_capture.hpp"
#include "app/ui_text.hpp"
#include "base/i18n.hpp"
#include "imgui.h"
#include "ui/body_widgets.hpp"
#include "ui/widgets.hpp"

namespace morv {
namespace {

constexpr float kMinBodyWidth = 320.0f;

// Looked up by the numeric value of BindableTool, so the entries must stay in the enum's order; a
// swapped pair would mislabel two rows without a compile error.
constexpr std::array<UiText, kBindableToolCount> kToolLabels{{
    {"Sélection", "Select"},
    {"Pinceau", "Brush"},
    {"Gomme", "Eraser"},
    {"Ligne", "Line"},
    {"Flèche", "Arrow"},
    {"Rectangle", "Rectangle"},
    {"Ellipse", "Ellipse"},
    {"Texte", "Text"},
    {"Pot de peinture", "Paint bucket"},
    {"Plume", "Pen"},
    {"Pipette", "Eyedropper"},
    {"Main (panoramique)", "Hand (pan)"},
}};

// Indexed by ShortcutCommand in the same way, so the order must match that enum.
constexpr std::array<UiText, kShortcutCommandCount> kCommandLabels{{
    {"Exporter", "Export"},
    {"Dupliquer la sélection", "Duplicate selection"},
    {"Inverser la sélection", "Invert selection"},
    {"Zoom avant", "Zoom in"},
    {"Zoom arrière", "Zoom out"},
    {"Zoom 100 %", "Zoom 100%"},
}};

std::string_view waiting_text() { return tr("Appuyez sur une touche…", "Press a key…"); }

void end_capture(App& app) {
  app.rebinding_tool.reset();
  app.rebinding_command.reset();
}

// One grid row: the label, then the key button. The button keeps its id
// while its text changes to the waiting text. Recorded as "label = text".
bool key_row(App& app, size_t index, std::string_view label, const std::string& shown) {
  // The "###key" id is the same in every row, so the row index is what makes it unique within a
  // grid.
  ImGui::PushID(static_cast<int>(index));
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  body_text(app, label);
  ImGui::TableNextColumn();
  // ImGui takes the id only from "###" onward, so the button stays the same widget when its text
  // changes from a key name to the waiting text.
  const std::string button = shown + "###key";
  // Filling the cell gives all buttons the fixed column width set in begin_grid, whatever their
  // text.
  const bool clicked = ImGui::Button(button.c_str(), ImVec2(ImGui::GetContentRegionAvail().x, 0));
  app.widget_trace.record_item(std::string(label) + " = " + shown);
  ImGui::PopID();
  return clicked;
}

// Both grids share their column widths, so that the buttons of the two line
// up, and the buttons are wide enough for the waiting text, so that arming a
// capture does not make the window jump.
bool begin_grid(const char* id) {
  // On false no table is open, so the callers return without calling EndTable, which ImGui allows
  // only after a successful BeginTable.
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
  float label_width = 0.0f;
  // Each grid measures the labels of both lists, which is how two separate tables arrive at the
  // same width. Measuring every frame also follows a change of language.
  for (size_t i = 0; i < kBindableToolCount; ++i) {
    label_width = std::max(label_width, text_width(tool_key_label(static_cast<BindableTool>(i))));
  }
  for (size_t i = 0; i < kShortcutCommandCount; ++i) {
    label_width =
        std::max(label_width, text_width(command_key_label(static_cast<ShortcutCommand>(i))));
  }
  // The chord is a sample for the width only; the column takes the wider of it and the waiting
  // text.
  const float button = std::max(button_width(waiting_text()), button_width("Ctrl+Shift+Minus"));
  ImGui::TableSetupColumn("##label", ImGuiTableColumnFlags_WidthFixed, label_width);
  ImGui::TableSetupColumn("##key", ImGuiTableColumnFlags_WidthFixed, button);
  return true;
}

void close_button(App& app) {
  const std::string_view close = tr("Fermer", "Close");
  if (body_button(app, close, close)) {
    // Ending the capture along with the window keeps a hidden row from still waiting for a key.
    app.shortcuts_open = false;
    end_capture(app);
  }
}

}  // namespace

std::string_view tool_key_label(BindableTool tool) {
  return kToolLabels[static_cast<size_t>(tool)].get();
}

std::string_view command_key_label(ShortcutCommand command) {
  return kCommandLabels[static_cast<size_t>(command)].get();
}

void show_tool_key_rows(App& app) {
  if (!begin_grid("##tool_keys")) return;
  for (size_t i = 0; i < kBindableToolCount; ++i) {
    const auto tool = static_cast<BindableTool>(i);
    // The text is chosen before the button is drawn, so a click arms the capture now and the
    // waiting text appears on the next frame.
    const std::string shown = app.rebinding_tool == tool
                                  ? std::string(waiting_text())
                                  : std::string(key_name(app.keybindings.tool_key(tool)));
    if (key_row(app, i, tool_key_label(tool), shown)) {
      app.rebinding_tool = tool;
      app.rebinding_command.reset();
    }
  }
  ImGui::EndTable();
}

void show_command_key_rows(App& app) {
  if (!begin_grid("##command_keys")) return;
  for (size_t i = 0; i < kShortcutCommandCount; ++i) {
    const auto command = static_cast<ShortcutCommand>(i);
    std::string shown;
    if (app.rebinding_command == command) {
      shown = waiting_text();
    } else {
      const CommandBinding& binding = app.keybindings.command(command);
      std::string chord = binding.shift ? "⌘⇧" : "⌘";
      chord += key_name(binding.key);
      shown = platform_shortcut_text(chord);
    }
    if (key_row(app, i, command_key_label(command), shown)) {
      app.rebinding_command = command;
      app.rebinding_tool.reset();
    }
  }
  ImGui::EndTable();
}

void show_shortcuts_window(App& app) {
  ImGui::Dummy(ImVec2(kMinBodyWidth, 0.0f));
  body_text(app, tr("Un clic sur « Changer », puis appuyez sur la touche voulue.",
                    "Click \"Change\", then press the key you want."));
  horizontal_separator();
  show_tool_key_rows(app);
  horizontal_separator();
  body_text(app, platform_shortcut_text(tr("Commandes (⌘ + touche) :", "Commands (⌘ + key):")));
  show_command_key_rows(app);
  horizontal_separator();
  const std::string_view reset =
      tr("Réinitialiser les valeurs par défaut", "Reset to defaults");
  if (body_button(app, reset, reset)) {
    // Ending the capture as well stops a row armed earlier from rebinding a key right after the
    // reset.
    reset_shortcuts_to_defaults(app);
    end_capture(app);
  }
  horizontal_separator();
  close_button(app);
}

}  // namespace morv
