#include "tests/support/AllocationMeter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, so that delete knows what it gives back.
constexpr size_t HeaderBytes = alignof(std::max_align_t);

std::atomic<size_t> live{0};
std::atomic<size_t> highest{0};

void* take(size_t size) noexcept {
    void* block = std::malloc(size + HeaderBytes);
    if (!block) return nullptr;
    *static_cast<size_t*>(block) = size;
    const size_t now = live += size;
    size_t seen = highest.load();
    while (now > seen && !highest.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + HeaderBytes;
}

void give(void* pointer) noexcept {
    if (!pointer) return;
    char* block = static_cast<char*>(pointer) - HeaderBytes;
    live -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

void* takeOrThrow(size_t size) {
    void* pointer = take(size);
    if (!pointer) throw std::bad_alloc();
    return pointer;
}

}  // namespace

namespace allocation {

size_t liveBytes() { return live.load(); }

PeakMeter::PeakMeter() : start_(live.load()) { highest = start_; }
size_t PeakMeter::peak() const { return highest.load() - start_; }

}  // namespace allocation

// Every plain form, throwing and not, so that no block is taken by one allocator and given back
// to another (the sanitizer's runtime has its own). The aligned forms stay the library's, in pairs.
void* operator new(size_t size) { return takeOrThrow(size); }
void* operator new[](size_t size) { return takeOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return take(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return take(size); }
void operator delete(void* pointer) noexcept { give(pointer); }
void operator delete[](void* pointer) noexcept { give(pointer); }
void operator delete(void* pointer, size_t) noexcept { give(pointer); }
void operator delete[](void* pointer, size_t) noexcept { give(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { give(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { give(pointer); }
