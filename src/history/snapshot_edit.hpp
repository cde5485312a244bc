// The whole-document edit, recorded by commands that change the document as
// a whole (canvas size, flips, image resize, frame operations). Both copies
// share their tiles and image pixels with the document, so a snapshot costs
// the document's structure, not its pixels.
#pragma once

#include <string>

#include "model/document.hpp"

namespace morv {

struct Snapshot {
  Document before;
  Document after;
  // Chosen by the recording command in the language of that moment and shown
  // as stored afterwards.
  std::string label;

  static constexpr bool kChangesGeometry = true;
  void apply(Document& doc) const { doc = after; }
  void revert(Document& doc) const { doc = before; }
};

}  // namespace morv
