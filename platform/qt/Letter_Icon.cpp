#include "platform/qt/Letter_Icon.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace tessaran {

QIcon LetterIcon(const QString &letters)
{
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(QRectF(2, 2, 36, 36), 6, 6);
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(letters.size() > 2 ? 13 : 18);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, letters);
    return QIcon(picture);
}

} // namespace tessaran
