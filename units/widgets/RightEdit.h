#pragma once
// The right-aligned numeric edit box and the edit-box side of numeric entry:
// the key filters and readers of units/Numeric_Entry applied to a line
// edit's text, with the user locale's decimal separator and the messages the
// user sees.

#include <functional>

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace tessaran {

// A single-line edit box whose text is right-justified. As a number box it
// keeps the one rule of numeric entry: what it shows is what is stored.
// The forms are not told of what the user's edits put in the box (typed,
// pasted, dropped, undone) until the entry is committed: Enter, leaving the
// box, a click elsewhere (a button that takes no focus, a menu), a
// shortcut, closing the window, or a form reading the box. The whole text
// is then judged by the box's own key filter: exactly a number under its
// rule (spaces around it are trimmed away) is passed to the forms once;
// anything else ("-5" shown as 5, "1,5" under a point separator, "2900
// rpm", "1e3", an emptied box that held a number) is refused whole with
// "Numeric entry is not valid: <box>", the held text shown again and the
// forms never told. A click that took the focus from such an entry does
// nothing more, and Enter that committed it does not press a dialog's
// default button.
class TRightEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRightEdit(QWidget *AOwner = nullptr);

    // The edit box's key-press event: called with each typed character
    // (printable keys, backspace, tab and Enter) before the box takes it;
    // a handler that sets the key to KeyNone drops it.
    std::function<void(TRightEdit *sender, char16_t &key)> OnKeyPress;
    // The box takes the focus: an entry begins.
    std::function<void(TRightEdit *sender)> OnEnter;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The decimal separator of the user's locale.
char16_t LocaleDecimalSeparator();

// Key filters on an edit box's text and selection. FilterRealKey shows the
// digit-limit information messages; any other refused key that is not a
// digit is named in a tip beside the box (RefusedKeyText), so that what the
// box shows is never mistaken for what was typed.
QString RefusedKeyText(char16_t key);
bool FilterNumericKey(const QLineEdit *control, char16_t &key, bool allowNegative);
bool FilterIntegerKey(const QLineEdit *control, char16_t &key, bool allowNegative, int maximumLength);
bool FilterRealKey(QLineEdit *control, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits);
// The same filter for the current cell of a grid: the text of its open cell
// editor, or, when no editor is open, the cell's whole text as the text a
// typed key replaces.
bool FilterRealKey(QAbstractItemView *grid, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits);
bool FilterFileNameKey(const QLineEdit *control, char16_t &key, bool allowPoint);
// Whether the entry in the box had a sign or letter refused by its filter
// ("-5" typed where negatives are refused shows 5): such an entry is not
// the number shown, and the box refuses it when it is committed. The mark
// goes with the text beside the refused key: when the person deletes or
// replaces a character next to where it was typed, empties the box, types
// over the whole text, when the program sets the text, the box takes the
// focus, or ForgetRefusedKeys is called.
bool HoldsRefusedKey(const QLineEdit *control);
// Whether keys were taken before or after a refused one in the same entry,
// so that the text shown is not what was typed ("-5" and "5-" both show 5).
// Refused keys alone ("abc" typed over a number) leave the box holding what
// it held.
bool RefusedKeyChangedText(const QLineEdit *control);
void ForgetRefusedKeys(QLineEdit *control);

// Readers of an edit box's text; see units/Numeric_Entry.h. Every number a
// person types is read through them: an entry that took keys besides a
// refused one, or that was typed with the other decimal separator, is read
// as the text the box held before it (a plain line edit that never held
// one reads as empty), which is what the box shows again when the entry
// is committed. Read from outside the box's own key handling (a button
// that takes no focus, a menu command), a number box commits such an entry
// first, so that it shows what was read.
double ReadRealFromEdit(const QLineEdit *control, bool &valid, bool allowZero, bool allowNegative);
int ReadIntegerFromEdit(const QLineEdit *control, bool &valid, bool allowZero, bool allowNegative);
double ReadPositiveRealFromEdit(const QLineEdit *control, bool &valid, bool allowZeroOrNegative);
// False, with the text set back to previousText, when the box does not hold
// an acceptable real.
bool CheckRealInEdit(QLineEdit *control, const QString &previousText, bool allowZeroOrNegative);
void NormaliseEditDecimalSeparator(QLineEdit *control);
// Whether the text holds the separator that is not the locale's ("," under
// a point, "." under a comma). A person's "1,5" or "2,000" under a point
// separator may mean one and a half or two thousand: typed text holding it
// is refused, never guessed at.
bool HoldsOtherDecimalSeparator(const QString &text, char decimalSeparator);
// Whether the box's text may be read as the number it shows: no key taken
// beside a refused one in its entry, and a typed text with the locale's
// separator only.
bool EntryReadsAsTyped(const QLineEdit *control);
// The text the box stands for: what it shows, or, while it holds an entry
// it will refuse, the text it held before that entry.
QString HeldText(const QLineEdit *box);
// "Numeric entry is not valid: <box>".
QString InvalidEntryMessage(const QString &boxName);
// The name the box's messages give it: the one a form set, or the caption
// beside it.
QString EntryName(const QLineEdit *box);
void SetEntryName(QLineEdit *box, const QString &name);
// Commits the entry in the box: true when it stands; false when it held a
// refused key or the other separator, in which case the held text (or the
// form's own put-back, see RefuseInvalidEntryOnCommit) is shown again and
// a warning names the box. Number boxes call it on Enter and on leaving.
bool CommitNumericEntry(QLineEdit *box);
// The form's own way of putting back what it held when the box refuses an
// entry: it restores its values exactly and shows them, where the held
// text, read again, would bring back its rounding.
void SetEntryPutBack(QLineEdit *box, std::function<void()> putBack);
// For a box whose form stores what it reads while the user types: when an
// entry the user typed is committed (Enter, leaving the box) and
// holdsValidEntry says no, the entry is refused whole: putBack restores
// what was stored when the entry began (begin is called as each entry
// begins: when the box takes the focus or the program puts a value in it)
// and shows it, and a warning names the box.
void RefuseInvalidEntryOnCommit(QLineEdit *box, const QString &boxName, std::function<bool()> holdsValidEntry,
                                std::function<void()> begin, std::function<void()> putBack);

// A grid cell editor that is a number box: a cell keeps what is typed into
// it or, for an entry refused when the cell is left, what it held.
class TRealCellDelegate : public QStyledItemDelegate {
public:
    TRealCellDelegate(QObject *parent, bool allowNegative, int maximumPreDecimalDigits, int maximumPostDecimalDigits,
                      std::function<QString(const QModelIndex &)> name, int maximumLength = 0);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    bool allowNegative_;
    int preDecimalDigits_;
    int postDecimalDigits_;
    int maximumLength_;
    std::function<QString(const QModelIndex &)> name_;
};

// The dialogs' response to an invalid value: paints the box in the given
// colour (unless it is the default window colour), shows the warning
// "Numeric entry is not valid" at the box's position plus the form's and the
// offsets, restores the colour and gives the box the focus when enabled.
void ShowInvalidNumericEntry(TRightEdit *control, const QColor &colour, int formLeft, int formTop, int xOffset,
                             int yOffset);

} // namespace tessaran
