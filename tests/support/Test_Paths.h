// The folders the suite was configured for: the checkout, its test data and
// the build folder the tests write to, and the program the end-to-end tests
// start. They are compiled into one source file only, so that every other
// object of the suite is the same wherever the checkout lies and a compiler
// cache serves it to another clone.
#pragma once

#include <string>

namespace tessaran::test {

const std::string &SourceDir();
const std::string &TestDataDir();
const std::string &TestOutputDir();
const std::string &ProgramExecutable();

} // namespace tessaran::test
