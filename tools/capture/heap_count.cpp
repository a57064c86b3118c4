/*
 * Replaces the global operator new and delete so that a running total of the requested bytes is
 * kept. The new forms go through Allocate, which adds a block's size, and the delete forms through
 * Free, which subtracts the size stored in the block's header.
 */
#include "tools/capture/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front of it; the header keeps malloc's
// alignment.
constexpr std::size_t kHeader = 16;

// Constant-initialized, so allocations made by other files' static constructors are already
// counted.
std::atomic<int64_t> in_use{0};

void* Allocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  in_use += static_cast<int64_t>(size);
  // For 100 bytes, malloc gives 116, the total grows by 100 and the caller's pointer is block +
  // 16.
  return static_cast<char*>(block) + kHeader;
}

void Free(void* pointer) {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  // The size must be read before free releases the header.
  in_use -= static_cast<int64_t>(*static_cast<std::size_t*>(block));
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* pointer = Allocate(size);
  if (!pointer) throw std::bad_alloc();
  return pointer;
}

}  // namespace

int64_t HeapBytesInUse() { return in_use.load(); }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
// The size passed in is ignored: the header's size is what Allocate added.
void operator delete(void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
