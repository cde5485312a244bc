// One toolkit frame that may run out of memory without ending the process:
// the toolkit's allocations throw std::bad_alloc like the standard library's,
// and a frame that throws it is wound up without being drawn, so that the
// window keeps its last picture.
#pragma once

#include <cstddef>
#include <functional>

namespace morv {

// The toolkit's allocator: malloc's memory, or std::bad_alloc where malloc
// gives none (the toolkit would write through the null pointer).
void* toolkit_alloc(size_t size, void* user_data);
void toolkit_free(void* pointer, void* user_data);
// Makes them the toolkit's allocator, for every context made after.
void use_throwing_toolkit_allocator();

enum class FrameEnd { Drawn, OutOfMemory };

// NewFrame, `body`, then Render. When any of it throws std::bad_alloc, the
// windows, groups, ids and styles left open are closed, the frame is ended
// without its draw data, and OutOfMemory is returned: the caller draws
// nothing and shows nothing new. The toolkit is then ready for the next
// frame. Other exceptions go on.
FrameEnd run_guarded_frame(const std::function<void()>& body);

}  // namespace morv
