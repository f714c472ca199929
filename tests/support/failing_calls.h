#pragma once

// Makes one of the system calls of a save fail, for tests: the step, its
// errno, and what happens right before it (another program creating the
// target, say). The real calls are put back when the scope ends.

#include "storage/system_file.h"

#include <cerrno>
#include <functional>

namespace kelvoran::testing {

// MakeTemporary fails the unnamed file and the named one alike; LinkUnnamed
// is the naming of a whole unnamed file.
enum class Step {
    MakeTemporary,
    Sync,
    Close,
    Rename,
    RenameNoReplace,
    Link,
    Open,
    Chmod,
    LinkUnnamed,
};

inline const char* NameOf(Step step) {
    switch (step) {
    case Step::MakeTemporary:
        return "MakeTemporary";
    case Step::Sync:
        return "Sync";
    case Step::Close:
        return "Close";
    case Step::Rename:
        return "Rename";
    case Step::RenameNoReplace:
        return "RenameNoReplace";
    case Step::Link:
        return "Link";
    case Step::Open:
        return "Open";
    case Step::Chmod:
        return "Chmod";
    case Step::LinkUnnamed:
        return "LinkUnnamed";
    }
    return "?";
}

// The step that fails, with which errno, and what else happens right before
// it (another program creating the target, say).
struct Injection {
    Step step = Step::Sync;
    int error = 0;
    std::function<void()> before;
    int calls = 0; // of the failing step, so a test knows it was reached
    // As on a file system without unnamed files: the named temporary is used.
    bool unnamedRefused = false;
};
inline Injection injected;

inline int FailOr(Step step, const std::function<int()>& call) {
    if (injected.step == step) {
        ++injected.calls;
        if (injected.before)
            injected.before();
        if (injected.error != 0) {
            errno = injected.error;
            return -1;
        }
    }
    return call();
}

class ScopedFailingCalls {
public:
    ScopedFailingCalls() : saved_(FileSystemCalls()) {
        injected = {};
        SystemCalls& calls = FileSystemCalls();
        const SystemCalls real;
        static SystemCalls original;
        original = real;
        calls.open = [](const char* p, int f, unsigned m) {
            return FailOr(Step::Open, [&] { return original.open(p, f, m); });
        };
        calls.openUnnamed = [](const char* d, unsigned m) {
            if (injected.unnamedRefused) {
                errno = EOPNOTSUPP;
                return -1;
            }
            return FailOr(Step::MakeTemporary, [&] { return original.openUnnamed(d, m); });
        };
        calls.mkstemp = [](char* p) {
            // Reached after the unnamed file only where the file system has
            // none: one failure is one step.
            if (injected.step == Step::MakeTemporary && injected.calls > 0)
                return original.mkstemp(p);
            return FailOr(Step::MakeTemporary, [&] { return original.mkstemp(p); });
        };
        calls.fchmod = [](int fd, unsigned m) {
            return FailOr(Step::Chmod, [&] { return original.fchmod(fd, m); });
        };
        calls.linkUnnamed = [](int fd, const char* t) {
            return FailOr(Step::LinkUnnamed, [&] { return original.linkUnnamed(fd, t); });
        };
        calls.fdatasync = [](int fd) {
            return FailOr(Step::Sync, [&] { return original.fdatasync(fd); });
        };
        calls.close = [](int fd) {
            // A close that fails has still closed the descriptor.
            const int result = FailOr(Step::Close, [] { return 0; });
            original.close(fd);
            return result;
        };
        calls.rename = [](const char* f, const char* t) {
            return FailOr(Step::Rename, [&] { return original.rename(f, t); });
        };
        calls.renameNoReplace = [](const char* f, const char* t) {
            return FailOr(Step::RenameNoReplace, [&] { return original.renameNoReplace(f, t); });
        };
        calls.link = [](const char* f, const char* t) {
            return FailOr(Step::Link, [&] { return original.link(f, t); });
        };
    }
    ~ScopedFailingCalls() {
        FileSystemCalls() = saved_;
        injected = {};
    }
    ScopedFailingCalls(const ScopedFailingCalls&) = delete;
    ScopedFailingCalls& operator=(const ScopedFailingCalls&) = delete;

private:
    SystemCalls saved_;
};

} // namespace kelvoran::testing
