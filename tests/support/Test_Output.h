#pragma once
// Where a test writes a picture or other output file: its build folder,
// whatever folder it was started from, so nothing lands in the sources.

#include <QString>

namespace tessaran::test {

inline QString TestOutputPath(const QString &name)
{
#ifdef TESSARAN_TEST_OUTPUT_DIR
    return QStringLiteral(TESSARAN_TEST_OUTPUT_DIR "/") + name;
#else
    return name;
#endif
}

} // namespace tessaran::test
