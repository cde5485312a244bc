// The canvas's composite texture: a composed page written into it, at once
// or in bands over the next frames, and what of it may be drawn meanwhile.
// Writing a large picture costs the interface thread about as much as
// copying its bytes (a page of 8192² holds 256 MB), so past the cache's
// upload_piece_bytes it never happens in one frame.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/gui/texture_store.hpp"
#include "platform/os/clock.hpp"
#include "render/compositor.hpp"
#include "render/painter.hpp"
#include "render/view_transform.hpp"

namespace morv {

// The composite's name in the texture store.
inline constexpr const char* kCompositeTexture = "composite";

// Lets go of the texture and of what was still to be written into it.
void release_composite_texture(TextureStore& textures, CompositorCache& cache);

// Where storage is made for a page told ahead, until the page lands.
inline constexpr const char* kTextureAhead = "composite-ahead";

// Each frame, after the composite's writing: makes the storage of a large
// page told in `told` (width << 32 | height, taken) by a job still
// running, whose making would
// otherwise hold up its showing by a software driver's 0.2–0.4 s for a
// photo page; lets go of storage made ahead that neither a running job nor
// the `composed` page (0 × 0 when the canvas draws no composite) can still
// use. write_composite takes it for a picture of its size.
void make_storage_ahead(TextureStore& textures, CompositorCache& cache,
                        std::atomic<uint64_t>& told, bool job_running, Size2u composed);

// Writes the next bands of the queued picture, if its storage is ready:
// one, then more while the cache's upload_band_seconds by `clock` last.
void write_upload_bands(TextureStore& textures, CompositorCache& cache, const Clock& clock);

// Writes `image` into the texture, or queues it to be written in bands:
// only the cache's canvas damage where the texture holds the rest already
// (`present`: the store still has it). Clears the damage and says true once
// the texture holds or will hold the picture; false when the store refused.
bool write_composite(TextureStore& textures, CompositorCache& cache, const CompositeImage& image,
                     bool present);

// Paints the texture over the page of `page` size, only its written rows
// while a new storage is still being filled; false when there is no
// texture to paint.
bool paint_composite_texture(TextureStore& textures, const CompositorCache& cache, Size2u page,
                             Painter& content, const ViewTransform& view);

}  // namespace morv
