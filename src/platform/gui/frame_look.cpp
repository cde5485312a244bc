/*
 * Folds what the toolkit hands the renderer for a frame into one 64-bit value and pairs it with a
 * process-wide count of texture writes. Commands name a texture only by its id, so new pixels
 * under an old id show in that count alone. look_of gives up with a default look, equal to none,
 * at the first callback it cannot account for.
 */
#include "platform/gui/frame_look.hpp"

#include <atomic>
#include <cstring>

#include "platform/gui/gl_smoothed_draws.hpp"
#include "platform/gui/premultiplied_draw.hpp"

namespace morv {
namespace {

std::atomic<uint64_t> g_textures_written{0};

// Draws nothing but what the commands and the state they set tell.
bool plain(ImDrawCallback callback) {
  return callback == nullptr || callback == ImDrawCallback_ResetRenderState ||
         callback == premultiplied_blend_callback();
}

}  // namespace

void FrameDigest::add(const void* bytes, size_t n) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (; n >= 8; n -= 8, b += 8) {
    uint64_t word = 0;
    std::memcpy(&word, b, 8);
    mix(word);
  }
  // Runs even with no bytes left, so an empty buffer still mixes in a word. The count, 0 to 7,
  // tells a short tail from the same tail followed by zero bytes.
  uint64_t tail = 0;
  std::memcpy(&tail, b, n);
  mix(tail ^ (uint64_t{n} << 56));
}

void FrameDigest::mix(uint64_t word) {
  // The multiply carries differences only towards the high bits; the shift brings them back down
  // before the next word.
  value_ = (value_ ^ word) * 0x9E3779B97F4A7C15ull;
  value_ ^= value_ >> 29;
}

FrameLook look_of(const ImDrawData& data, const float clear[4]) {
  FrameDigest d;
  d.add(clear, sizeof(float) * 4);
  d.add_value(data.DisplayPos);
  d.add_value(data.DisplaySize);
  d.add_value(data.FramebufferScale);
  d.add_value(data.CmdListsCount);
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& list = *data.CmdLists[i];
    d.add(list.VtxBuffer.Data, sizeof(ImDrawVert) * static_cast<size_t>(list.VtxBuffer.Size));
    d.add(list.IdxBuffer.Data, sizeof(ImDrawIdx) * static_cast<size_t>(list.IdxBuffer.Size));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      d.add_value(cmd.ClipRect);
      d.add_value(cmd.TextureId);
      d.add_value(cmd.VtxOffset);
      d.add_value(cmd.IdxOffset);
      d.add_value(cmd.ElemCount);
      d.add_value(cmd.UserCallback);
      // A smoothed run draws the commands it holds, within its rectangles;
      // any other callback draws what the look cannot see.
      if (!plain(cmd.UserCallback) && !GlSmoothedDraws::add_to_digest(cmd, d)) return {};
    }
  }
  return {d.value(), textures_written(), true};
}

// Relaxed order is enough for the count itself; it publishes no other data between threads.
void note_texture_written() { g_textures_written.fetch_add(1, std::memory_order_relaxed); }

uint64_t textures_written() { return g_textures_written.load(std::memory_order_relaxed); }

}  // namespace morv
