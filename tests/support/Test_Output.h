#pragma once
// Where a test writes a picture or other output file: its build folder,
// whatever folder it was started from, so nothing lands in the sources.

#include <QString>

#include "support/Test_Paths.h"

namespace tessaran::test {

inline QString TestOutputPath(const QString &name)
{
    return QString::fromStdString(TestOutputDir() + "/") + name;
}

} // namespace tessaran::test
