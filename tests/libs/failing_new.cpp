// The program's operator new for the tests that make allocations fail (failing_new.h). A test
// binary that links this file has every allocation through it.
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {

// A positive value counts down and stays at 0 once there: 2 lets two allocations through and fails
// the third and those after it. A negative value is not counted.
int64_t allocationsBeforeFailure = -1;
bool failureHappened = false;

void* Allocate(std::size_t size)
{
    if (allocationsBeforeFailure == 0) {
        failureHappened = true;
        return nullptr;
    }
    if (allocationsBeforeFailure > 0)
        --allocationsBeforeFailure;
    // malloc(0) may return null, which operator new would take for a failure, so a request for 0
    // bytes asks for 1.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace wadtest {

void FailAllocationAfter(int64_t count)
{
    allocationsBeforeFailure = count;
    // The flag is cleared even when failures are being switched off, so AllocationFailed has to be
    // read before that.
    failureHappened = false;
}

bool AllocationFailed()
{
    return failureHappened;
}

}  // namespace wadtest

void* operator new(std::size_t size)
{
    void* memory = Allocate(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

// std::free matches the malloc in Allocate, which the four forms of operator new above go through.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
