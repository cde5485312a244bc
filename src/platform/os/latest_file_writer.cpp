#include "platform/os/latest_file_writer.hpp"

#include <utility>

#include "platform/os/file_io.hpp"

namespace morv {

LatestFileWriter::LatestFileWriter(std::string path)
    : path_(std::move(path)), thread_([this] { run(); }) {}

LatestFileWriter::~LatestFileWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LatestFileWriter::replace_with(std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
  }
  changed_.notify_all();
}

void LatestFileWriter::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pending_ && !writing_; });
}

void LatestFileWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stopping_; });
    if (!pending_) return;
    std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    (void)write_file_atomically(path_, text, NewFileMode::Shared, Flush::No);
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace morv
