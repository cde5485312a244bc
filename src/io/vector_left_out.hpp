// What the vector exports (SVG, vector PDF) leave out of a document as it
// shows on the canvas, so that their success message says so.
#pragma once

#include <string>

#include "model/document.hpp"

namespace morv {

// The kinds of shown content a vector file does not carry, each true when
// a visible layer of the document holds some.
struct VectorLeftOut {
  bool adjustments = false;
  bool masks = false;
  bool pixels = false;
  bool fills = false;
  bool styles = false;
  bool blend_modes = false;  // other than Normal
  bool pictures = false;     // too large for the file (set by the export that found them)
  friend bool operator==(const VectorLeftOut&, const VectorLeftOut&) = default;
};

// The layer-level kinds of the document's shown layers (pictures stay false).
VectorLeftOut vector_left_out(const Document& document);

// One sentence naming the kinds present, in a fixed order: "Non exporté en
// vectoriel : réglages, masques, pixels." / "Not written as vector:
// adjustments, masks, pixels."; empty when nothing is left out.
std::string vector_left_out_sentence(const VectorLeftOut& left_out);

}  // namespace morv
