#include "platform/gui/gl_storage_worker.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gui/gl_program.hpp"
#include "platform/gui/repaint.hpp"

namespace morv {

struct GlStorageWorker::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  TexStorage tex_storage = nullptr;
  std::function<void()> first;
  GLsync (*fence_sync)(GLenum, GLbitfield) = nullptr;
  GLenum (*client_wait_sync)(GLsync, GLbitfield, GLuint64) = nullptr;
  void (*delete_sync)(GLsync) = nullptr;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> queue;
  unsigned int running = 0;
  bool running_cancelled = false;
  std::map<unsigned int, GLsync> finished;  // made (its fence) or failed (none), not yet told
  bool stop = false;
  std::atomic<bool> broken{false};
  std::thread thread;

  ~Impl() {
    if (thread.joinable()) {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      wake.notify_all();
      thread.join();
    }
    if (SDL_GL_GetCurrentContext() != nullptr) {
      for (const auto& [id, sync] : finished) {
        if (sync != nullptr) delete_sync(sync);
      }
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
  }

  // The storage made and the driver done with it; nullptr when refused.
  GLsync make(const Job& job) {
    clear_gl_errors();
    glBindTexture(GL_TEXTURE_2D, job.id);
    set_picture_sampling(job.levels > 1);
    tex_storage(GL_TEXTURE_2D, job.levels, GL_RGBA8, job.width, job.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) return nullptr;
    GLsync sync = fence_sync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (sync == nullptr) return nullptr;
    // Waited for here rather than by a frame, which then finds it signalled
    // once woken.
    constexpr GLuint64 kTenthOfASecond = 100'000'000;
    GLenum waited = GL_TIMEOUT_EXPIRED;
    while (waited == GL_TIMEOUT_EXPIRED) {
      waited = client_wait_sync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kTenthOfASecond);
    }
    if (waited == GL_WAIT_FAILED) {
      delete_sync(sync);
      return nullptr;
    }
    return sync;
  }

  void run() {
    const bool current = SDL_GL_MakeCurrent(window, context) == 0;
    if (!current) broken = true;
    if (current && first) first();
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stop || !queue.empty(); });
        if (stop) {
          // Names whose storage is still queued belong to their store, which
          // deletes them; those given up to the worker are its own.
          for (const Job& left : queue) {
            if (left.dispose && current) glDeleteTextures(1, &left.id);
          }
          break;
        }
        job = queue.front();
        queue.pop_front();
        // A deletion is nobody's to poll or cancel.
        if (!job.dispose && current) {
          running = job.id;
          running_cancelled = false;
        } else if (!job.dispose) {
          finished[job.id] = nullptr;
        }
      }
      if (job.dispose) {
        // Without a context the name stays until the end of the process.
        if (current) {
          glDeleteTextures(1, &job.id);
          glFlush();
        }
        continue;
      }
      if (!current) {
        request_repaint();
        continue;
      }
      GLsync sync = make(job);
      {
        std::lock_guard lock(mutex);
        if (running_cancelled) {
          // Nobody else holds the name any more: deleted here, it is never
          // touched once the driver gives it out again.
          if (sync != nullptr) delete_sync(sync);
          glDeleteTextures(1, &job.id);
          glFlush();
        } else {
          finished[job.id] = sync;
        }
        running = 0;
      }
      request_repaint();
    }
    if (current) SDL_GL_MakeCurrent(window, nullptr);
    // SDL keeps a thread's current window and context (and its error text)
    // in per-thread storage that only the threads SDL starts give back by
    // themselves: without this each worker's ending leaks it.
    SDL_TLSCleanup();
  }
};

GlStorageWorker::GlStorageWorker(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlStorageWorker::~GlStorageWorker() = default;

std::unique_ptr<GlStorageWorker> GlStorageWorker::open(TexStorage tex_storage,
                                                       std::function<void()> first) {
  SDL_Window* const window = SDL_GL_GetCurrentWindow();
  const SDL_GLContext shared = SDL_GL_GetCurrentContext();
  if (window == nullptr || shared == nullptr || tex_storage == nullptr) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->tex_storage = tex_storage;
  impl->first = std::move(first);
  if (!(load_gl_function(impl->fence_sync, "glFenceSync") &&
        load_gl_function(impl->client_wait_sync, "glClientWaitSync") &&
        load_gl_function(impl->delete_sync, "glDeleteSync"))) {
    return nullptr;
  }
  // A context is current on a drawable: a window of its own, hidden, and
  // not titled as the editor's, by which scripts find the editor.
  impl->window =
      SDL_CreateWindow("texture storage", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (impl->window == nullptr) return nullptr;
  int share_before = 0;
  SDL_GL_GetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, &share_before);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  impl->context = SDL_GL_CreateContext(impl->window);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share_before);
  // A context is made current where it is made; it belongs to the worker's
  // thread.
  SDL_GL_MakeCurrent(window, shared);
  if (impl->context == nullptr) return nullptr;
  Impl* const raw = impl.get();
  try {
    impl->thread = std::thread([raw] { raw->run(); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return std::unique_ptr<GlStorageWorker>(new GlStorageWorker(std::move(impl)));
}

void GlStorageWorker::start(const Job& job) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(job);
  }
  impl_->wake.notify_one();
}

GlStorageWorker::State GlStorageWorker::poll(unsigned int id) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->finished.find(id);
  if (it == impl_->finished.end()) return State::Pending;
  const GLsync sync = it->second;
  if (sync == nullptr) {
    impl_->finished.erase(it);
    return State::Failed;
  }
  const GLenum waited = impl_->client_wait_sync(sync, 0, 0);
  if (waited == GL_TIMEOUT_EXPIRED) return State::Pending;
  impl_->delete_sync(sync);
  impl_->finished.erase(it);
  return waited == GL_WAIT_FAILED ? State::Failed : State::Ready;
}

void GlStorageWorker::dispose(unsigned int id) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(Job{.id = id, .dispose = true});
  }
  impl_->wake.notify_one();
}

void GlStorageWorker::cancel(unsigned int id) {
  std::lock_guard lock(impl_->mutex);
  auto& queue = impl_->queue;
  if (const auto it =
          std::find_if(queue.begin(), queue.end(), [&](const Job& job) { return job.id == id; });
      it != queue.end()) {
    queue.erase(it);
    glDeleteTextures(1, &id);
  } else if (impl_->running == id) {
    impl_->running_cancelled = true;
  } else if (const auto done = impl_->finished.find(id); done != impl_->finished.end()) {
    if (done->second != nullptr) impl_->delete_sync(done->second);
    impl_->finished.erase(done);
    glDeleteTextures(1, &id);
  }
}

bool GlStorageWorker::usable() const { return !impl_->broken; }

}  // namespace morv
