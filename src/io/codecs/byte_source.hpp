// Where the picture decoders read their bytes from: a file through a small
// buffer, or memory. The decoders see only this interface, so tests and the
// fuzz target feed them bytes exactly as a file would.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace morv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `count` bytes from the current position and moves past them.
  // Fewer bytes than asked mean the end of the data or a read error (then
  // `read_error` is not empty).
  virtual size_t read(uint8_t* out, size_t count) = 0;
  // Moves to an absolute position; false beyond the end.
  virtual bool seek(uint64_t position) = 0;
  virtual uint64_t position() const = 0;
  // The total size, known when the source is opened.
  virtual uint64_t size() const = 0;
  // The operating system's text of the last failed read, empty otherwise.
  virtual const std::string& read_error() const = 0;
};

// Bytes held by the caller, who keeps them alive while the source is used.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t read(uint8_t* out, size_t count) override;
  bool seek(uint64_t position) override;
  uint64_t position() const override { return pos_; }
  uint64_t size() const override { return bytes_.size(); }
  const std::string& read_error() const override { return no_error_; }

 private:
  std::span<const uint8_t> bytes_;
  uint64_t pos_ = 0;
  std::string no_error_;
};

// A file opened for reading through an 8 KiB buffer. Owns its descriptor.
class FileSource final : public ByteSource {
 public:
  // The operating system's text when the path cannot be opened for reading
  // (a folder included).
  static Result<FileSource> open(const std::string& path);
  FileSource(FileSource&& other) noexcept;
  FileSource& operator=(FileSource&&) = delete;
  FileSource(const FileSource&) = delete;
  ~FileSource() override;

  size_t read(uint8_t* out, size_t count) override;
  bool seek(uint64_t position) override;
  uint64_t position() const override { return buffer_start_ + buffer_pos_; }
  uint64_t size() const override { return size_; }
  const std::string& read_error() const override { return error_; }

 private:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size), buffer_(kBufferSize) {}
  bool refill();

  static constexpr size_t kBufferSize = 8192;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t buffer_start_ = 0;  // file offset of buffer_[0]
  size_t buffer_len_ = 0;
  size_t buffer_pos_ = 0;
  std::string error_;
};

// The whole content of the source from its current position; the caller
// judges the size (ByteSource::size) first. A read error gives its text.
Result<std::vector<uint8_t>> read_all(ByteSource& source);

}  // namespace morv
