// What a frame shows, told apart cheaply, so that a frame showing what the
// last frame drawn showed need not be drawn again: on a software renderer,
// drawing the window is most of a frame's processor time, and a redraw in
// batches behind the picture shown (a zoom step on thousands of strokes)
// asks for frame after frame whose picture does not change.
//
// A frame's look is a digest of its draw data (the toolkit's vertices,
// indices and commands, and the window's size), of the colour the window is
// cleared to, and the count of writes to textures' pixels so far. Every
// write to a texture the window may sample is counted
// (note_texture_written). A command whose callback draws what the digest
// cannot see (strokes kept on the device) makes the frame's look unlike any
// other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imgui.h"

namespace morv {

// A 64-bit digest of bytes added in order.
class FrameDigest {
 public:
  void add(const void* bytes, size_t n);
  template <class T>
  void add_value(const T& value) {
    add(&value, sizeof value);
  }
  uint64_t value() const { return value_; }

 private:
  void mix(uint64_t word);
  uint64_t value_ = 0x243F6A8885A308D3ull;
};

struct FrameLook {
  uint64_t digest = 0;
  uint64_t textures_written = 0;
  // False when a command draws what the digest does not cover.
  bool comparable = false;

  // Whether the two frames show the very same pixels.
  bool same_as(const FrameLook& other) const {
    return comparable && other.comparable && digest == other.digest &&
           textures_written == other.textures_written;
  }
};

// The look of a frame whose draw data is `data`, drawn over `clear`.
FrameLook look_of(const ImDrawData& data, const float clear[4]);

// Counts a write to the pixels of a texture (its storage made, replaced,
// drawn into or freed); from any thread.
void note_texture_written();
uint64_t textures_written();

}  // namespace morv
