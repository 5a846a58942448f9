#include "units/widgets/RightEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/qt/Scripted_Dialogs.h"
#include "units/Numeric_Entry.h"

namespace tessaran {
namespace {

// A hidden tip lingers a moment; wait until it is gone.
void HideTip()
{
    QToolTip::hideText();
    (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
}

// What the next modal box showed; the box is closed as soon as it is up.
struct SeenBox {
    bool shown = false;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPoint position;
    QColor editColour;
};

void CloseNextModal(SeenBox &seen, const QLineEdit *edit = nullptr)
{
    QTimer::singleShot(0, [&seen, edit] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.text = box->text();
        seen.icon = box->icon();
        seen.position = box->pos();
        if (edit)
            seen.editColour = edit->palette().color(QPalette::Base);
        box->close();
    });
}

void Type(QWidget *widget, const QString &keys)
{
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

TEST(RightEdit, IsRightJustified)
{
    TRightEdit edit;
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
}

TEST(RightEdit, KeyPressHandlerFiltersTypedKeys)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u'.');  // the test environment's locale
    TRightEdit edit;
    edit.OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 5, 2); };
    Type(&edit, "12a.3-.4x");
    EXPECT_EQ(edit.text(), "12.34");

    SeenBox seen;
    CloseNextModal(seen);
    Type(&edit, "5");  // a third decimal
    EXPECT_EQ(edit.text(), "12.34");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.text, "Maximum number of post-decimal digits reached.\n\n"
                         "Delete some post-decimal digits and then update the value as required.");

    edit.selectAll();
    Type(&edit, "9");  // typing replaces the selection
    EXPECT_EQ(edit.text(), "9");
}

// "1x3" must not quietly become 13: every refused key that is not a digit
// is named beside the box, by each filter; kept keys and digit limits say
// nothing there.
TEST(RightEdit, RefusedKeysAreNamedBesideTheBox)
{
    struct Case {
        const char *name;
        std::function<void(TRightEdit *, char16_t &)> filter;
        QString typed, kept;
        QChar refused;
    };
    const Case cases[] = {
        {"real", [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); }, "1x3", "13", 'x'},
        {"real, no minus", [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); }, "-5", "5", '-'},
        {"real, second point", [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, true, 6, 3); }, "1.2.", "1.2", '.'},
        {"integer", [](TRightEdit *s, char16_t &k) { FilterIntegerKey(s, k, false, 5); }, "1E3", "13", 'E'},
        {"numeric", [](TRightEdit *s, char16_t &k) { FilterNumericKey(s, k, false); }, "2+2", "22", '+'},
    };
    QWidget window;
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HideTip();
        auto *edit = new TRightEdit(&window);
        edit->OnKeyPress = c.filter;
        edit->show();
        Type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), RefusedKeyText(c.refused.unicode()));
        EXPECT_TRUE(QToolTip::text().contains(QString(u'"') + c.refused + u'"')) << QToolTip::text().toStdString();
    }

    HideTip();
    TRightEdit plain(&window);
    plain.OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
    plain.show();
    Type(&plain, "12.5");
    EXPECT_EQ(plain.text(), "12.5");
    EXPECT_FALSE(QToolTip::isVisible()) << "accepted keys leave no tip";
}

// Exponent notation reaches the box whole, and the number read is the one
// meant; a sign or letter a filter refuses marks the entry, so that the
// form can refuse "-5" shown as 5 when it is committed. A key that starts
// the text afresh, or the box taking the focus, starts a clean entry.
TEST(RightEdit, ExponentsAreTypedWholeAndRefusedKeysMarkTheEntry)
{
    QWidget window;
    window.show();
    auto *edit = new TRightEdit(&window);
    edit->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
    edit->show();
    const struct {
        const char *typed, *shown;
        bool valid, marked;
        double value;
    } cases[] = {
        {"1e3", "1e3", true, false, 1000},
        {"1.5E-2", "1.5E-2", true, false, 0.015},
        {"-5", "5", false, true, -1},
        {"5-", "5", false, true, -1},
        {"2.5x", "2.5", false, true, -1},
        {"1e", "1e", false, false, -1},
        {"2e-", "2e-", false, false, -1},
        {"abc", "", false, true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        HideTip();
        edit->clear();
        ForgetRefusedKeys(edit);
        Type(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(HoldsRefusedKey(edit), c.marked);
        bool valid = !c.valid;
        const double value = ReadRealFromEdit(edit, valid, true, false);
        EXPECT_EQ(valid, c.valid);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // "-" refused, then the whole text typed over: a clean entry.
    edit->clear();
    Type(edit, "-5");
    ASSERT_TRUE(HoldsRefusedKey(edit));
    edit->selectAll();
    Type(edit, "7");
    EXPECT_FALSE(HoldsRefusedKey(edit));
    Type(edit, "x");
    ASSERT_TRUE(HoldsRefusedKey(edit));
    // "-5" typed over a selected text: the refused "-" began the entry that
    // the "5" continues, over the same selection.
    edit->setText("100");
    ForgetRefusedKeys(edit);
    edit->selectAll();
    Type(edit, "-5");
    EXPECT_EQ(edit->text(), "5");
    EXPECT_TRUE(HoldsRefusedKey(edit));
    EXPECT_TRUE(RefusedKeyChangedText(edit));
    edit->selectAll();
    Type(edit, "7");
    EXPECT_FALSE(HoldsRefusedKey(edit)) << "a later entry over the whole text is a clean one";
    // Letters alone, refused over a selected number, and Enter leave it as it was.
    edit->setText("100");
    ForgetRefusedKeys(edit);
    edit->selectAll();
    Type(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "100");
    EXPECT_TRUE(HoldsRefusedKey(edit));
    EXPECT_FALSE(RefusedKeyChangedText(edit));
    Type(edit, "x");
    ASSERT_TRUE(HoldsRefusedKey(edit));
    edit->clearFocus();
    edit->setFocus();
    QApplication::processEvents();
    if (edit->hasFocus()) {
        EXPECT_FALSE(HoldsRefusedKey(edit)) << "taking the focus starts a new entry";
    }
    HideTip();
}

// What a box's readers return is what was typed or nothing: a refused key
// anywhere in the entry, or the other decimal separator typed by hand,
// leaves the entry unread, whether a filter drops keys or none does. Text
// the program puts in the box is read as it stands, and is a new entry.
TEST(RightEdit, ReadersTakeOnlyWhatWasTyped)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u'.');
    QWidget window;
    window.show();
    auto *filtered = new TRightEdit(&window);
    filtered->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
    auto *integer = new TRightEdit(&window);
    integer->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterIntegerKey(s, k, false, 6); };
    auto *plain = new QLineEdit(&window);
    const struct {
        const char *typed;
        double real;    // -1: refused, by the filtered and the plain box alike
        int whole;      // -1: refused by the integer box
    } cases[] = {
        {"-5", -1, -1}, {"5-", -1, -1}, {"1e3", 1000, -1}, {"1,5", -1, -1}, {"2,000", -1, -1}, {"", -1, -1}, {"2.5", 2.5, -1},
        {"2000", 2000, 2000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        HideTip();
        for (QLineEdit *box : {static_cast<QLineEdit *>(filtered), static_cast<QLineEdit *>(integer), plain}) {
            box->setText("7");
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, c.typed);
        }
        for (QLineEdit *box : {static_cast<QLineEdit *>(filtered), plain}) {
            bool valid = true;
            const double value = ReadRealFromEdit(box, valid, true, false);
            EXPECT_EQ(valid, c.real >= 0) << box->text().toStdString();
            if (valid) {
                EXPECT_DOUBLE_EQ(value, c.real);
            }
            valid = true;
            ReadPositiveRealFromEdit(box, valid, false);
            EXPECT_EQ(valid, c.real > 0);
        }
        bool valid = true;
        const int value = ReadIntegerFromEdit(integer, valid, true, false);
        EXPECT_EQ(valid, c.whole >= 0) << integer->text().toStdString();
        if (valid) {
            EXPECT_EQ(value, c.whole);
        }
    }
    HideTip();
    // The program's own text is read with either separator, and a refused
    // key typed before it no longer counts.
    filtered->setFocus();
    filtered->selectAll();
    QTest::keyClicks(filtered, "-5");
    ASSERT_TRUE(HoldsRefusedKey(filtered));
    filtered->setText("1,5");
    EXPECT_FALSE(HoldsRefusedKey(filtered));
    EXPECT_FALSE(RefusedKeyChangedText(filtered));
    bool valid = false;
    EXPECT_DOUBLE_EQ(ReadRealFromEdit(filtered, valid, true, false), 1.5);
    EXPECT_TRUE(valid);
    HideTip();
}

// A box whose form stores as it is typed: an entry that does not read is
// refused whole when committed, with a warning naming the box, and the
// value held before it is stored and shown again; a good entry stands.
TEST(RightEdit, InvalidEntriesAreRefusedWholeOnCommit)
{
    test::TScriptedDialogs dialogs;
    QWidget window;
    auto *box = new TRightEdit(&window);
    auto *other = new TRightEdit(&window);
    box->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
    double stored = 40;
    box->setText("40");
    QObject::connect(box, &QLineEdit::textEdited, box, [&] {
        bool valid = false;
        const double value = ReadRealFromEdit(box, valid, true, false);
        if (valid)
            stored = value;
    });
    auto held = std::make_shared<double>(0);
    RefuseInvalidEntryOnCommit(
        box, "Speed",
        [box] {
            bool valid = false;
            ReadRealFromEdit(box, valid, true, false);
            return valid;
        },
        [&stored, held] { *held = stored; }, [&stored, held, box] {
            stored = *held;
            box->setText(QString::number(*held));
        });
    window.show();
    const struct {
        const char *typed;
        double stored; // 40: refused
    } cases[] = {{"-5", 40}, {"5-", 40}, {"1,5", 40}, {"2,000", 40}, {"", 40}, {"1e", 40}, {"1e2", 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        stored = 40;
        box->setText("40");
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, c.typed);
        if (c.stored == 40)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Speed");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(stored, c.stored);
        EXPECT_EQ(box->text(), c.stored == 40 ? QString("40") : QString(c.typed));
        EXPECT_TRUE(dialogs.AllShown());
        other->setFocus();
        QApplication::processEvents();
        HideTip();
    }
}

TEST(RightEdit, IntegerKeysRespectTheSelection)
{
    TRightEdit edit;
    edit.OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterIntegerKey(sender, key, true, 3); };
    Type(&edit, "-12345");
    EXPECT_EQ(edit.text(), "-12");
    edit.setSelection(1, 2);
    Type(&edit, "7");
    EXPECT_EQ(edit.text(), "-7");
}

TEST(RightEdit, ReadersUseTheBoxText)
{
    QLineEdit edit;
    bool valid = false;
    edit.setText("1,5");  // the other separator is accepted
    EXPECT_DOUBLE_EQ(ReadRealFromEdit(&edit, valid, false, false), 1.5);
    EXPECT_TRUE(valid);
    edit.setText("-");
    valid = true;
    EXPECT_EQ(ReadRealFromEdit(&edit, valid, false, true), 0.0);
    EXPECT_FALSE(valid);
    edit.setText("");
    valid = true;
    EXPECT_EQ(ReadIntegerFromEdit(&edit, valid, true, true), -1);
    EXPECT_FALSE(valid);
    edit.setText("12");
    EXPECT_EQ(ReadIntegerFromEdit(&edit, valid, true, true), 12);
    EXPECT_TRUE(valid);
    edit.setText("0");
    EXPECT_EQ(ReadPositiveRealFromEdit(&edit, valid, false), 0.0);
    EXPECT_FALSE(valid);

    edit.setText("2,5,1");
    NormaliseEditDecimalSeparator(&edit);
    EXPECT_EQ(edit.text(), "2.5,1");
}

TEST(RightEdit, CheckRealInEditRestoresThePreviousText)
{
    QLineEdit edit;
    edit.setText("abc");
    EXPECT_FALSE(CheckRealInEdit(&edit, "4.5", false));
    EXPECT_EQ(edit.text(), "4.5");
    edit.setText("-1");
    EXPECT_FALSE(CheckRealInEdit(&edit, "4.5", false));
    EXPECT_EQ(edit.text(), "4.5");
    edit.setText("-1");
    EXPECT_TRUE(CheckRealInEdit(&edit, "4.5", true));
    EXPECT_EQ(edit.text(), "-1");
}

TEST(RightEdit, ShowInvalidNumericEntryWarnsAtTheBoxAndRestoresIt)
{
    QWidget form;
    auto *edit = new TRightEdit(&form);
    edit->move(30, 40);
    form.show();
    const QColor original = edit->palette().color(QPalette::Base);

    SeenBox seen;
    CloseNextModal(seen, edit);
    ShowInvalidNumericEntry(edit, QColor(Qt::yellow), 100, 200, 5, 6);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.text, "Numeric entry is not valid");
    EXPECT_EQ(seen.position, QPoint(30 + 100 + 5, 40 + 200 + 6));
    EXPECT_EQ(seen.editColour, QColor(Qt::yellow));
    EXPECT_EQ(edit->palette().color(QPalette::Base), original);
    EXPECT_EQ(form.focusWidget(), edit);

    // The default window colour leaves the box unpainted.
    SeenBox plain;
    CloseNextModal(plain, edit);
    ShowInvalidNumericEntry(edit, QApplication::palette().color(QPalette::Base), 0, 0, 0, 0);
    EXPECT_TRUE(plain.shown);
    EXPECT_EQ(plain.editColour, original);
}

TEST(RightEdit, GridCellFilterReadsTheOpenEditorOrTheWholeCell)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u'.');
    const QString preMessage = QString::fromUtf8(MaxPreDecimalDigitsMessage.data(),
                                                 static_cast<qsizetype>(MaxPreDecimalDigitsMessage.size()));
    const QString postMessage = QString::fromUtf8(MaxPostDecimalDigitsMessage.data(),
                                                  static_cast<qsizetype>(MaxPostDecimalDigitsMessage.size()));
    struct Case {
        QString cell;
        bool editing;
        int cursor; // in the open editor
        char16_t key;
        bool survives;
        const QString *message;
    };
    const Case cases[] = {
        {"123.45", false, 0, u'9', true, nullptr},     // typing over a cell replaces it all
        {"123.45", false, 0, u'-', false, nullptr},    // no minus allowed
        {"123", true, 3, u'4', false, &preMessage},   // three digits before the point
        {"123.45", true, 6, u'6', false, &postMessage}, // two after it
        {"123.4", true, 5, u'5', true, nullptr},
        {"12", true, 2, u'.', true, nullptr},
        {"1.2", true, 3, u'.', false, nullptr},        // one point only
    };
    for (const Case &c : cases) {
        test::TScriptedDialogs dialogs;
        if (c.message)
            dialogs.Expect(TDialogKind::Information, *c.message);
        QTableWidget grid(2, 2);
        grid.setItem(1, 1, new QTableWidgetItem(c.cell));
        grid.show();
        grid.setCurrentCell(1, 1);
        if (c.editing) {
            grid.editItem(grid.item(1, 1));
            auto *editor = grid.viewport()->findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr);
            editor->deselect();
            editor->setCursorPosition(c.cursor);
        }
        char16_t key = c.key;
        EXPECT_EQ(FilterRealKey(&grid, key, false, 3, 2), c.survives) << c.cell.toStdString() << " " << char(c.key);
        EXPECT_EQ(key == c.key, c.survives);
    }
}

} // namespace
} // namespace tessaran
