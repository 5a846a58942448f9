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

// Whether a number box refuses the entry itself when it is committed: a key
// was refused inside it ("-5", "5-" where negatives are not taken), or it
// holds the other decimal separator, typed or pasted. Such an entry never
// reaches the form; the box warns "Numeric entry is not valid: <box>".
inline bool RefusedByTheBox(const QString &keys)
{
    if (keys.contains('#'))
        return true;
    const qsizetype minus = keys.indexOf('-');
    return minus >= 0 && !(minus > 0 && (keys[minus - 1] == 'e' || keys[minus - 1] == 'E'));
}

} // namespace tessaran::test
