#include "platform/qt/Text_Box.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

// Ctrl+V into a text box with the clipboard in each state: nothing on it,
// data of no format (what the desktop's clipboard gives when nothing owns
// it, which ends a bare Qt 6.4 text box), and text.
TEST(TextBox, APasteOfNothingDoesNothingAndTextIsPasted)
{
    struct Case {
        const char *what;
        std::function<void(QClipboard &)> fill;
        QString after;
    };
    const Case cases[] = {
        {"nothing owns the clipboard", [](QClipboard &c) { c.clear(); }, "Notes"},
        {"data without a format", [](QClipboard &c) { c.setMimeData(new QMimeData); }, "Notes"},
        {"text", [](QClipboard &c) { c.setText(" and more"); }, "Notes and more"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TPlainTextBox box;
        box.setPlainText("Notes");
        box.moveCursor(QTextCursor::End);
        box.show();
        c.fill(*QApplication::clipboard());
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.toPlainText(), c.after);
    }
    QApplication::clipboard()->clear();
}

} // namespace
} // namespace tessaran
