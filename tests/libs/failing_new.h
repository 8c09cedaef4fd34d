// Running out of memory on purpose: this test program's operator new can be told to fail, so that
// a test sees what each library call does when an allocation fails at any point inside it.
#pragma once

#include <cstdint>

namespace wadtest {

// After count more allocations through operator new, every one throws std::bad_alloc (or gives
// null, for the nothrow forms), as when memory is really gone, until the next call; a negative
// count fails none.
void FailAllocationAfter(int64_t count);
// Whether an allocation has failed since the last FailAllocationAfter.
bool AllocationFailed();

// Runs call(arm), which makes its inputs, calls arm() and then the calls under test, and answers
// whether they succeeded: with every allocation after arm() failing, then every one after the
// first, after the first two, ..., until a run needs no more than it is let through. After each
// run that met a failure, check(succeeded) sees the state it left. Returns the number of those
// runs.
template <typename Call, typename Check>
int ForEachAllocationFailure(Call call, Check check)
{
    for (int64_t count = 0;; ++count) {
        const bool succeeded = call([count] { FailAllocationAfter(count); });
        const bool failed = AllocationFailed();
        FailAllocationAfter(-1);
        if (!failed)
            return static_cast<int>(count);
        check(succeeded);
    }
}

}  // namespace wadtest
