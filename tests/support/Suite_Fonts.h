// The suite measures, shapes, falls back and draws with a font set of its
// own, so that it gives one verdict on a bare machine and on a desktop full
// of fonts: fontconfig reads the suite's configuration (the font folders of
// the packages tools/setup.sh installs, with a cache in the build folder)
// instead of the person's. The program itself keeps the person's fonts.
#pragma once

namespace tessaran::test {

// Whether the run uses the second, packaged font set (all the faces of
// the suite's packages, as a desktop has them): TESSARAN_TEST_FONT_SET is
// "packaged".
bool UsesThePackagedFontSet();

// The suite's fontconfig configuration, written into the build folder: the
// suite's own set, or the packaged set.
const char *SuiteFontConfigFile();

// Points fontconfig at the suite's configuration. Called by the test mains
// before anything reads a font; programs a test starts inherit it.
void UseTheSuitesFonts();

} // namespace tessaran::test
