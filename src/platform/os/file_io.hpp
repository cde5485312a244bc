// Whole-file reading and the one safe way this program writes a file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "jobs/work_progress.hpp"
#include "model/image_size.hpp"

namespace morv {

// The permission bits of a file written for the first time (before the
// umask): projects and exports are readable by others, the settings and the
// recovery copy of the user's work are not.
enum class NewFileMode : uint16_t { Shared = 0644, Private = 0600 };

// Whether a write waits until its bytes and its new name are on the disk, so
// that they survive a power cut, or only replaces the file whole for its
// next reader: for diagnostics written every frame, whose flush would wait
// behind every other write and read of the disk.
enum class Flush : uint8_t { ToDisk, No };

// Writes `bytes` to a temporary file ".morvtmp-" plus a random part, created
// in the target's folder, flushes it to disk, renames it over the target and
// flushes the folder, so that the new name survives a power cut. The target
// is the file `path` names: through a symbolic link, the link's target is
// replaced and the link kept. A file that exists keeps its permission bits
// and, where the process may set them, its owner and group; a new file gets
// `new_mode`. On any failure the temporary file is removed, an existing file
// is left untouched and the error is the operating system's text. With
// Flush::No nothing is flushed.
Status write_file_atomically(const std::string& path, std::string_view bytes,
                             NewFileMode new_mode = NewFileMode::Shared,
                             Flush flush = Flush::ToDisk);
// The same with the content made piece by piece: `produce` hands each piece,
// in order, to the function it is given, which writes it and returns its
// status. A failure of either (the first failing piece's status, or
// produce's own) is the result, with nothing replaced.
using FilePieceWriter = std::function<Status(std::string_view)>;
Status write_file_atomically(const std::string& path,
                             const std::function<Status(const FilePieceWriter&)>& produce,
                             NewFileMode new_mode = NewFileMode::Shared);

// The whole file, or an error text: the operating system's, or "n'est pas un
// fichier" / "not a regular file" for anything but a regular file or a
// folder (a pipe or a device is never read, and opening one never blocks),
// or "fichier trop gros" / "file too large" with both sizes above `max_bytes`.
// Reports the bytes read into `progress`; once it is cancelled the read stops
// with an error nobody shows.
Result<std::string> read_whole_file(const std::string& path,
                                    uint64_t max_bytes = kMaxReadFileBytes,
                                    ProgressSpan progress = {});

// Creates the folder and its missing parents; the OS error text on failure.
Status create_folders(const std::string& path);

bool file_exists(const std::string& path);

// As create_folders, every folder it makes with mode 0700: for the per-user
// folders, whose files are the user's alone. An existing folder keeps its mode.
Status create_private_folders(const std::string& path);

// The regular files directly in `folder` (links are not followed) with their
// last-modification times in nanoseconds since the epoch; empty when the
// folder cannot be read.
struct FolderFile {
  std::string name;
  int64_t modified_ns = 0;
};
std::vector<FolderFile> regular_files_in(const std::string& folder);

// Removes from `folder` the regular files named ".morvtmp-…" (the temporary
// files of write_file_atomically)
// that nothing has written to for a few minutes: what a killed or failed
// write left. Links and folders are never followed or removed, and a file
// another running editor is writing right now is left alone. Failures are
// ignored; returns how many files went.
size_t remove_stale_temporary_files(const std::string& folder);

// remove_stale_temporary_files in the folder where a write of each file puts
// its temporary (beside the end of the file's links), each folder once: what
// a killed save left beside a project. Returns how many files went.
size_t remove_stale_temporaries_beside(const std::vector<std::string>& files);

// Gives the file at `path` (not what a link there points to) a new
// temporary's name in its folder, as write_file_atomically names its
// temporaries: its own name is free at once, and the file can be removed
// later, on any thread; if that never happens, the start's removal of stale
// temporaries takes it. The new path; none when nothing moved (no such file,
// or a file system that cannot rename without replacing).
std::optional<std::string> rename_to_temporary(const std::string& path);

// Whether the folder where a write of `file` puts its temporary holds one,
// however young: a write there may be running or may have been killed
// moments ago. False when the folder cannot be read.
bool temporary_beside(const std::string& file);

}  // namespace morv
