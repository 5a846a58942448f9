#include "support/Test_Paths.h"

namespace tessaran::test {

const std::string &SourceDir()
{
    static const std::string dir = TESSARAN_SOURCE_DIR;
    return dir;
}

const std::string &TestDataDir()
{
    static const std::string dir = TESSARAN_TEST_DATA_DIR;
    return dir;
}

const std::string &TestOutputDir()
{
    static const std::string dir = TESSARAN_TEST_OUTPUT_DIR;
    return dir;
}

const std::string &ProgramExecutable()
{
    static const std::string file = TESSARAN_EXECUTABLE;
    return file;
}

} // namespace tessaran::test
