#pragma once

// Runs out of memory on purpose, for tests: the address space of this
// process is limited to what it maps now and `room` more, until the scope
// ends. Each test runs in a process of its own under ctest, so a command
// that does not take it ends only its own test. The sanitizers map far more
// than they use: under them no limit is set, and the tests skip themselves.

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kelvoran::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool MemoryLimitsWork = false;
#else
inline constexpr bool MemoryLimitsWork = true;
#endif

// Bytes of address space mapped now.
inline std::size_t MappedBytes() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The limit holds the address space, but memory that earlier work gave back
// to the heap is had again without any: a process that ran other tests
// first would have far more room than asked for. What the heap holds free
// is taken for the scope, the largest pieces first.
class HeldFreeHeap {
public:
    HeldFreeHeap() {
        for (std::size_t size = std::size_t{1} << 20; size >= 64; size /= 2)
            for (int tries = 0; tries < 100000 && mallinfo2().fordblks >= 2 * size; ++tries) {
                const std::size_t before = mallinfo2().fordblks;
                void* block = std::malloc(size);
                if (!block)
                    break;
                held_.push_back(block);
                if (mallinfo2().fordblks >= before)
                    break; // new memory, not what was free: smaller pieces next
            }
    }
    ~HeldFreeHeap() {
        for (void* block : held_)
            std::free(block);
    }
    HeldFreeHeap(const HeldFreeHeap&) = delete;
    HeldFreeHeap& operator=(const HeldFreeHeap&) = delete;

private:
    std::vector<void*> held_;
};

class ScopedMemoryLimit {
public:
    explicit ScopedMemoryLimit(std::size_t room) {
        getrlimit(RLIMIT_AS, &saved_);
        const std::size_t mapped = MappedBytes();
        // Only the soft limit: the old one can be set again at the end.
        const rlimit limited{mapped + room, saved_.rlim_max};
        set_ = mapped > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~ScopedMemoryLimit() { End(); }
    ScopedMemoryLimit(const ScopedMemoryLimit&) = delete;
    ScopedMemoryLimit& operator=(const ScopedMemoryLimit&) = delete;

    bool Set() const { return set_; }
    // Lifts the limit before the scope ends.
    void End() {
        if (set_)
            setrlimit(RLIMIT_AS, &saved_);
        set_ = false;
    }

private:
    HeldFreeHeap held_; // taken before the limit, given back after it
    rlimit saved_{};
    bool set_ = false;
};

} // namespace kelvoran::testing

// First thing in a test that runs out of memory on purpose.
#define SKIP_WITHOUT_MEMORY_LIMITS()                                                               \
    do {                                                                                           \
        if (!::kelvoran::testing::MemoryLimitsWork)                                                \
            GTEST_SKIP() << "address space limits do not work under AddressSanitizer";             \
    } while (false)
