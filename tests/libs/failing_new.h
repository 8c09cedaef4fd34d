// Running out of memory on purpose: this test program's operator new can be told to fail, so that
// a test sees what each library call does when an allocation fails at any point inside it.
#pragma once

#include <cstdint>

namespace wadtest {

// The count-th allocation through operator new from now on throws std::bad_alloc (0: the next
// one); a negative count fails none. Each failure disarms it.
void FailAllocationAfter(int64_t count);
// Whether the armed failure has happened since the last FailAllocationAfter.
bool AllocationFailed();

// Runs call(arm), which makes its inputs, calls arm() and then the calls under test, and answers
// whether they succeeded: with the first, the second, ... allocation after arm() failing, until
// a run needs fewer allocations than that. After each run that met the failure, check(succeeded)
// sees the state it left. Returns the number of those runs.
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
