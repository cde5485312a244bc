// Commands that compose the document or build from input run their body
// through run_guarding_memory: running out of memory half way becomes that
// command's own error, never the end of the editor. Bodies change the
// document only by their last step (one push_edit or install), so a body cut
// short leaves it as it was.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "base/labelled.hpp"
#include "io/memory_budget.hpp"
#include "io/project_file.hpp"
#include "render/compositor.hpp"

namespace morv {

// "<failure> : mémoire insuffisante" / "<failure> : out of memory".
inline std::string out_of_memory_error(std::string_view failure) {
  return labelled(failure, out_of_memory_text());
}

template <class F>
bool run_guarding_memory(App& app, std::string_view failure, F&& body) {
  try {
    body();
    return true;
  } catch (const std::bad_alloc&) {
    app.set_error(out_of_memory_error(failure));
    return false;
  }
}

// Asks the process's memory budget for `bytes`; a refusal becomes the
// command's error, "<failure> : mémoire insuffisante (N Mo nécessaires, M Mo
// disponibles)".
inline bool ask_memory_budget(App& app, uint64_t bytes, std::string_view failure) {
  const Status fits = MemoryBudget::process().ask(bytes, out_of_memory_error(failure));
  if (!fits) app.set_error(fits.error());
  return bool(fits);
}

// What exporting the document as a picture of `out` pixels holds at its
// peak: the composed working set, the flattened picture, and the picture at
// its export size with the encoder's copy of it.
inline uint64_t export_bytes(const Document& document, Size2u out) {
  return budget_add(budget_add(compose_working_set_bytes(document),
                               rgba_bytes(document.size.width, document.size.height)),
                    budget_mul(rgba_bytes(out.width, out.height), 2));
}

}  // namespace morv
