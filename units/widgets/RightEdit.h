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
// keeps the one rule of numeric entry: what it shows is what is stored. It
// holds two texts: the text of the value it holds, and what it shows. The
// person's edits (typed, pasted, dropped, undone, an input method) change
// only what it shows; the forms are not told of them until the entry is
// committed: Enter, Tab, the focus leaving, a click anywhere else, a
// shortcut or mnemonic, closing the window. The commit compares the two:
// equal, nothing happens; otherwise the whole text shown, trimmed, is
// judged under the box's own rule (its key filter's, and its form's check
// and meaning of a blank). A number is held, shown as held and told to the
// forms once; anything else ("1,5" under a point separator, "2900 rpm",
// "1e3", "-", an emptied box that held a number) puts the held text back,
// and "Numeric entry is not valid: <box>" is shown once the event that
// ended the entry has been dispatched. That event (a press with its
// release, a shortcut, Enter, Tab, a close) is spent.
class TRightEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRightEdit(QWidget *AOwner = nullptr);
    // Empties the box as the program's own text, never as an entry.
    void clear();

    // The edit box's key-press event: called with each typed character
    // (printable keys, backspace, tab and Enter) before the box takes it;
    // a handler that sets the key to KeyNone drops it.
    std::function<void(TRightEdit *sender, char16_t &key)> OnKeyPress;
    // The box takes the focus: an entry begins.
    std::function<void(TRightEdit *sender)> OnEnter;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The decimal separator of the user's locale.
char16_t LocaleDecimalSeparator();

// Key filters on an edit box's text and selection. They only refuse keys.
// FilterRealKey shows the digit-limit information messages once the key has
// been handled; any other refused key that is not a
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
// Readers of an edit box's text; see units/Numeric_Entry.h. A number box
// is read as the value it holds, never as an entry not yet committed.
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
// The text of the value the box holds, whatever it shows.
QString HeldText(const QLineEdit *box);
// Whether the box shows an entry it has not yet committed.
bool EntryIsOpen(const QLineEdit *box);
// "Numeric entry is not valid: <box>".
QString InvalidEntryMessage(const QString &boxName);
// The name the box's messages give it: the one a form set, or the caption
// beside it.
QString EntryName(const QLineEdit *box);
void SetEntryName(QLineEdit *box, const QString &name);
// Commits the entry in the box: true when it stands (or there was none);
// false when it was refused, the held text shown again and the warning
// naming the box on its way.
bool CommitNumericEntry(QLineEdit *box);
// For a box whose form gives an empty box a meaning of its own (a flow set
// to zero, no limit): an emptied box is an entry the form is told of.
void AcceptBlankEntry(QLineEdit *box);
// The form's own condition on an entry that passes the box's rule (a
// motor speed of 0 is no speed): accepts reads the box, which then holds
// the entry being judged; false refuses the entry, named as name (when
// given).
void SetEntryCheck(QLineEdit *box, const QString &name, std::function<bool()> accepts);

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
