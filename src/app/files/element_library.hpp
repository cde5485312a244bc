// Adding one of the element library's ready-made shapes to the document.
#pragma once

#include <cstdint>

namespace morv {

class App;
enum class StampShape : uint8_t;

// The shape centred on the document, sized to 35 % of its shorter side (at
// least 20), in the current colour and brush width, filled when the shape
// tools' "Filled" is on; one AddStroke edit on the active layer, its colour
// first among the recent colours. Reports "Élément « name » ajouté." /
// "Element « name » added.".
void add_library_element(App& app, StampShape shape);

}  // namespace morv
