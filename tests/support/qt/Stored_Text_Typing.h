#pragma once
// Typing into boxes whose text a file stores in code page 1252, and the
// check that a character the file cannot hold is named beside the box.

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/qt/Stored_Text_Check.h"

namespace tessaran::test {

// Each character as one key press with its text, as a keyboard of that
// script sends it.
inline void TypeCharacters(QWidget *box, const QString &text)
{
    box->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

inline void HideStoredTextTip()
{
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

// Text the code page holds gives no tip; then `typed` names `refused`, its
// first character the code page lacks.
inline void ExpectCharacterNamedWhenTyped(QWidget *box, const QString &typed, const QString &refused)
{
    ASSERT_NE(box, nullptr);
    SCOPED_TRACE(box->objectName().toStdString());
    ASSERT_TRUE(box->isEnabled());
    HideStoredTextTip();
    TypeCharacters(box, QStringLiteral("Caf\u00e9 "));
    EXPECT_FALSE(QToolTip::isVisible()) << "code page 1252 holds an e acute";
    TypeCharacters(box, typed);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), CharacterNotStoredText(refused));
    HideStoredTextTip();
}

} // namespace tessaran::test
