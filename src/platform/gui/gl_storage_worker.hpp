// Texture storage made on a thread of its own, so that no frame waits while
// the driver reserves and clears a large picture's levels (85 MB for 4096²,
// about 0.3 s on a software driver), nor while it unmaps one let go. The
// thread has a GL context sharing objects with the window's, current on a
// small hidden window of its own.
// It is the one thread the editor starts itself, outside the job runners of
// src/jobs/: a GL context is bound to one thread for its whole life, and a
// oneTBB worker that runs a job may be any thread, and other work besides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace morv {

class GlStorageWorker {
 public:
  using TexStorage = void (*)(unsigned int target, int levels, unsigned int format, int width,
                              int height);
  // The storage of one texture: its name, made by the interface thread and
  // bound by no context yet; the worker binds it, sets its filtering and
  // makes its levels.
  struct Job {
    unsigned int id = 0;
    int levels = 1;
    int width = 0, height = 0;
    // The texture is deleted there instead: the driver then frees its
    // memory on that thread.
    bool dispose = false;
  };
  enum class State : uint8_t { Pending, Ready, Failed };

  // Opened on the thread whose context is current, which it shares with;
  // nullptr when the driver gives no shared context (the storage is then
  // made where it is asked for). `first`, when given, runs on the worker's
  // context before any storage: a question about the driver that would
  // hold up a frame (it is not run when the context cannot be made
  // current).
  static std::unique_ptr<GlStorageWorker> open(TexStorage tex_storage,
                                               std::function<void()> first = {});
  // Joins the thread (after the storage it is making), then deletes its
  // context and window; the calling thread's context stays current.
  ~GlStorageWorker();
  GlStorageWorker(const GlStorageWorker&) = delete;
  GlStorageWorker& operator=(const GlStorageWorker&) = delete;

  void start(const Job& job);
  // Never waits. Ready once the storage is made and the driver has
  // finished with it, so that a context that binds the texture afterwards
  // sees it whole; Failed when the worker could not make it (the texture is
  // then still the caller's, with or without storage). Either is told once.
  State poll(unsigned int id);
  // The caller is done with the texture: deleted now when the worker never
  // touched it or has finished, else by the worker when it has. Never
  // touched by the worker afterwards, whatever name the driver gives next.
  void cancel(unsigned int id);
  // The caller is done with a texture whose storage is made (by anyone):
  // deleted on the worker's thread, where the software driver unmaps a
  // large picture's memory instead of in a frame. Never touched by the
  // caller afterwards.
  void dispose(unsigned int id);
  // False once the thread could not make its context current: the next
  // textures are better made where they are asked for.
  bool usable() const;

 private:
  struct Impl;
  explicit GlStorageWorker(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace morv
