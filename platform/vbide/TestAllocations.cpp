// The replaceable global operator new of the test binaries that simulate running out of memory
// (TestAllocations.h). Unarmed, it is malloc.
#include "platform/vbide/TestAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations left before they fail, on the thread that armed the failure; -1 while unarmed.
thread_local long t_allowed = -1;

void* Allocate(std::size_t size) {
    if (t_allowed == 0)
        throw std::bad_alloc();
    if (t_allowed > 0)
        --t_allowed;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

} // namespace

namespace vbide::test {

FailingAllocations::FailingAllocations(std::size_t allowed) {
    t_allowed = static_cast<long>(allowed);
}

FailingAllocations::~FailingAllocations() {
    t_allowed = -1;
}

} // namespace vbide::test

// Every form of new and delete that does not take an alignment is replaced, so that none of them
// pairs with one of another allocator (the sanitizers' runtime brings its own).
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
