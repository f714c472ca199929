// Saves a system file over another, as the window's Save does, for the test
// that kills it part-way: save_child SOURCE TARGET.
#include "storage/system_file.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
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
