#include "platform/qt/Theme_Icon.h"

#include "support/qt/Desktop_Icon_Theme.h"

#include <gtest/gtest.h>

namespace tessaran {
namespace {

// The order a picture is looked for in, on the stock desktop theme, which
// carries some actions only as symbolic icons and some not at all. The
// offscreen platform names no theme, as a bare X server does not.
TEST(ThemeIcon, ThePlainNameThenItsSymbolicVariantThenTheLetters)
{
    if (!test::StockDesktopIconsInstalled())
        GTEST_SKIP() << "the stock desktop icon theme or Qt's SVG support is not installed";
    struct Case {
        const char *name;
        const char *found; // "" where the lettered picture is right
    };
    const Case cases[] = {
        {"document-save", "document-save"},
        {"edit-select", "edit-select-symbolic"},
        {"document-edit", "document-edit-symbolic"},
        // The theme lacks it; the picture of "document-save" would tell the
        // user something else.
        {"document-save-all", ""},
        {"view-isometric", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = ThemeIcon(QString::fromLatin1(c.name), QStringLiteral("Ab"));
        EXPECT_EQ(icon.name(), QString::fromLatin1(c.found));
        const QPixmap picture = icon.pixmap(16, 16);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(test::InkContrast(picture.toImage(), Qt::white), 100);
    }
}

} // namespace
} // namespace tessaran
