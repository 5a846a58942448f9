#pragma once
// The multi-line text box every form uses. The Qt 6.4 text control reads
// the first format of pasted data without checking there is one, so a
// paste while nothing owns the clipboard ends the program; here a paste
// (or drop) of nothing does nothing.

#include <QPlainTextEdit>

namespace tessaran {

class TPlainTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    static bool HoldsData(const QMimeData *source);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace tessaran
