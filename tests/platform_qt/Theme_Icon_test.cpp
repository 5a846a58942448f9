#include "platform/qt/Theme_Icon.h"

#include "support/qt/Desktop_Icon_Theme.h"

#include <QGuiApplication>
#include <QPalette>

#include <string>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

// The order a picture is looked for in, on the stock desktop theme, which
// carries most actions as sharp symbolic icons (and faint full-colour legacy
// ones), some only in full colour and some not at all. The offscreen
// platform names no theme, as a bare X server does not.
TEST(ThemeIcon, TheSymbolicVariantThenThePlainNameThenTheLetters)
{
    if (!test::StockDesktopIconsInstalled())
        GTEST_SKIP() << "the stock desktop icon theme or Qt's SVG support is not installed";
    struct Case {
        const char *name;
        bool darkBackground;
        const char *found; // "" where the lettered picture is right
    };
    const Case cases[] = {
        {"zoom-in", false, "zoom-in-symbolic"},
        {"edit-select", false, "edit-select-symbolic"},
        {"mail-mark-read", false, "mail-mark-read"},
        // The theme lacks it; the picture of "document-save" would tell the
        // user something else.
        {"document-save-all", false, ""},
        {"view-isometric", false, ""},
        // Dark symbolic ink would vanish on a dark tool bar.
        {"zoom-in", true, "zoom-in"},
        {"edit-select", true, ""},
    };
    const QPalette original = QGuiApplication::palette();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.darkBackground ? " on dark" : " on light"));
        QPalette palette = original;
        if (c.darkBackground)
            palette.setColor(QPalette::Window, QColor(40, 40, 40));
        QGuiApplication::setPalette(palette);
        const QIcon icon = ThemeIcon(QString::fromLatin1(c.name), QStringLiteral("Ab"));
        QGuiApplication::setPalette(original);
        EXPECT_EQ(icon.name(), QString::fromLatin1(c.found));
        const QPixmap picture = icon.pixmap(16, 16);
        ASSERT_FALSE(picture.isNull());
        // Dark symbolic ink and the letters stand out plainly; a full-colour
        // picture has its own shades.
        const bool fullColour = *c.found && !QString::fromLatin1(c.found).endsWith("-symbolic");
        EXPECT_GT(test::InkContrast(picture.toImage(), palette.color(QPalette::Window)), fullColour ? 40 : 120);
    }
}

} // namespace
} // namespace tessaran
