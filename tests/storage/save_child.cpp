// Saves a system file over another, as the window's Save does, for the tests
// that kill it part-way: save_child SOURCE TARGET [READY named|unnamed].
// With READY the save stops before its sync, once its new file is written
// whole, and creates the file READY to say so; "named" makes it use the named
// temporary file, as on a file system without unnamed ones.
#include "storage/system_file.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char* readyPath = nullptr;

int HoldBeforeSync(int) {
    const int fd = ::open(readyPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    for (;;)
        pause();
}

int RefuseUnnamed(const char*, unsigned) {
    errno = EOPNOTSUPP;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5)
        return 2;
    if (argc == 5) {
        readyPath = argv[3];
        kelvoran::FileSystemCalls().fdatasync = HoldBeforeSync;
        if (std::strcmp(argv[4], "named") == 0)
            kelvoran::FileSystemCalls().openUnnamed = RefuseUnnamed;
    }
    try {
        const kelvoran::SystemSheet sheet =
            kelvoran::ReadSystemFile(QString::fromLocal8Bit(argv[1]));
        kelvoran::WriteSystemFile(sheet, QString::fromLocal8Bit(argv[2]));
    } catch (const kelvoran::FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
