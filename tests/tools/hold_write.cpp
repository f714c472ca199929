// Preloaded into a tool (LD_PRELOAD) to hold it inside a write, for the
// tests that end it there: with KELVORAN_HOLD_READY set, the sync of a
// written file creates that file and then waits for ever; with
// KELVORAN_NO_UNNAMED set, the file system seems to have no unnamed files
// (O_TMPFILE), so that the named temporary file is used.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

using OpenCall = int (*)(const char*, int, ...);

int OpenOrRefuse(const char* name, const char* path, int flags, va_list args) {
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE
                            ? static_cast<mode_t>(va_arg(args, unsigned))
                            : 0;
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("KELVORAN_NO_UNNAMED")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static OpenCall next[2] = {nullptr, nullptr};
    const int which = name[4] == '6' ? 1 : 0;
    if (!next[which])
        next[which] = reinterpret_cast<OpenCall>(dlsym(RTLD_NEXT, name));
    return next[which](path, flags, mode);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenOrRefuse("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = OpenOrRefuse("open64", path, flags, args);
    va_end(args);
    return fd;
}

int fdatasync(int fd) {
    if (const char* ready = std::getenv("KELVORAN_HOLD_READY")) {
        using OpenCall64 = int (*)(const char*, int, ...);
        static const auto realOpen = reinterpret_cast<OpenCall64>(dlsym(RTLD_NEXT, "open"));
        const int marker = realOpen(ready, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (marker >= 0)
            close(marker);
        for (;;)
            pause();
    }
    using SyncCall = int (*)(int);
    static const auto realSync = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fdatasync"));
    return realSync(fd);
}
}
