// The slow half of an export as a long job: what needs the App's compositor
// or text engine (flattening) stays on the interface thread, and the encoding
// and the write run in the background with progress and Cancel. (The
// animations render their frames in their job, with text services of its
// own.) A cancel seen before the write leaves any file at the path as it
// was; the write itself is atomic, so a failure does too.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "jobs/work_progress.hpp"

namespace morv {

class App;

// Encodes and writes from what it captured (never the App); the status line
// on success, else the reason. Stops early once `progress` is cancelled.
using ExportWork = std::function<Result<std::string>(ProgressSpan progress)>;

// Runs `work` as the job `name`. Its text becomes the status; a failure
// "<failed> : <reason>" with the error flag, running out of memory "<failed>
// : mémoire insuffisante" / "<failed> : out of memory". False (with the
// waiting status) when another job runs.
bool start_export_job(App& app, std::string name, std::string failed, ExportWork work);

// The bytes as the atomic write takes them.
inline std::string_view bytes_text(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace morv
