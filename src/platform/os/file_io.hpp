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

// As create_folders, every folder it makes with mode 0700: for the per-user
// folders, whose files are the user's alone. An existing folder keeps its mode.
Status create_private_folders(const std::string& path);

// Removes from `folder` the regular files named ".morvtmp-…" (the temporary
// files of write_file_atomically)
// that nothing has written to for a few minutes: what a killed or failed
// write left. Links and folders are never followed or removed, and a file
// another running editor is writing right now is left alone. Failures are
// ignored; returns how many files went.
size_t remove_stale_temporary_files(const std::string& folder);

}  // namespace morv
