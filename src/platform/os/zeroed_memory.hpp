// Zero-filled memory for whole-image buffers. Large blocks come straight
// from the system as fresh (already zero) pages, so that a new image of tens
// of megabytes costs no clearing pass of its own.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace morv {

// Null when the memory cannot be had.
void* allocate_zeroed(size_t bytes) noexcept;
void release_zeroed(void* block, size_t bytes) noexcept;

// A standard allocator over allocate_zeroed. Elements are default-initialised
// when no value is given: for trivial types they keep the zero bytes of a new
// block. So resize() after a shrink brings back the old values, not zeros;
// the containers that use it never shrink.
template <class T>
struct ZeroedAllocator {
  using value_type = T;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = allocate_zeroed(n * sizeof(T));
    if (!p && n != 0) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) noexcept { release_zeroed(p, n * sizeof(T)); }

  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }

  template <class U>
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace morv
