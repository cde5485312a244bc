// Whole-document commands of the Image menu that are not resize or flip: the
// table of named document sizes and the trim of empty borders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morv {

class App;

struct DocumentSizePreset {
  std::string name;  // in the language current when the table was built
  uint32_t width = 0;
  uint32_t height = 0;
};

struct DocumentSizePresetGroup {
  std::string title;
  std::vector<DocumentSizePreset> presets;  // in menu order
};

// The named sizes in menu order, built anew on each call so that a change of
// language shows at once.
std::vector<DocumentSizePresetGroup> document_size_presets();

// A preset's menu text: "<name> (<w>×<h>)".
std::string document_size_preset_label(const DocumentSizePreset& preset);

// Crops the document to the box of what its visible layers draw (any alpha
// above 0 counts, the background and the edited text left out) as one
// Snapshot "Rogner les bords vides" / "Trim empty borders". Every layer list,
// the animation frames' included, and the guides move with the content, by
// whole pixels. A fully transparent document or content on all four sides
// only reports; a failed render reports an error and changes nothing.
void trim_empty_borders(App& app);

}  // namespace morv
