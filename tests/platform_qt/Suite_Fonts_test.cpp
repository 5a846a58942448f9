// The suite's verdict must not depend on the machine's fonts: under the
// suite's own configuration, fontconfig and Qt's font database both see the
// folders it names and nothing else (no folder of the person's, no font that
// came with some other package, no font of Qt's own).
#include "platform/Font_Services.h"

#include "support/Suite_Fonts.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

std::vector<std::string> FoldersTheSuiteNames()
{
    std::ifstream file(test::SuiteFontConfigFile());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::regex dir("<dir>([^<]+)</dir>");
    std::vector<std::string> folders;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), dir); m != std::sregex_iterator(); ++m)
        folders.push_back((*m)[1].str() + "/");
    return folders;
}

TEST(SuiteFonts, FontconfigAndQtSeeOnlyTheFoldersTheSuiteNames)
{
    const char *inForce = std::getenv("FONTCONFIG_FILE");
    ASSERT_NE(inForce, nullptr);
    EXPECT_STREQ(inForce, test::SuiteFontConfigFile());
    const std::vector<std::string> folders = FoldersTheSuiteNames();
    ASSERT_FALSE(folders.empty());

    FcConfig *config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcPattern *all = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
    FcFontSet *fonts = FcFontList(config, all, objects);
    ASSERT_NE(fonts, nullptr);
    ASSERT_GT(fonts->nfont, 0) << "the suite's fonts are not installed";
    std::set<QString> families;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8 *path = nullptr;
        ASSERT_EQ(FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path), FcResultMatch);
        const std::string file = reinterpret_cast<const char *>(path);
        bool inAFolder = false;
        for (const std::string &folder : folders)
            inAFolder = inAFolder || file.rfind(folder, 0) == 0;
        EXPECT_TRUE(inAFolder) << file;
        FcChar8 *family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            families.insert(QString::fromUtf8(reinterpret_cast<const char *>(family)));
    }
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    FcConfigDestroy(config);

    // The program's own font service reads the same configuration.
    for (const std::string &family : InstalledFontFamilies())
        EXPECT_TRUE(families.count(QString::fromStdString(family))) << family;
    const QStringList qtFamilies = QFontDatabase::families();
    EXPECT_FALSE(qtFamilies.isEmpty());
    // Qt names a family two foundries make "Family [Foundry]".
    const QRegularExpression foundry(QStringLiteral(" \\[[^]]*\\]$"));
    // Qt's names for the generic families are no fonts of their own.
    const QStringList generic = {QStringLiteral("Serif"), QStringLiteral("Sans Serif"), QStringLiteral("Monospace")};
    for (const QString &family : qtFamilies)
        if (!generic.contains(family))
            EXPECT_TRUE(families.count(QString(family).remove(foundry))) << family.toStdString();
}

} // namespace
} // namespace tessaran
