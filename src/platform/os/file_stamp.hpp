// What tells that a file was replaced or written since it was last looked
// at, without reading it.
#pragma once

#include <cstdint>
#include <string>

namespace morv {

// A missing file has the default stamp. The inode tells an atomic replace
// apart even when size and time are the same.
struct FileStamp {
  int64_t size = -1;
  int64_t modified_ns = 0;
  int64_t inode = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp file_stamp(const std::string& path);

}  // namespace morv
