#include "platform/qt/Text_Box.h"

#include <QMimeData>

namespace tessaran {

bool TPlainTextBox::HoldsData(const QMimeData *source) { return source && !source->formats().isEmpty(); }

bool TPlainTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return HoldsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TPlainTextBox::insertFromMimeData(const QMimeData *source)
{
    if (HoldsData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace tessaran
