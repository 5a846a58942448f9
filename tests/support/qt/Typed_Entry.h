#pragma once
// A person's entry into an edit box, as the tables of typed cases write it:
// "#" stands for the decimal separator that is not the locale's, and an
// entry starting with "^" is pasted rather than typed, so that it passes no
// key filter.

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QString>
#include <QTest>

namespace tessaran::test {

inline QString OtherDecimalSeparator() { return QLocale().decimalPoint() == "," ? "." : ","; }

inline void TypeOrPaste(QLineEdit *box, QString keys)
{
    keys.replace('#', OtherDecimalSeparator());
    if (keys.startsWith('^')) {
        QApplication::clipboard()->setText(keys.mid(1));
        QTest::keySequence(box, QKeySequence::Paste);
    } else {
        QTest::keyClicks(box, keys);
    }
}

} // namespace tessaran::test
