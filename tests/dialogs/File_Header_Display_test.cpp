/*
 * Tests the "File data" window that InstallFileDataKey binds to Ctrl+Shift+F12. ShownAfter queues
 * a zero-delay timer, sends the key and then processes events, so the timer reads the form's title
 * and three labels while the form is up and closes it. Dialog builds a shown QDialog with one line
 * edit and a header that the key handler is given by address. The tests check that the header is
 * read when the key arrives, that the window sizes itself, that the modifiers must match exactly,
 * and that the fromAnyControl flag decides whether the key works from a focused child control.
 */
#include "dialogs/File_Header_Display.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/FileHeader.h"

namespace tessaran {
namespace {

// Presses the keys on a widget and reports what "File data" showed (empty
// when it did not open).
QStringList ShownAfter(QWidget *target, Qt::KeyboardModifiers modifiers)
{
    // This stays empty unless the timer finds the form visible, so an empty list means the key did
    // not open it.
    QStringList shown;
    // The timer is queued before the key press, so it runs either while the key's handling is
    // still under way or at the processEvents call below, and in both cases it can see whether the
    // form is showing.
    QTimer::singleShot(0, [&shown] {
        TFileHeaderDisplayForm &form = FileHeaderDisplayForm();
        if (!form.isVisible())
            return;
        shown = {form.windowTitle(), form.VersionReferenceLabel->text(), form.FilenameLabel->text(),
                 form.FileDateLabel->text()};
        // Closing the form here means a later ShownAfter call in the same test starts with the
        // form hidden.
        form.reject();
    });
    QTest::keyClick(target, Qt::Key_F12, modifiers);
    // If the key opened nothing, this is where the timer runs, so the lambda has run before
    // `shown` goes out of scope and is returned.
    QApplication::processEvents();
    return shown;
}

// fromAnyControl goes to InstallFileDataKey; the last test shows that with false the key is not
// taken while the line edit has the focus.
struct Dialog {
    explicit Dialog(bool fromAnyControl)
    {
        header.SetData("1.02", "Trn_Fittings.trfi", "2024-03-01", '.');
        edit = new QLineEdit(&dialog);
        edit->setObjectName("EditSearch");
        // The header is passed by address and not by value: the first test changes it after this
        // call, and the form then shows the new values.
        InstallFileDataKey(&dialog, &header, fromAnyControl);
        dialog.show();
    }
    QDialog dialog;
    QLineEdit *edit;
    TFileHeader header;
};

TEST(FileData, CtrlShiftF12ShowsTheDialogsHeader)
{
    Dialog database(false);
    database.dialog.setFocus();
    const QStringList expected = {"File data", "1.02", "Trn_Fittings.trfi", "2024-03-01"};
    EXPECT_EQ(ShownAfter(&database.dialog, Qt::ControlModifier | Qt::ShiftModifier), expected);
    // The header is read when the key comes.
    database.header.SetData("1.05", "Steel.trpi", "2025-01-02", '.');
    EXPECT_EQ(ShownAfter(&database.dialog, Qt::ControlModifier | Qt::ShiftModifier).value(2), "Steel.trpi");
}

// The window keeps its least size for short texts and widens for a long
// file name, which then shows whole.
TEST(FileData, ALongFileNameWidensTheWindowAndShowsWhole)
{
    TFileHeaderDisplayForm form;
    form.SetData("1.02", "Trn_Fittings.trfi", "2024-03-01");
    form.show();
    QApplication::processEvents();
    // Short texts leave the window at its least size, at least 280 by 60.
    EXPECT_GE(form.width(), 280);
    EXPECT_GE(form.height(), 60);
    const QString longName = "Trn_Fittings_of_the_upper_reservoir_and_its_transfer_station.trfi";
    form.SetData("1.02", longName, "2024-03-01");
    QApplication::processEvents();
    // The label must be at least as wide as the text's pixel advance in its own font, so the long
    // name is not cut short.
    EXPECT_GE(form.FilenameLabel->width(), form.FilenameLabel->fontMetrics().horizontalAdvance(longName));
    EXPECT_TRUE(form.rect().contains(form.FilenameLabel->geometry()));
}

TEST(FileData, OnlyExactlyCtrlAndShiftOpenIt)
{
    Dialog database(true);
    // Each of these four sets differs from exactly Ctrl+Shift, by a missing key or by an extra
    // Alt, so none of them may open the form. The streamed toInt value shows which set failed.
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::NoModifier)})
        EXPECT_TRUE(ShownAfter(&database.dialog, modifiers).isEmpty()) << modifiers.toInt();
}

TEST(FileData, FromAControlOnlyWhereTheDialogPreviewsKeys)
{
    Dialog preview(true);
    preview.edit->setFocus();
    EXPECT_EQ(ShownAfter(preview.edit, Qt::ControlModifier | Qt::ShiftModifier).value(1), "1.02");

    Dialog plain(false);
    plain.dialog.activateWindow();
    // The window has to be active before the edit can take the focus. Asserting the focus widget
    // means an empty result can only mean the key was not taken, and not that it went to another
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain.dialog));
    plain.edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), plain.edit);
    EXPECT_TRUE(ShownAfter(plain.edit, Qt::ControlModifier | Qt::ShiftModifier).isEmpty());
}

} // namespace
} // namespace tessaran
