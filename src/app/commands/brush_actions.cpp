/*
 * Moves brushes between the current settings, the user's preset list and files. The two imports
 * open a dialog and leave the reading to a callback that receives the chosen path. Saving and
 * importing first remove the presets of the same name and then append, so the newest one stands
 * alone at the end. Changes to the list finish with store, which comes after the status message so
 * that a failure reported while writing is not covered by it.
 */
#include "app/commands/brush_actions.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/app_settings.hpp"
#include "app/brush_size_range.hpp"
#include "app/files/file_choice.hpp"
#include "app/files/image_import_actions.hpp"
#include "base/i18n.hpp"
#include "base/labelled.hpp"
#include "io/image_import.hpp"
#include "base/num.hpp"
#include "platform/os/file_dialogs.hpp"
#include "platform/os/file_io.hpp"
#include "prefs/settings_json.hpp"
#include "prefs/settings_store.hpp"
#include "base/text_util.hpp"

namespace morv {
namespace {

// What the brush imports do with the chosen file.
void import_brush_file(App& app, const std::string& path);
void import_brush_stamp_file(App& app, const std::string& path);

}  // namespace
namespace {

// A brush file holds a few small records; anything this large is not one,
// and refusing it before reading keeps a wrong pick from filling memory.
constexpr uint64_t kMaxBrushFileBytes = uint64_t{16} << 20;

// Removes every match, compared exactly, and keeps the order of the others. `name` must not point
// into a preset of this list, because erasing moves the strings while they are still being
// compared.
void remove_named(std::vector<BrushPreset>& presets, std::string_view name) {
  std::erase_if(presets, [&](const BrushPreset& p) { return p.name == name; });
}

void store(App& app) {
  set_brush_presets(app, app.brush_presets);
}


Result<std::string> read_brush_file(const std::string& path) {
  // The limit is 16 × 1,048,576 = 16,777,216 bytes.
  Result<std::string> text = read_whole_file(path, kMaxBrushFileBytes);
  if (!text) return Error{text.error()};
  // Checked here so that the JSON reader only receives valid UTF-8.
  if (!is_valid_utf8(*text)) {
    return Error{std::string(tr("le texte n'est pas en UTF-8", "the text is not UTF-8"))};
  }
  return text;
}

}  // namespace

void apply_brush_preset(App& app, const BrushPreset& preset) {
  // Only the current width is clamped; hardness, pressure strength and stabilization are taken as
  // stored.
  app.brush_width = clamp_to_range(preset.width, kBrushWidthMin, kBrushWidthMax);
  app.hardness = preset.hardness;
  app.pressure_strength = preset.pressure_strength;
  app.stabilization = preset.stabilization;
  std::string text(tr("Pinceau appliqué", "Brush applied"));
  text += " « ";
  text += preset.name;
  text += " ».";
  app.set_status(std::move(text));
}

void save_brush_preset(App& app) {
  // `typed` owns the text once the field is emptied, and `name` is a view into it.
  const std::string typed = std::exchange(app.brush_preset_name_input, std::string());
  const std::string_view name = trim_unicode(typed);
  if (name.empty()) {
    app.set_status(tr("Donne un nom au pinceau.", "Give the brush a name."));
    return;
  }
  // The values are positional, with stabilization before pressure_strength; a change in the member
  // order of BrushPreset must be followed here.
  BrushPreset preset{std::string(name), app.brush_width, app.hardness, app.stabilization,
                     app.pressure_strength};
  // Must come before the push, which moves the name out of `preset` and would otherwise put the
  // new entry among those removed.
  remove_named(app.brush_presets, preset.name);
  app.brush_presets.push_back(std::move(preset));
  app.set_status(tr("Pinceau enregistré.", "Brush saved."));
  store(app);
}

void import_brush_presets(App& app, FileDialogs& dialogs) {
  const std::vector<FileFilter> filters{
      {std::string(tr("Pinceaux Morvantine", "Morvantine brushes")), {"json"}}};
  // The callback captures nothing and receives the App as a parameter, so it does not depend on
  // the locals of this call. A cancelled dialog gives no path.
  choose_file_to_open(app, dialogs, std::string(tr("Importer…", "Import…")), filters,
                      [](App& app, std::optional<std::string> path) {
                        if (path) import_brush_file(app, *path);
                      });
}

namespace {

// Reads and parses the whole file before touching the list, so neither failure can leave a partial
// import.
void import_brush_file(App& app, const std::string& path) {
  const Result<std::string> text = read_brush_file(path);
  if (!text) {
    app.set_error(labelled(tr("fichier illisible", "unreadable file"), text.error()));
    return;
  }
  Result<std::vector<BrushPreset>> read = deserialize_brush_file(*text);
  if (!read) {
    app.set_error(
        labelled(tr("fichier de pinceau JSON invalide", "invalid brush JSON file"), read.error()));
    return;
  }
  // Presets go in one by one, so when a name occurs twice in the file the later record replaces
  // the earlier one.
  for (BrushPreset& preset : *read) {
    remove_named(app.brush_presets, preset.name);
    app.brush_presets.push_back(std::move(preset));
  }
  // Moving the presets out leaves the size of the vector unchanged, so this still counts the
  // records read.
  app.set_status(std::to_string(read->size()) + " " +
                 std::string(tr("pinceau(x) importé(s).", "brush(es) imported.")));
  store(app);
}

}  // namespace

void delete_brush_presets_named(App& app, std::string_view name) {
  remove_named(app.brush_presets, name);
  // The list is stored even when no preset had that name.
  store(app);
}

BrushStamp brush_stamp_from_rgba(uint32_t width, uint32_t height,
                                 std::span<const uint8_t> rgba) {
  BrushStamp stamp{width, height, {}};
  // Widened before multiplying, so the product is not computed in 32 bits, where large dimensions
  // would wrap.
  const size_t pixels = size_t{width} * height;
  stamp.coverage.assign(pixels, 0);
  // Counts whole pixels only: for a 2 × 2 stamp, 10 bytes give 10 / 4 = 2 pixels, and the other
  // two keep coverage 0.
  const size_t given = std::min(pixels, rgba.size() / 4);
  for (size_t i = 0; i < given; ++i) {
    const uint8_t* p = rgba.data() + i * 4;
    // The written order of the formula, in floats: the last bit decides
    // halves such as the red primary's 76.245.
    const float alpha = static_cast<float>(p[3]) / 255.0f;
    const float luminance = 0.114f * static_cast<float>(p[2]) +
                            0.587f * static_cast<float>(p[1]) +
                            0.299f * static_cast<float>(p[0]);
    // Bright opaque pixels give the most coverage, black or transparent ones none. Pure red at
    // alpha 128 gives 128 / 255 × 76.245 ≈ 38.27, stored as 38.
    stamp.coverage[i] = round_byte(alpha * luminance);
  }
  return stamp;
}

void import_brush_stamp(App& app, FileDialogs& dialogs) {
  choose_file_to_open(app, dialogs, std::string(tr("Importer…", "Import…")), image_file_filters(),
                      [](App& app, std::optional<std::string> path) {
                        if (path) import_brush_stamp_file(app, *path);
                      });
}

namespace {

void import_brush_stamp_file(App& app, const std::string& path) {
  const Result<SharedPixels> picked = load_image_file(path);
  if (!picked) {
    app.set_error(labelled(tr("Image refusée", "Image rejected"), picked.error()));
    return;
  }
  const SharedPixels& image = *picked;
  // Builds a new stamp instead of changing the current one, so anything still sharing the old
  // stamp keeps it intact.
  app.brush_stamp = std::make_shared<const BrushStamp>(
      brush_stamp_from_rgba(image->width, image->height, image->bytes));
  app.set_status(tr("Tampon de brosse importé.", "Brush stamp imported."));
}

}  // namespace

// Releases only the App's reference; without a stamp this does nothing.
void remove_brush_stamp(App& app) { app.brush_stamp.reset(); }

}  // namespace morv
