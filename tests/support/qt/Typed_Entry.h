#pragma once
// A person's entry into an edit box, as the tables of typed cases write it:
// "#" stands for the decimal separator that is not the locale's, and an
// entry starting with "^" is pasted rather than typed, so that it passes no
// key filter.

#include <algorithm>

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

// Whether a number box refuses the entry itself when it is committed: what
// it shows is not exactly a plain number (pasted "-5" or "5-" where
// negatives are not taken; letters beside digits; exponent notation "1e3";
// an unfinished "1e"), or it holds the other decimal separator. Such an entry never reaches the form; the box warns "Numeric
// entry is not valid: <box>".
inline bool RefusedByTheBox(const QString &keys)
{
    const QString entry = (keys.startsWith('^') ? keys.mid(1) : keys).trimmed();
    // Typed, a key the filter refuses never reaches the box, which shows a
    // number; only exponent notation, which a real box's filter lets be
    // typed, is then no plain number.
    if (!keys.startsWith('^'))
        return entry.contains('e', Qt::CaseInsensitive) &&
               std::any_of(entry.begin(), entry.end(), [](QChar c) { return c.isDigit(); });
    if (entry.contains('#'))
        return true;
    // Refused keys alone leave the box holding what it held, for the form
    // to judge.
    if (std::none_of(entry.begin(), entry.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    for (const QChar c : entry)
        if (!c.isDigit() && c != '.' && c != ',')
            return true;
    return false;
}

} // namespace tessaran::test
