#include "units/widgets/RightEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QPointer>
#include <QToolButton>
#include <QKeyEvent>
#include <QLabel>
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

    // The message comes once the key has been handled.
    SeenBox seen;
    Type(&edit, "5");  // a third decimal
    CloseNextModal(seen);
    QApplication::processEvents();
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
        // Its entry, which would be refused when committed, goes with it.
        delete edit;
    }

    HideTip();
    TRightEdit plain(&window);
    plain.OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
    plain.show();
    Type(&plain, "12.5");
    EXPECT_EQ(plain.text(), "12.5");
    EXPECT_FALSE(QToolTip::isVisible()) << "accepted keys leave no tip";
}

// Exponent notation reaches the box whole, and is refused whole when the
// entry is committed: a number box takes plain numbers only, never a guess
// at "1e3"; a sign or letter a filter refuses marks the entry, so that the
// box refuses "-5" shown as 5 when it is committed. A key that starts
// the text afresh, or the box taking the focus, starts a clean entry.
// The box holds one text and shows another while an entry is open: the
// key filter only refuses keys, the readers read what the box holds, and
// the commit judges what it shows. Nothing is kept of the keys refused on
// the way ("-5" shows 5, and 5 is what stands); an exponent the filter lets
// be typed is no plain number, and is refused.
TEST(RightEdit, ABoxHoldsItsTextUntilTheCommitJudgesWhatItShows)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u'.');
    test::TScriptedDialogs dialogs;
    QWidget window;
    window.show();
    auto *edit = new TRightEdit(&window);
    edit->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
    edit->show();
    const struct {
        const char *typed, *shown;
        bool refused;
    } cases[] = {
        {"1e3", "1e3", true}, {"-5", "5", false}, {"5-", "5", false}, {"2.5x", "2.5", false},
        {"1,5", "15", false}, {"abc", "100", false}, {"-", "100", false}, {"", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        HideTip();
        edit->setText("100");
        edit->setFocus();
        edit->selectAll();
        if (*c.typed)
            Type(edit, c.typed);
        else
            QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), c.shown);
        EXPECT_EQ(HeldText(edit), "100") << "the box holds what it held until the commit";
        bool valid = false;
        EXPECT_DOUBLE_EQ(ReadRealFromEdit(edit, valid, true, false), 100);
        EXPECT_EQ(EntryIsOpen(edit), QString(c.shown) != "100");
        if (c.refused)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid");
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(edit->text(), c.refused ? QString("100") : QString(c.shown));
        EXPECT_EQ(HeldText(edit), edit->text());
        EXPECT_FALSE(EntryIsOpen(edit));
    }
    // Text the program puts in the box, its clear() too, is what it holds.
    edit->selectAll();
    Type(edit, "7");
    edit->setText("1,5");
    EXPECT_FALSE(EntryIsOpen(edit));
    bool valid = false;
    EXPECT_DOUBLE_EQ(ReadRealFromEdit(edit, valid, true, false), 1.5);
    Type(edit, "7");
    edit->clear();
    EXPECT_EQ(HeldText(edit), "");
    EXPECT_FALSE(EntryIsOpen(edit));
    HideTip();
}

// A form's own condition on an entry (a speed above zero): an entry that
// passes the box's rule but not the form's is refused whole when committed,
// with a warning naming the box, and the form never hears it.
TEST(RightEdit, AFormsOwnConditionRefusesTheEntryWhole)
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
    SetEntryCheck(box, "Speed", [box] {
        bool valid = false;
        ReadRealFromEdit(box, valid, false, false);
        return valid;
    });
    window.show();
    const struct {
        const char *typed;
        double stored; // 40: refused
    } cases[] = {{"0", 40}, {"0.000", 40}, {"", 40}, {"-", 40}, {"12.5", 12.5}, {"-5", 5}};
    for (const auto &c : cases)
        for (bool leave : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.typed << (leave ? " left" : " Enter"));
            stored = 40;
            box->setText("40");
            box->setFocus();
            QApplication::processEvents();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, c.typed);
            if (c.stored == 40)
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Speed");
            if (leave)
                other->setFocus();
            else
                QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_DOUBLE_EQ(stored, c.stored);
            EXPECT_EQ(box->text(), c.stored == 40 ? QString("40") : QString::number(c.stored));
            EXPECT_TRUE(dialogs.AllShown());
            other->setFocus();
            QApplication::processEvents();
            HideTip();
        }
    // A box whose form gives a blank its meaning takes an emptied box.
    AcceptBlankEntry(other);
    other->setText("3");
    other->setFocus();
    other->selectAll();
    QTest::keyClick(other, Qt::Key_Backspace);
    QTest::keyClick(other, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_EQ(HeldText(other), "");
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
        // A digit-limit message comes once the key has been handled.
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.AllShown());
    }
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// A form that stores its box's number at each change, as most forms do.
struct TStoringForm {
    QWidget window;
    QLabel *caption = new QLabel(QStringLiteral("Min Speed:"), &window);
    TRightEdit *box = new TRightEdit(&window);
    TRightEdit *other = new TRightEdit(&window);
    double stored = 40;
    int told = 0;

    explicit TStoringForm(bool integer)
    {
        caption->setGeometry(5, 10, 70, 20);
        box->setGeometry(80, 10, 80, 20);
        other->setGeometry(80, 40, 80, 20);
        if (integer)
            box->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterIntegerKey(s, k, false, 6); };
        else
            box->OnKeyPress = [](TRightEdit *s, char16_t &k) { FilterRealKey(s, k, false, 6, 3); };
        QObject::connect(box, &QLineEdit::textChanged, box, [this] {
            ++told;
            bool valid = false;
            const double value = ReadRealFromEdit(box, valid, true, false);
            stored = valid ? value : 0;
        });
        box->setText(QStringLiteral("40"));
        window.show();
    }
    void Enter(const char *typed)
    {
        box->setFocus();
        QApplication::processEvents();
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(typed));
    }
};

enum class TCorrection { None, OverSelection, BackspaceEach, DeleteEach };
enum class TCommit { Enter, Leave };

void Correct(TRightEdit *box, TCorrection how)
{
    switch (how) {
    case TCorrection::None:
        return;
    case TCorrection::OverSelection:
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        break;
    case TCorrection::BackspaceEach:
        box->end(false);
        while (!box->text().isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        break;
    case TCorrection::DeleteEach:
        box->home(false);
        while (!box->text().isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        break;
    }
    QTest::keyClicks(box, QStringLiteral("7"));
}

void Commit(TStoringForm &form, TCommit how)
{
    if (how == TCommit::Enter) {
        QTest::keyClick(form.box, Qt::Key_Return);
    } else {
        form.other->setFocus();
        QApplication::processEvents();
    }
}

// The box keeps the rule for the form: keys its filter refuses never reach
// the box, and what it shows is what the form hears when the entry is
// committed, by Enter or by leaving the box; a correction (over a
// selection, one Backspace or Delete at a time) is stored as shown.
TEST(RightEdit, TheBoxStoresWhatItShowsOrRefusesTheEntryWhole)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u'.');
    const struct {
        const char *typed;
        bool integer;
    } entries[] = {{"-5", false}, {"5-", false}, {"2.5x", false}, {"1,5", false}, {"2,000", false},
                   {"-1500", true}, {"3500x", true}, {"1e3", true}, {"1.5", true}};
    for (const auto &e : entries)
        for (TCorrection correction :
             {TCorrection::None, TCorrection::OverSelection, TCorrection::BackspaceEach, TCorrection::DeleteEach})
            for (TCommit commit : {TCommit::Enter, TCommit::Leave}) {
                SCOPED_TRACE(::testing::Message() << e.typed << " correction " << static_cast<int>(correction)
                                                  << " commit " << static_cast<int>(commit));
                test::TScriptedDialogs dialogs;
                TStoringForm form(e.integer);
                form.Enter(e.typed);
                EXPECT_DOUBLE_EQ(form.stored, 40) << "an entry is not stored while typed";
                const QString typedShown = form.box->text();
                Correct(form.box, correction);
                Commit(form, commit);
                QApplication::processEvents();
                EXPECT_TRUE(dialogs.AllShown());
                const double shown = form.box->text().toDouble();
                EXPECT_DOUBLE_EQ(shown, correction == TCorrection::None ? typedShown.toDouble() : 7)
                    << form.box->text().toStdString();
                EXPECT_DOUBLE_EQ(form.stored, shown);
                bool valid = false;
                EXPECT_DOUBLE_EQ(ReadRealFromEdit(form.box, valid, true, false), shown);
                HideTip();
            }
}

// Edits inside an entry (keys refused, digits deleted, the cursor moved)
// make one entry, heard once when committed as the text shown.
TEST(RightEdit, EditsWithinAnEntryAreHeardOnceAsShown)
{
    test::TScriptedDialogs dialogs;
    TStoringForm form(true);
    form.Enter("35x00");
    ASSERT_EQ(form.box->text(), "3500");
    form.box->end(false);
    QTest::keyClick(form.box, Qt::Key_Backspace);
    QTest::keyClick(form.box, Qt::Key_Left);
    QTest::keyClick(form.box, Qt::Key_Backspace);
    EXPECT_EQ(form.box->text(), "30");
    EXPECT_DOUBLE_EQ(form.stored, 40) << "the form hears the entry when it is committed";
    QTest::keyClick(form.box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(form.stored, 30);
    // The program's text ends an entry.
    form.Enter("-9");
    form.box->setText("12");
    EXPECT_FALSE(EntryIsOpen(form.box));
    EXPECT_DOUBLE_EQ(form.stored, 12);
    HideTip();
}

// A lone refused key leaves the box holding its number, and a commit then
// ends that entry: the next number typed over the selection is a new entry
// of its own, stored, whichever way the first was committed.
TEST(RightEdit, ANumberTypedAfterALoneRefusedKeyIsANewEntry)
{
    for (TCommit first : {TCommit::Enter, TCommit::Leave})
        for (TCommit second : {TCommit::Enter, TCommit::Leave}) {
            SCOPED_TRACE(::testing::Message() << "commits " << static_cast<int>(first) << static_cast<int>(second));
            test::TScriptedDialogs dialogs;
            TStoringForm form(false);
            form.Enter("-");
            ASSERT_EQ(form.box->text(), "40");
            Commit(form, first);
            EXPECT_DOUBLE_EQ(form.stored, 40);
            form.Enter("7");
            Commit(form, second);
            EXPECT_TRUE(dialogs.AllShown()) << "nothing to refuse";
            EXPECT_EQ(form.box->text(), "7");
            EXPECT_DOUBLE_EQ(form.stored, 7);
            HideTip();
        }
}

// A grid's number cells take what their editor shows: the keys the filter
// refuses never reach it, and a cell showing no plain number ("1e3") is
// refused with a warning naming the column, keeping what it held.
TEST(RightEdit, GridCellsTakeWhatIsTypedOrKeepWhatTheyHeld)
{
    ASSERT_EQ(LocaleDecimalSeparator(), u'.');
    const struct {
        const char *typed;
        QString kept;
    } cases[] = {{"2,000", "2000"}, {"-3", "3"}, {"2.5", "2.5"}, {"1e3", "5"}};
    for (const auto &c : cases) {
        for (bool leave : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.typed << (leave ? " left" : " Enter"));
            test::TScriptedDialogs dialogs;
            QTableWidget grid(2, 2);
            grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Flow")));
            grid.setItem(1, 1, new QTableWidgetItem(QStringLiteral("5")));
            grid.setItemDelegate(new TRealCellDelegate(&grid, false, 6, 3, [&grid](const QModelIndex &index) {
                return grid.item(0, index.column())->text();
            }));
            grid.show();
            grid.setFocus();
            grid.setCurrentCell(1, 1);
            grid.editItem(grid.item(1, 1));
            auto *editor = grid.viewport()->findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromLatin1(c.typed));
            if (c.kept == "5")
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Flow");
            if (leave)
                grid.setCurrentCell(0, 0);
            else
                QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_EQ(grid.item(1, 1)->text(), c.kept);
            HideTip();
        }
    }
}

void Paste(QLineEdit *box, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keySequence(box, QKeySequence::Paste);
}

// Whatever way the text came into the box (typed or pasted) and whatever
// commits it (Enter, leaving the box, a button that takes no focus, a form
// reading the box and then Enter), the form hears the whole number once or nothing: a
// number with spaces around it is stored as the trimmed number shown;
// anything else is refused whole, named, and the form keeps what it held.
TEST(RightEdit, EveryEntryIsJudgedWholeHoweverItArrivedAndCommitted)
{
    const QString own = QLocale().decimalPoint();
    const QString other = own == "." ? "," : ".";
    enum TWay { Typed, Pasted };
    enum TCommitBy { Enter, Leave, ToolButton, Reader };
    const struct {
        QString text;
        TWay way;
        double stored; // -1: refused
    } cases[] = {
        {"7 ", Pasted, 7},
        {" 7", Pasted, 7},
        {" 25" + own + "5 ", Pasted, 25.5},
        {"7 x", Pasted, -1},
        {"2900 rpm", Pasted, -1},
        {"-5", Pasted, -1},
        {"-5", Typed, 5},
        {"1e3", Pasted, -1},
        {"1e3", Typed, -1},
        {"1" + other + "5", Pasted, -1},
        {"2" + other + "000", Pasted, -1},
        {"2" + other + "000", Typed, 2000},
        {"-", Pasted, -1},
        {"1e", Typed, -1},
        {"", Typed, -1},
        {"1234567", Pasted, -1}, // more digits than the box takes
        {"12" + own + "5", Typed, 12.5},
        {"900", Pasted, 900},
    };
    for (const auto &c : cases)
        for (TCommitBy commit : {Enter, Leave, ToolButton, Reader}) {
            SCOPED_TRACE(::testing::Message() << "\"" << c.text.toStdString() << "\" "
                                              << (c.way == Typed ? "typed" : "pasted") << " commit "
                                              << static_cast<int>(commit));
            test::TScriptedDialogs dialogs;
            TStoringForm form(false);
            std::vector<double> heard;
            QObject::connect(form.box, &QLineEdit::textChanged, form.box, [&] { heard.push_back(form.stored); });
            auto *button = new QToolButton(&form.window);
            button->setFocusPolicy(Qt::NoFocus);
            button->setGeometry(80, 70, 40, 20);
            double storedAtClick = -2;
            QObject::connect(button, &QToolButton::clicked, [&] { storedAtClick = form.stored; });
            button->show();
            form.box->setFocus();
            QApplication::processEvents();
            form.box->selectAll();
            if (c.text.isEmpty())
                QTest::keyClick(form.box, Qt::Key_Backspace);
            else if (c.way == Typed)
                QTest::keyClicks(form.box, c.text);
            else
                Paste(form.box, c.text);
            EXPECT_DOUBLE_EQ(form.stored, 40) << "nothing is stored before the entry is committed";
            const bool refused = c.stored < 0;
            if (refused)
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Min Speed");
            bool valid = false;
            double read = 0;
            switch (commit) {
            case Enter:
                QTest::keyClick(form.box, Qt::Key_Return);
                break;
            case Leave:
                form.other->setFocus();
                QApplication::processEvents();
                break;
            case ToolButton:
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_DOUBLE_EQ(storedAtClick, refused ? -2 : c.stored) << "a refused entry spends the click";
                break;
            case Reader:
                // A reader reads what the box holds; the entry waits for
                // its commit.
                read = ReadRealFromEdit(form.box, valid, true, false);
                EXPECT_DOUBLE_EQ(read, 40);
                QTest::keyClick(form.box, Qt::Key_Return);
                break;
            }
            QApplication::processEvents();
            EXPECT_TRUE(dialogs.AllShown());
            const double expected = refused ? 40 : c.stored;
            EXPECT_DOUBLE_EQ(form.stored, expected);
            EXPECT_EQ(form.box->text().toDouble(), refused ? 40 : c.stored);
            for (double h : heard)
                EXPECT_DOUBLE_EQ(h, expected) << "the form heard a part of the entry";
            EXPECT_LE(heard.size(), 1u);
            HideTip();
        }
}

// Enter on a refused grid cell: the grid closes and deletes its editor
// while the warning's own event loop runs; the program goes on, the cell
// keeps what it held and the warning names the column.
TEST(RightEdit, ARefusedCellCommittedByEnterDoesNotOutliveItsEditor)
{
    const QString other = QLocale().decimalPoint() == "." ? "," : ".";
    for (const QString &typed : {"2" + other + "000", QStringLiteral("-5")})
        for (bool pasted : {false, true}) {
            SCOPED_TRACE(typed.toStdString() + (pasted ? " pasted" : " typed"));
            test::TScriptedDialogs dialogs;
            // A warning is modal: its event loop runs while it is up.
            dialogs.OnMessageBox = [](const TMessageBoxRequest &) {
                QEventLoop loop;
                QTimer::singleShot(30, &loop, &QEventLoop::quit);
                loop.exec();
            };
            QTableWidget grid(2, 2);
            grid.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Flow")));
            grid.setItem(1, 1, new QTableWidgetItem(QStringLiteral("5")));
            grid.setItemDelegate(new TRealCellDelegate(&grid, false, 6, 3, [&grid](const QModelIndex &index) {
                return grid.item(0, index.column())->text();
            }));
            grid.show();
            grid.setFocus();
            grid.setCurrentCell(1, 1);
            grid.editItem(grid.item(1, 1));
            QPointer<QLineEdit> editor = grid.viewport()->findChild<QLineEdit *>();
            ASSERT_NE(editor, nullptr);
            editor->selectAll();
            if (pasted) {
                Paste(editor, typed);
                dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Flow");
            } else {
                // One decimal too many: the filter's own message, whose
                // event loop runs while the grid closes the editor.
                QTest::keyClicks(editor, "5" + QLocale().decimalPoint() + "1234");
                dialogs.Expect(TDialogKind::Information, "Maximum number of post-decimal digits reached.\r\rDelete "
                                                         "some post-decimal digits and then update the value as "
                                                         "required.");
            }
            if (editor)
                QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(50);
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_EQ(grid.item(1, 1)->text(), pasted ? QString("5") : "5" + QLocale().decimalPoint() + "123");
            HideTip();
        }
}

} // namespace
} // namespace tessaran
