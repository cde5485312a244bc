/*
 * Sets up a writer whose callback reads path_ through this, so path_ must be initialised before
 * it.
 */
#include "platform/os/latest_file_writer.hpp"

#include <utility>

#include "platform/os/file_io.hpp"

namespace morv {

LatestFileWriter::LatestFileWriter(std::string path)
    : path_(std::move(path)), writer_([this](const std::string& text) {
        return write_file_atomically(path_, text, NewFileMode::Shared, Flush::No);
      }) {}

}  // namespace morv
