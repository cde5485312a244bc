// The texture store of the running editor, on the OpenGL context of the
// window. A name keeps its texture object when it is uploaded again, so a
// handle already given to this frame's draws stays good; an upload of the
// same size writes into the storage already allocated.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "platform/gui/gl_storage_worker.hpp"
#include "platform/gui/texture_store.hpp"

namespace morv {

// Whether the current GL context draws on the processor (the renderer's own
// name says so: llvmpipe, softpipe, swrast); false without a context.
bool gl_renderer_is_software();

class GlTextureStore final : public TextureStore {
 public:
  // Reads the device's largest side from the current context; without one
  // every upload is refused (and nothing is ever given to the device).
  GlTextureStore();
  ~GlTextureStore() override;
  GlTextureStore(const GlTextureStore&) = delete;
  GlTextureStore& operator=(const GlTextureStore&) = delete;

  Result<TextureInfo> upload(std::string_view name, uint32_t width, uint32_t height,
                             std::span<const uint8_t> rgba, SourceAlpha alpha,
                             TextureFiltering filtering) override;
  Result<void> update(std::string_view name, PixelRect rect, std::span<const uint8_t> image,
                      uint32_t image_width) override;
  Result<TextureInfo> allocate(std::string_view name, uint32_t width, uint32_t height,
                               TextureFiltering filtering) override;
  // The storage made on a thread of its own, on a context sharing this
  // one's objects (made by the first call); where the driver gives no such
  // context, made here as allocate does.
  Result<TextureInfo> allocate_later(std::string_view name, uint32_t width, uint32_t height,
                                     TextureFiltering filtering) override;
  bool storage_ready(std::string_view name) override;
  // The storage thread's context and the framebuffers (with the check of
  // the driver's filter) that refresh_mipmaps over a rectangle uses.
  void prepare_large_textures() override;
  void refresh_mipmaps(std::string_view name) override;
  std::optional<TextureInfo> find(std::string_view name) const override;
  void release(std::string_view name) override;
  void rename(std::string_view from, std::string_view to) override;
  // Whether allocate_later has made storage away from this thread so far.
  bool makes_storage_elsewhere() const { return worker_ && worker_->usable(); }

 private:
  struct Held {
    TextureInfo info;
    bool mipmaps = false;    // filtered through mipmaps
    PixelRect stale;         // what updates wrote since the last rebuild
    bool immutable = false;  // made by allocate: its size and levels are fixed
    bool pending = false;    // its storage is being made by the worker
  };
  struct Framebuffers;
  // Brings the smaller levels up to date over `stale` alone; false when the
  // device cannot, and nothing was written.
  bool refresh_mipmaps_over(const Held& held);
  // Each made once, on first use or ahead; the worker may be left without.
  void open_worker();
  Framebuffers& open_framebuffers();
  struct Bound {
    unsigned int id;
    int previous;
    bool mipmaps;
  };
  Result<Bound> bind_named(std::string_view name, TextureFiltering filtering);
  // The storage of every level of the bound texture.
  void make_storage(uint32_t width, uint32_t height, int levels);
  std::map<std::string, Held, std::less<>> live_;
  uint32_t max_side_ = 0;
  void (*generate_mipmap_)(unsigned int target) = nullptr;
  void (*tex_storage_)(unsigned int target, int levels, unsigned int format, int width,
                       int height) = nullptr;
  std::unique_ptr<Framebuffers> framebuffers_;
  std::unique_ptr<GlStorageWorker> worker_;
  bool worker_tried_ = false;
  // Whether a rebuild over a rectangle halves levels on the processor:
  // answered by the worker's context, or here when there is no worker.
  static constexpr int kFilterUnknown = 0, kFilterOnCpu = 1, kFilterOnDriver = 2;
  std::shared_ptr<std::atomic<int>> driver_filter_ =
      std::make_shared<std::atomic<int>>(kFilterUnknown);
};

}  // namespace morv
