#pragma once

// What the command-line programs share in reading their arguments.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace kelvoran {

// The arguments after the program's name as text. A name is used exactly as
// given or not at all: bytes that are no text in the environment's character
// set would turn into other bytes, naming another file. Returns the number
// (from 1) of the first argument that is no such text, 0 when all are.
inline int ExactArguments(int argc, char** argv, std::vector<QString>& args) {
    for (int i = 1; i < argc; ++i) {
        const QString arg = QFile::decodeName(argv[i]);
        if (QFile::encodeName(arg) != QByteArray(argv[i]))
            return i;
        args.push_back(arg);
    }
    return 0;
}

} // namespace kelvoran
