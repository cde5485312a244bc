// Reading a large file on several cores at once, into a buffer that is not
// cleared first: the project reader's hundreds of megabytes land in pages
// never touched before, whose faults then spread over the cores.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "model/image_size.hpp"
#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

// A file's bytes in a buffer of their own, writable by their reader.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  std::span<char> span() const { return {data.get(), size}; }
  std::string_view view() const { return {data.get(), size}; }
};

// read_whole_file's bytes and failures, read by parts on all cores. A file
// whose size changes while it is read is read again through
// read_whole_file, which follows it to its end under the same cap.
Result<FileBytes> read_file_in_parts(const std::string& path,
                                     uint64_t max_bytes = kMaxReadFileBytes,
                                     ProgressSpan progress = {});

}  // namespace morv
