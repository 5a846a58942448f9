#include "platform/qt/Theme_Icon.h"

#include "platform/qt/Letter_Icon.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QStandardPaths>
#include <QStringList>

namespace tessaran {

namespace {

const QString Hicolor = QStringLiteral("hicolor");
// The theme a stock desktop installs, whose icons the freedesktop names find.
const QString DesktopTheme = QStringLiteral("Adwaita");

bool ThemeInstalled(const QString &theme)
{
    for (const QString &folder : QIcon::themeSearchPaths())
        if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
            return true;
    return false;
}

void LookInTheDesktopsThemeWhereThePlatformNamesNone()
{
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != Hicolor)
        return;
    const QString fallback = QIcon::fallbackThemeName();
    if (!fallback.isEmpty() && fallback != Hicolor)
        return;
    // A platform without a theme gives no search folders either: add the
    // freedesktop ones.
    QStringList folders = QIcon::themeSearchPaths();
    for (const QString &folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!folders.contains(folder))
            folders.push_back(folder);
    if (folders != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(folders);
    if (!ThemeInstalled(DesktopTheme))
        return;
    QIcon::setFallbackThemeName(DesktopTheme);
    // Qt looks in the fallback theme only after a named one; hicolor is the
    // base every theme inherits.
    if (theme.isEmpty())
        QIcon::setThemeName(Hicolor);
}

} // namespace

QIcon ThemeIcon(const QString &name, const QString &letters)
{
    static const bool prepared = (LookInTheDesktopsThemeWhereThePlatformNamesNone(), true);
    Q_UNUSED(prepared);
    // A symbolic picture is dark ink, sharp at any size, where the stock
    // theme keeps its full-colour actions as legacy pictures only, some
    // faint at tool-bar size (the zoom buttons). On a dark background that
    // ink would vanish.
    const QString symbolic = name + QStringLiteral("-symbolic");
    const bool lightBackground = QGuiApplication::palette().color(QPalette::Window).lightness() >= 128;
    const QStringList candidates = lightBackground ? QStringList{symbolic, name} : QStringList{name};
    for (const QString &candidate : candidates) {
        // For a name it lacks, Qt answers with the picture of a shorter one
        // ("document-save" for "document-save-all"): not this command's.
        const QIcon icon = QIcon::fromTheme(candidate);
        if (!icon.isNull() && icon.name() == candidate)
            return icon;
    }
    return LetterIcon(letters);
}

} // namespace tessaran
