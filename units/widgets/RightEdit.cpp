#include "units/widgets/RightEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QToolTip>

#include <functional>
#include <utility>

#include "platform/qt/Dialog_Service.h"
#include "units/Numeric_Entry.h"

namespace tessaran {

namespace {

// The readers take a single-byte separator; a locale whose separator is not
// ASCII falls back to the point.
char narrowSeparator(char16_t separator) { return separator < 0x80 ? static_cast<char>(separator) : '.'; }

TEntryText entryOf(const QLineEdit *control)
{
    const QString text = control->text();
    TEntryText entry;
    entry.text = text.toStdU16String();
    if (control->hasSelectedText()) {
        entry.selStart = control->selectionStart();
        entry.selLength = static_cast<int>(control->selectedText().size());
    } else {
        entry.selStart = control->cursorPosition();
    }
    return entry;
}

// Messages are written with carriage returns between their lines.
QString messageText(std::string_view text)
{
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// The digit-limit message, through the installed message service when
// there is one.
void showFilterMessage(QWidget *owner, const std::string &message)
{
    if (TDialogService *dialogs = InstalledDialogs()) {
        dialogs->ShowMessage(TDialogKind::Information, QString::fromStdString(message), owner);
        return;
    }
    QMessageBox::information(owner, QStringLiteral("Information"), messageText(message), QMessageBox::Ok);
}

// A dropped key must not vanish without a sign: "1e3" would otherwise
// stand as 13 with nothing to tell that the "e" was never taken. Digits
// refused at a length limit have their own message or are plainly full.
void showRefusedKey(const QWidget *box, char16_t key)
{
    if (key < 0x20 || (key >= u'0' && key <= u'9'))
        return;
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), RefusedKeyText(key), const_cast<QWidget *>(box));
}

const char *const RefusedKeyProperty = "tessaranRefusedKey";
// The text that was wholly selected when the refused key was typed: the
// refused key then began a new entry, and the key typed next over that same
// selection ("5" after the "-" of "-5") continues it.
const char *const RefusedOverTextProperty = "tessaranRefusedOverText";
// Whether a key was taken after the refused one in the same entry.
const char *const KeyTakenAfterRefusalProperty = "tessaranKeyTakenAfterRefusal";
// The text the marked entry left in the box. A text the program puts in
// the box afterwards is no longer that entry, and the mark no longer holds.
const char *const MarkedTextProperty = "tessaranMarkedText";
const char *const FollowsEditsProperty = "tessaranFollowsEdits";
// The text the user's keys last left in the box in the current entry: a
// refused key typed after them ("5-") ends an entry that is not the number
// shown either.
const char *const EditedTextProperty = "tessaranEditedText";
// Whether keys were taken before the refused one in the same entry.
const char *const KeyTakenBeforeRefusalProperty = "tessaranKeyTakenBeforeRefusal";

// The marked entry's text follows what the user edits into the box.
void followEdits(QWidget *box)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (!edit || edit->property(FollowsEditsProperty).toBool())
        return;
    edit->setProperty(FollowsEditsProperty, true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        edit->setProperty(EditedTextProperty, text);
        if (edit->property(RefusedKeyProperty).toBool())
            edit->setProperty(MarkedTextProperty, text);
    });
}

void clearMark(QWidget *box)
{
    box->setProperty(RefusedKeyProperty, false);
    box->setProperty(RefusedOverTextProperty, QVariant());
    box->setProperty(KeyTakenAfterRefusalProperty, false);
    box->setProperty(KeyTakenBeforeRefusalProperty, false);
    box->setProperty(MarkedTextProperty, QVariant());
}

// A refused sign or letter belongs to the entry it was typed into: the box
// shows "5" for "-5", and the entry is not 5. A key typed over the whole
// text starts a new entry.
void noteKey(const QWidget *box, const TEntryText &entry, char16_t typed, bool survives)
{
    if (!box)
        return;
    auto *target = const_cast<QWidget *>(box);
    followEdits(target);
    const QString text = QString::fromStdU16String(entry.text);
    const bool overWholeText = !entry.text.empty() && static_cast<int>(entry.text.size()) == entry.selLength;
    // A mark whose text the program has since replaced belongs to an entry
    // that is gone: this key begins a new one.
    if (target->property(RefusedKeyProperty).toBool() && target->property(MarkedTextProperty).toString() != text)
        clearMark(target);
    const bool marked = target->property(RefusedKeyProperty).toBool();
    // Tab and Enter leave the text as it is, and end the entry.
    const bool changesText = typed >= 0x20 || typed == KeyBackspace;
    if (!changesText)
        target->setProperty(EditedTextProperty, QVariant());
    if (!survives && typed >= 0x20 && !(typed >= u'0' && typed <= u'9')) {
        if (!marked) {
            target->setProperty(RefusedOverTextProperty, overWholeText ? QVariant(text) : QVariant());
            target->setProperty(KeyTakenAfterRefusalProperty, false);
            // Keys the user typed in this entry, still as they left the box
            // and not now typed over whole.
            const QVariant edited = target->property(EditedTextProperty);
            target->setProperty(KeyTakenBeforeRefusalProperty,
                                !overWholeText && edited.isValid() && edited.toString() == text);
            target->setProperty(MarkedTextProperty, QString::fromStdU16String(entry.text));
            followEdits(target);
        }
        target->setProperty(RefusedKeyProperty, true);
    } else if (survives && overWholeText && typed != KeyBackspace) {
        const QVariant refusedOver = target->property(RefusedOverTextProperty);
        if (refusedOver.isValid() && refusedOver.toString().toStdU16String() == entry.text) {
            if (changesText)
                target->setProperty(KeyTakenAfterRefusalProperty, true);
            return;
        }
        clearMark(target);
    } else if (survives && marked && changesText) {
        target->setProperty(KeyTakenAfterRefusalProperty, true);
    }
}

bool filterRealKey(const TEntryText &entry, QWidget *owner, const QWidget *box, char16_t &key, bool allowNegative,
                   int maximumPreDecimalDigits, int maximumPostDecimalDigits)
{
    std::string message;
    const char16_t typed = key;
    const bool survives = tessaran::FilterRealKey(entry, key, allowNegative, maximumPreDecimalDigits,
                                                  maximumPostDecimalDigits, LocaleDecimalSeparator(), &message);
    if (!message.empty())
        showFilterMessage(owner, message);
    else if (!survives)
        showRefusedKey(box, typed);
    noteKey(box, entry, typed, survives);
    return survives;
}

} // namespace

TRightEdit::TRightEdit(QWidget *AOwner) : QLineEdit(AOwner)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TRightEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool typed = text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                       (text[0].unicode() >= 0x20 || text[0].unicode() == KeyBackspace ||
                        text[0].unicode() == KeyTab || text[0].unicode() == KeyReturn) &&
                       text[0].unicode() != 0x7F;
    if (OnKeyPress && typed) {
        char16_t key = text[0].unicode();
        OnKeyPress(this, key);
        if (key == KeyNone) {
            event->accept();
            return;
        }
        if (key != text[0].unicode()) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(QChar(key)));
            QLineEdit::keyPressEvent(&replaced);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TRightEdit::focusInEvent(QFocusEvent *event)
{
    ForgetRefusedKeys(this);
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
}

char16_t LocaleDecimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? u'.' : point[0].unicode();
}

QString RefusedKeyText(char16_t key)
{
    return QStringLiteral("\"%1\" is not accepted here: type the number in plain digits.").arg(QChar(key));
}

bool FilterNumericKey(const QLineEdit *control, char16_t &key, bool allowNegative)
{
    const char16_t typed = key;
    const bool survives =
        tessaran::FilterNumericKey(control->text().toStdU16String(), key, allowNegative, LocaleDecimalSeparator());
    if (!survives)
        showRefusedKey(control, typed);
    noteKey(control, entryOf(control), typed, survives);
    return survives;
}

bool FilterIntegerKey(const QLineEdit *control, char16_t &key, bool allowNegative, int maximumLength)
{
    const char16_t typed = key;
    const TEntryText entry = entryOf(control);
    const bool survives = tessaran::FilterIntegerKey(entry, key, allowNegative, maximumLength);
    if (!survives)
        showRefusedKey(control, typed);
    noteKey(control, entry, typed, survives);
    return survives;
}

bool HoldsRefusedKey(const QLineEdit *control)
{
    return control && control->property(RefusedKeyProperty).toBool() &&
           control->property(MarkedTextProperty).toString() == control->text();
}

bool RefusedKeyChangedText(const QLineEdit *control)
{
    return HoldsRefusedKey(control) && (control->property(KeyTakenAfterRefusalProperty).toBool() ||
                                        control->property(KeyTakenBeforeRefusalProperty).toBool());
}

void ForgetRefusedKeys(QLineEdit *control)
{
    if (control) {
        clearMark(control);
        control->setProperty(EditedTextProperty, QVariant());
    }
}

bool FilterRealKey(QLineEdit *control, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits)
{
    return filterRealKey(entryOf(control), control->window(), control, key, allowNegative, maximumPreDecimalDigits,
                         maximumPostDecimalDigits);
}

bool FilterRealKey(QAbstractItemView *grid, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits)
{
    TEntryText entry;
    // An open cell editor is a line edit on the grid's viewport.
    QLineEdit *editor = nullptr;
    for (QLineEdit *child : grid->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            editor = child;
    if (editor) {
        entry = entryOf(editor);
    } else {
        entry.text = grid->currentIndex().data(Qt::EditRole).toString().toStdU16String();
        entry.selLength = static_cast<int>(entry.text.size());
    }
    return filterRealKey(entry, grid->window(), editor ? static_cast<QWidget *>(editor) : grid->viewport(), key,
                         allowNegative, maximumPreDecimalDigits, maximumPostDecimalDigits);
}

bool FilterFileNameKey(const QLineEdit *, char16_t &key, bool allowPoint)
{
    return tessaran::FilterFileNameKey(key, allowPoint);
}

double ReadRealFromEdit(const QLineEdit *control, bool &valid, bool allowZero, bool allowNegative)
{
    const double value = tessaran::ReadRealFromEdit(control->text().toStdString(), valid, allowZero, allowNegative,
                                                    narrowSeparator(LocaleDecimalSeparator()));
    if (!EntryReadsAsTyped(control)) {
        valid = false;
        return -1.0;
    }
    return value;
}

int ReadIntegerFromEdit(const QLineEdit *control, bool &valid, bool allowZero, bool allowNegative)
{
    const int value = tessaran::ReadIntegerFromEdit(control->text().toStdString(), valid, allowZero, allowNegative);
    if (!EntryReadsAsTyped(control)) {
        valid = false;
        return -1;
    }
    return value;
}

double ReadPositiveRealFromEdit(const QLineEdit *control, bool &valid, bool allowZeroOrNegative)
{
    const double value = tessaran::ReadPositiveRealFromEdit(control->text().toStdString(), valid, allowZeroOrNegative,
                                                            narrowSeparator(LocaleDecimalSeparator()));
    if (!EntryReadsAsTyped(control)) {
        valid = false;
        return -1.0;
    }
    return value;
}

bool CheckRealInEdit(QLineEdit *control, const QString &previousText, bool allowZeroOrNegative)
{
    if (EntryReadsAsTyped(control) &&
        tessaran::CheckRealInEdit(control->text().toStdString(), allowZeroOrNegative,
                                  narrowSeparator(LocaleDecimalSeparator())))
        return true;
    control->setText(previousText);
    return false;
}

bool HoldsOtherDecimalSeparator(const QString &text, char decimalSeparator)
{
    const char other = decimalSeparator == '.' ? ',' : decimalSeparator == ',' ? '.' : '\0';
    return other != '\0' && text.contains(QLatin1Char(other));
}

bool EntryReadsAsTyped(const QLineEdit *control)
{
    // Keys taken with a refused one make a text that was never typed ("-5"
    // and "5-" show 5); refused keys alone leave the box holding what it held.
    if (RefusedKeyChangedText(control))
        return false;
    // Text the program wrote may carry either separator; a typed "1,5" or
    // "2,000" under a point separator is not a number the box shows as
    // meant, so it is not read as one.
    return !control->isModified() ||
           !HoldsOtherDecimalSeparator(control->text(), narrowSeparator(LocaleDecimalSeparator()));
}

QString InvalidEntryMessage(const QString &boxName)
{
    return QString::fromUtf8(InvalidNumericEntryMessage.data(), static_cast<qsizetype>(InvalidNumericEntryMessage.size())) +
           QStringLiteral(": ") + boxName;
}

void RefuseInvalidEntryOnCommit(QLineEdit *box, const QString &boxName, std::function<bool()> holdsValidEntry,
                                std::function<void()> begin, std::function<void()> putBack)
{
    // Each entry begins when the box takes the focus.
    class TEntryBegin : public QObject {
    public:
        TEntryBegin(QLineEdit *box, std::function<void()> begin) : QObject(box), begin_(std::move(begin)) {}

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::FocusIn && begin_)
                begin_();
            return false;
        }

    private:
        std::function<void()> begin_;
    };
    if (begin) {
        begin();
        box->installEventFilter(new TEntryBegin(box, begin));
        // A value the program shows is the one held: the entry typed over
        // it begins from it.
        QObject::connect(box, &QLineEdit::textChanged, box, [box, begin] {
            if (!box->isModified())
                begin();
        });
    }
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, boxName, holdsValidEntry, begin, putBack] {
        if (!box->isModified() && !HoldsRefusedKey(box))
            return;
        if (holdsValidEntry()) {
            // What follows in the box is a new entry.
            box->setModified(false);
            if (begin)
                begin();
            return;
        }
        ForgetRefusedKeys(box);
        putBack();
        box->setModified(false);
        if (TDialogService *dialogs = InstalledDialogs())
            dialogs->ShowMessage(TDialogKind::Warning, InvalidEntryMessage(boxName), box->window());
        else
            QMessageBox::warning(box->window(), QStringLiteral("Warning"), InvalidEntryMessage(boxName));
    });
}

void NormaliseEditDecimalSeparator(QLineEdit *control)
{
    std::string text = control->text().toStdString();
    NormaliseDecimalSeparator(text, narrowSeparator(LocaleDecimalSeparator()));
    control->setText(QString::fromStdString(text));
}

void ShowInvalidNumericEntry(TRightEdit *control, const QColor &colour, int formLeft, int formTop, int xOffset,
                             int yOffset)
{
    const QPalette saved = control->palette();
    const QColor windowColour = QApplication::palette().color(QPalette::Base);
    if (colour != windowColour) {
        QPalette painted = saved;
        painted.setColor(QPalette::Base, colour);
        control->setPalette(painted);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), messageText(InvalidNumericEntryMessage),
                    QMessageBox::Ok, control->window());
    box.move(control->x() + formLeft + xOffset, control->y() + formTop + yOffset);
    box.exec();
    control->setPalette(saved);
    if (control->isEnabled())
        control->setFocus();
}

} // namespace tessaran
