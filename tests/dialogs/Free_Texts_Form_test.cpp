/*
 * Drives the free-text dialog through scripted user actions and checks what it writes back to the
 * network's free texts. Each test places a text with Place, then Open queues a callback on a
 * zero-delay timer before the modal OpenForm call. The callback runs inside the dialog's own event
 * loop and must end it with OK, Cancel, Delete, Escape or the close box. Expected message boxes
 * are queued on the scripted dialogs beforehand and checked with AllShown afterwards, and results
 * are read from the network once OpenForm has returned.
 */
#include "dialogs/Free_Texts_Form.h"
#include "support/qt/Scripted_Dialogs.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

#include <gtest/gtest.h>

#include "model/Free_Text_Class.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// A hidden tip lingers a moment; wait until it is gone.
void HideTip()
{
    // hideText alone may leave the tip showing for a moment; qWaitFor pumps events for up to two
    // seconds and its result is ignored, so a tip that never goes only delays the test.
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
}

// Opens the dialog on free text id and lets user act on it while it is up.
void Open(TFreeTextsForm &form, TNetwork &network, int id, const std::function<void(TFreeTextsForm &)> &user)
{
    // Set inside the timer callback; if OpenForm returned without running an event loop, the
    // script would never run and the check below fails.
    bool acted = false;
    // With zero delay the script only queues; it fires once OpenForm starts processing events,
    // while the dialog is up.
    QTimer::singleShot(0, [&] {
        acted = true;
        user(form);
    });
    // Blocks until the script closes the dialog, so the captured flag and the form stay alive for
    // the whole callback.
    form.OpenForm(network.GetFreeText(id), id, network);
    EXPECT_TRUE(acted);
}

void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

void TypeAngle(TFreeTextsForm &form, const QString &text)
{
    // Clearing first makes the typed text replace the angle the dialog showed instead of being
    // inserted into it.
    form.EditAngle->clear();
    QTest::keyClicks(form.EditAngle, text);
}

// Each test gets its own network, scripted dialogs and form; within one test the same form is
// opened again for each case.
class FreeTextsForm : public ::testing::Test {
protected:
    // Defaults place the text at 400,400 in colour 0, size 10 and no styles; the id AddFreeText
    // returns is what Open and GetFreeText take.
    int Place(const std::string &text, int x = 400, int y = 400, TColor colour = 0, int size = 10,
              TFontStyles style = {})
    {
        return network.AddFreeText(text, x, y, colour, size, style);
    }
    TNetwork network;
    test::TScriptedDialogs dialogs;
    TFreeTextsForm form;
};

// Network files store free texts wide: a Greek letter is kept as typed, so
// no warning is given of it (names and notes, stored in code page 1252, do
// warn).
TEST_F(FreeTextsForm, GreekAndJapaneseAreKeptWithoutAWarning)
{
    const int id = Place("Pump house");
    // Starts with a space, so the stored text is the old one, a space, then the characters.
    const QString typed = QStringLiteral(" \u0391\u03bd\u03c4\u03bb\u03af\u03b1 \u30dd\u30f3\u30d7");
    Open(form, network, id, [&](TFreeTextsForm &f) {
        HideTip();
        f.MemoFreeText->setFocus();
        f.MemoFreeText->moveCursor(QTextCursor::End);
        // Each character goes in as its own key press carrying that text, so characters that no
        // keyboard layout here produces still reach the memo as typing would.
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.MemoFreeText, &press);
        }
        // A tip is how the form names a character it will not keep; it must stay hidden here, and
        // its text is printed if it does show.
        EXPECT_FALSE(QToolTip::isVisible()) << QToolTip::text().toStdString();
        Click(f.BitBtnOK);
    });
    // The cursor was moved to the end before typing, so the stored text is the placed one followed
    // by what was typed.
    EXPECT_EQ(QString::fromStdString(network.GetFreeText(id).GetText()), QStringLiteral("Pump house") + typed);
}

TEST_F(FreeTextsForm, AnglesFoldBelowOneTurnWithTheirSign)
{
    struct Case {
        QString typed;
        int stored;
    };
    // Worked cases: 725 folds to 725 − 2 × 360 = 5; −400 keeps its sign and folds to −40; 360
    // folds to 0; an empty box stores 0; "12345" becomes "1234" once its fifth digit is refused,
    // and 1234 − 3 × 360 = 154.
    const Case cases[] = {{"725", 5}, {"-30", -30}, {"-400", -40}, {"", 0}, {"360", 0}, {"-", 0}, {"12345", 154}}; // the fifth digit is refused
    for (const Case &c : cases) {
        // A new text for every case, so a refused case cannot inherit an angle left by the case
        // before.
        const int id = Place("Pump house");
        // A lone sign is no angle: refused whole, and the text keeps its 0.
        if (c.typed == "-")
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Angle");
        Open(form, network, id, [&](TFreeTextsForm &f) {
            TypeAngle(f, c.typed);
            Click(f.BitBtnOK);
            // A refused entry spends the click that committed it.
            if (f.isVisible())
                Click(f.BitBtnOK);
        });
        // Fails when a queued warning was not shown, for example if the lone "-" was let through.
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(network.GetFreeText(id).Angle, c.stored) << c.typed.toStdString();
    }
}

// An angle pasted with spaces around it, as copied from elsewhere, is the
// angle the text is drawn at; "45 x" is refused whole and the angle kept.
TEST_F(FreeTextsForm, APastedAngleIsStoredAsShownOrRefusedWhole)
{
    // Every case starts from an angle of 10, so a refused paste shows that nothing of the pasted
    // text was stored.
    const struct {
        QString pasted;
        int stored;
    } cases[] = {{"45 ", 45}, {" -30", -30}, {"45 x", 10}, {"1e2", 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        const int id = Place("Pump house");
        // Set after Place and before Open, so the dialog opens showing 10 in the angle box.
        network.GetFreeText(id).Angle = 10;
        if (c.stored == 10)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Angle");
        Open(form, network, id, [&](TFreeTextsForm &f) {
            f.EditAngle->setFocus();
            // Lets the focus change be handled before the text is selected, so the selection is in
            // place when the paste arrives.
            QApplication::processEvents();
            f.EditAngle->selectAll();
            QApplication::clipboard()->setText(c.pasted);
            // Pasted through the standard key sequence so the box handles it as a user's paste,
            // replacing the selected 10.
            QTest::keySequence(f.EditAngle, QKeySequence::Paste);
            Click(f.BitBtnOK);
            if (f.isVisible())
                Click(f.BitBtnOK);
        });
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(network.GetFreeText(id).Angle, c.stored);
    }
}

TEST_F(FreeTextsForm, BlankTextsAreRemovedAndCancelKeepsWrittenOnes)
{
    // stored is the text placed before opening, kept says whether the text survives the dialog,
    // and storedAfter is its text when it does.
    struct Case {
        const char *name;
        std::string stored;
        std::function<void(TFreeTextsForm &)> user;
        bool kept;
        std::string storedAfter;
    };
    const Case cases[] = {
        {"OK with blanks and line breaks", "Tank",
         [](TFreeTextsForm &f) {
             // Spaces and line breaks alone count as blank: OK removes the text rather than
             // storing them.
             f.MemoFreeText->setPlainText("  \n \n  ");
             Click(f.BitBtnOK);
         },
         false, ""},
        {"Clear then OK", "Tank",
         [](TFreeTextsForm &f) {
             Click(f.BitBtnClear);
             Click(f.BitBtnOK);
         },
         false, ""},
        {"Delete", "Tank", [](TFreeTextsForm &f) { Click(f.BitBtnDelete); }, false, ""},
        {"Cancel after edits", "Tank",
         [](TFreeTextsForm &f) {
             f.MemoFreeText->setPlainText("Changed");
             // Index 12 would change the size; the check that Size is still 10 afterwards shows
             // Cancel dropped it.
             f.ComboBoxSize->setCurrentIndex(12);
             Click(f.BitBtnCancel);
         },
         true, "Tank"},
        {"Escape", "Tank",
         [](TFreeTextsForm &f) {
             f.MemoFreeText->setPlainText("Changed");
             QTest::keyClick(&f, Qt::Key_Escape);
         },
         true, "Tank"},
        {"Cancel on a text just placed", "",
         [](TFreeTextsForm &f) {
             // A text placed empty, as a newly placed one is, and then cancelled is removed rather
             // than left blank.
             f.MemoFreeText->setPlainText("Typed but cancelled");
             Click(f.BitBtnCancel);
         },
         false, ""},
        {"close box stores as OK", "Tank",
         [](TFreeTextsForm &f) {
             f.MemoFreeText->setPlainText("Tank 2\nnorth");
             // The close box commits like OK, and the memo's line break is stored as CR LF.
             f.close();
         },
         true, "Tank 2\r\nnorth"},
    };
    for (const Case &c : cases) {
        // A fresh network for each case, with texts before and after the one edited, so a
        // removal's effect on its neighbours can be checked.
        TNetwork fresh;
        fresh.AddFreeText("Before", 100, 100, 0, 10, {});
        const int id = fresh.AddFreeText(c.stored, 400, 400, 0, 10, {});
        fresh.AddFreeText("After", 200, 200, 0, 10, {});
        Open(form, fresh, id, c.user);
        if (c.kept) {
            ASSERT_EQ(fresh.FreeTextsCount, 3) << c.name;
            EXPECT_EQ(fresh.GetFreeText(id).GetText(), c.storedAfter) << c.name;
            EXPECT_EQ(fresh.GetFreeText(id).Size, 10) << c.name;
        } else {
            ASSERT_EQ(fresh.FreeTextsCount, 2) << c.name;
            // After a removal the text added last is found at id 2, so the ids after the removed
            // text close up by one.
            EXPECT_EQ(fresh.GetFreeText(2).GetText(), "After") << c.name;
        }
    }
}

TEST_F(FreeTextsForm, ValuesTheListsDoNotHoldAreKeptUnlessTheUserPicksOne)
{
    struct Case {
        int size;
        TColor colour;
        TFontStyles style;
        int sizeShown, colourShown, styleShown;
    };
    // Size 14, the first colour and bold italic are list items, shown at indexes 5, 4 and 4; size
    // 11, 0x123456 and strike-out are not, so each list shows nothing (−1); size 48 is not listed,
    // while its colour and empty style are.
    const Case cases[] = {
        {14, 0x0000FF, {TFontStyle::fsBold, TFontStyle::fsItalic}, 5, 4, 4},
        {11, 0x123456, {TFontStyle::fsStrikeOut}, -1, -1, -1},
        {48, 0x800080, {}, -1, 5, 0},
    };
    for (const Case &c : cases) {
        const int id = Place("Label", 400, 400, c.colour, c.size, c.style);
        Open(form, network, id, [&](TFreeTextsForm &f) {
            EXPECT_EQ(f.ComboBoxSize->currentIndex(), c.sizeShown) << c.size;
            EXPECT_EQ(f.ComboBoxColors->currentIndex(), c.colourShown) << c.size;
            EXPECT_EQ(f.ComboBoxStyle->currentIndex(), c.styleShown) << c.size;
            // The preview uses the stored size even when the size list shows no item.
            EXPECT_EQ(f.LabelExample->font().pointSize(), c.size);
            Click(f.BitBtnOK);
        });
        const TFreeText &stored = network.GetFreeText(id);
        EXPECT_EQ(stored.Size, c.size);
        EXPECT_EQ(stored.Color, c.colour);
        EXPECT_EQ(stored.Style, c.style);
    }
    // Size and colour the lists do not hold, then replaced by picks from the lists.
    const int id = Place("Label", 400, 400, 0x123456, 11, {});
    Open(form, network, id, [](TFreeTextsForm &f) {
        f.ComboBoxSize->setCurrentIndex(0);
        f.ComboBoxColors->setCurrentIndex(2);
        Click(f.BitBtnOK);
    });
    // Per this test, size index 0 stores 7 and colour index 2 stores 0xFF0000.
    EXPECT_EQ(network.GetFreeText(id).Size, 7);
    EXPECT_EQ(network.GetFreeText(id).Color, 0xFF0000u);
}

TEST_F(FreeTextsForm, GridAlignmentSnapsThePosition)
{
    // A 20-unit grid in both directions.
    network.MetaFileDrawing_XGridSpacing = 20;
    network.MetaFileDrawing_YGridSpacing = 20;
    const int id = Place("Valve pit", 103, 57);
    Open(form, network, id, [](TFreeTextsForm &f) {
        EXPECT_TRUE(f.CheckBoxLeftAlign->isChecked());
        EXPECT_FALSE(f.CheckBoxTopAlign->isChecked());
        f.CheckBoxTopAlign->setChecked(true);
        Click(f.BitBtnOK);
    });
    // Top alignment was ticked in the dialog: y 57 is stored as 60, which is 3 × 20, while x is
    // expected to stay at 103.
    EXPECT_EQ(network.GetFreeText(id).x, 103);
    EXPECT_EQ(network.GetFreeText(id).y, 60);
}

TEST_F(FreeTextsForm, ChoicesSurviveTheNetworkFile)
{
    // The main window places an empty text and opens the dialog on it.
    const int id = Place("", 2000, 1500);
    Open(form, network, id, [](TFreeTextsForm &f) {
        QTest::keyClicks(f.MemoFreeText, "Booster station");
        // Items are picked by their text, so the test does not depend on where they sit in each
        // list.
        f.ComboBoxColors->setCurrentIndex(f.ComboBoxColors->findText("Red"));
        f.ComboBoxSize->setCurrentIndex(f.ComboBoxSize->findText("14"));
        f.ComboBoxStyle->setCurrentIndex(f.ComboBoxStyle->findText("Bold Italic"));
        TypeAngle(f, "30");
        Click(f.BitBtnOK);
    });
    QTemporaryDir folder;
    const std::string path = folder.filePath("texts.trz").toStdString();
    // Saving and loading through a real file shows the choices are written to and read back from
    // the file, not only held in memory.
    network.SaveToFile(path);

    TNetwork reloaded;
    TMemoryStream file;
    file.LoadFromFile(path);
    reloaded.Load(file);
    ASSERT_EQ(reloaded.FreeTextsCount, 1);
    // The reloaded network's only text has id 1.
    Open(form, reloaded, 1, [](TFreeTextsForm &f) {
        EXPECT_EQ(f.MemoFreeText->toPlainText(), "Booster station");
        EXPECT_EQ(f.ComboBoxColors->currentText(), "Red");
        EXPECT_EQ(f.ComboBoxSize->currentText(), "14");
        EXPECT_EQ(f.ComboBoxStyle->currentText(), "Bold Italic");
        EXPECT_EQ(f.EditAngle->text(), "30");
        EXPECT_TRUE(f.LabelExample->font().bold() && f.LabelExample->font().italic());
        // The preview draws its text in the stored colour.
        EXPECT_EQ(f.LabelExample->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        Click(f.BitBtnCancel);
    });
    // Cancel keeps this text: it has content now, unlike a just-placed empty text.
    EXPECT_EQ(reloaded.FreeTextsCount, 1);
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// Ctrl+V while nothing owns the clipboard leaves the text as typed.
TEST_F(FreeTextsForm, APasteOfAnEmptyClipboardLeavesTheText)
{
    const int id = Place("", 2000, 1500);
    // The text is placed empty, as a newly placed text is, and typed into before the paste.
    Open(form, network, id, [](TFreeTextsForm &f) {
        QTest::keyClicks(f.MemoFreeText, "Valve pit");
        // What the desktop's clipboard gives when nothing owns it: data
        // without a format.
        QApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(f.MemoFreeText, Qt::Key_V, Qt::ControlModifier);
        // Checked while the dialog is still up, before OK stores anything.
        EXPECT_EQ(f.MemoFreeText->toPlainText(), "Valve pit");
        Click(f.BitBtnOK);
    });
    EXPECT_EQ(network.GetFreeText(id).GetText(), "Valve pit");
}

} // namespace
} // namespace tessaran
