// A fresh home folder under the system's temporary folder for a benchmark
// that runs the editor's saves, removed with its content at the end; the
// path stays empty when no folder could be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace morv::bench {

struct TempHome {
  std::string path;
  explicit TempHome(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempHome() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
};

}  // namespace morv::bench
