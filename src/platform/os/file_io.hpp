// Whole-file reading and the one safe way this program writes a file.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace morv {

// Writes `bytes` to a temporary file in the target's folder, flushes it to
// disk and renames it over `path` (mode 0644 before umask). On any failure the
// temporary file is removed, an existing file at `path` is left untouched and
// the error is the operating system's text.
Status write_file_atomically(const std::string& path, std::string_view bytes);

// The whole file, or the operating system's error text.
Result<std::string> read_whole_file(const std::string& path);

// Creates the folder and its missing parents; the OS error text on failure.
Status create_folders(const std::string& path);

bool file_exists(const std::string& path);

}  // namespace morv
