// Advice to the kernel about large blocks of memory about to be written for
// the first time.
#pragma once

#include <cstddef>

namespace morv {

// For a large block from any allocator (a reserved string, say): asks for
// transparent huge pages over the whole 2 MiB pages inside it, so that its
// first writes fault once per 2 MiB instead of once per 4 KiB. Only advice:
// the contents stay as they are, and a system without huge pages changes
// nothing.
void advise_huge_pages(void* block, size_t bytes) noexcept;

}  // namespace morv
