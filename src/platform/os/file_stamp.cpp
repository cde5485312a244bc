/*
 * Takes a file's stamp from one stat call, which follows symbolic links; any failure, not just a
 * missing file, gives the default stamp.
 */
#include "platform/os/file_stamp.hpp"

#include <sys/stat.h>

namespace morv {

FileStamp file_stamp(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {.size = static_cast<int64_t>(st.st_size),
          .modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                         st.st_mtim.tv_nsec,
          .inode = static_cast<int64_t>(st.st_ino)};
}

}  // namespace morv
