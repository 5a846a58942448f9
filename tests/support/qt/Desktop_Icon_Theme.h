#pragma once
// Whether this machine has what the tool buttons' theme pictures need: the
// stock desktop icon theme and Qt's SVG support for its symbolic icons.
// Where either is missing the buttons rightly show lettered pictures.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace tessaran::test {

inline bool StockDesktopIconsInstalled()
{
    return QImageReader::supportedImageFormats().contains(QByteArray("svg")) &&
           !QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/Adwaita/index.theme"))
                .isEmpty();
}

// How far the darkest or lightest ink of a picture stands from the
// background it is drawn on, in grey levels (0-255).
inline int InkContrast(const QImage &picture, QColor background)
{
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, picture);
    }
    const int ground = qGray(background.rgb());
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, std::abs(qGray(image.pixel(x, y)) - ground));
    return most;
}

} // namespace tessaran::test
