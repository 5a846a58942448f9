#pragma once
// A number box as wide as the widest number it shows. The width is
// measured in the box's own font each time a layout asks, so the box
// follows a font or scale change made after it was built; a fixed width
// would keep the size of the font it was built with.

#include <utility>

#include <QFontMetrics>
#include <QString>

#include "units/widgets/RightEdit.h"

namespace tessaran {

class TNumberBox : public TRightEdit {
public:
    TNumberBox(QString widest, QWidget *parent) : TRightEdit(parent), widest_(std::move(widest))
    {
        setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
    }

    QSize sizeHint() const override
    {
        // The text plus the frame and the line edit's inner margins.
        QSize hint = TRightEdit::sizeHint();
        hint.setWidth(fontMetrics().horizontalAdvance(widest_) + 12);
        return hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QString widest_;
};

} // namespace tessaran
