#include "units/widgets/RightEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QTimer>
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
// Where in the text the refused key was typed: keys typed there later
// follow it, and an edit that deletes or replaces the text beside it
// takes the refused key's place.
const char *const MarkPositionProperty = "tessaranMarkPosition";
// The text the box held when the entry began: what a refused entry puts
// back, and what a reader takes while a refused entry is in the box.
const char *const HeldTextProperty = "tessaranHeldText";
// Whether the forms were told of a change in the current entry: a refused
// entry they never saw is put back without telling them again, so a value
// they hold exactly is not replaced by its rounded display.
const char *const EntryToldProperty = "tessaranEntryTold";
const char *const EntryNameProperty = "tessaranEntryName";
// The text the current entry left in the box; a box whose text differs
// was set by the program since, and the next key begins a new entry.
const char *const EntryTextProperty = "tessaranEntryText";

// The form's own way of putting back what it held, when it has one.
class TEntryPutBack : public QObject {
public:
    TEntryPutBack(QObject *box, std::function<void()> putBack) : QObject(box), PutBack(std::move(putBack))
    {
        setObjectName(QStringLiteral("tessaranEntryPutBack"));
    }
    std::function<void()> PutBack;
};

// Set while the box handles a key: a form reading the box then reads the
// entry as it stands, without committing it.
const char *const InKeyPressProperty = "tessaranInKeyPress";

// Set while the user's edits in a number box have changed its text and the
// entry is not yet committed: the forms have not been told of that text.
const char *const PendingProperty = "tessaranPendingEntry";
// The marked entry was committed as the text it held: the next key that
// changes the text ends the mark.
const char *const MarkCommittedProperty = "tessaranMarkCommitted";

// A number box's own rule, as its key filter applies it: which filter, and
// with which limits. The box learns it by asking its filter, so a text that
// arrived without keys (pasted, dropped, undone) is judged by the same rule
// as one that was typed.
struct TEntryRule {
    enum class TKind { None, Real, Integer, Numeric } Kind = TKind::None;
    bool AllowNegative = false;
    int PreDecimalDigits = 0;
    int PostDecimalDigits = 0;
    int MaximumLength = 0;
};
// While a box asks its filter for its rule, the filters record it here and
// take no key.
TEntryRule *ruleProbe = nullptr;

TEntryRule ruleOf(QLineEdit *box)
{
    auto *edit = qobject_cast<TRightEdit *>(box);
    TEntryRule rule;
    if (!edit || !edit->OnKeyPress || ruleProbe)
        return rule;
    ruleProbe = &rule;
    char16_t key = u'0';
    edit->OnKeyPress(edit, key);
    ruleProbe = nullptr;
    return rule;
}

// Whether the text is exactly a number under the rule: every character one
// the box's filter takes when typed in turn, and the whole a plain number
// (digits, the sign where allowed, the locale's separator; no exponent).
bool isNumberUnderRule(const TEntryRule &rule, const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t separator = LocaleDecimalSeparator();
    TEntryText entry;
    for (const QChar c : text) {
        char16_t key = c.unicode();
        if (key < 0x20)
            return false;
        bool survives = false;
        switch (rule.Kind) {
        case TEntryRule::TKind::Real:
            survives = tessaran::FilterRealKey(entry, key, rule.AllowNegative, rule.PreDecimalDigits,
                                               rule.PostDecimalDigits, separator);
            break;
        case TEntryRule::TKind::Integer:
            survives = tessaran::FilterIntegerKey(entry, key, rule.AllowNegative, rule.MaximumLength);
            break;
        case TEntryRule::TKind::Numeric:
            survives = tessaran::FilterNumericKey(entry.text, key, rule.AllowNegative, separator);
            break;
        case TEntryRule::TKind::None:
            return true;
        }
        if (!survives || key != c.unicode())
            return false;
        entry.text.push_back(key);
        entry.selStart = static_cast<int>(entry.text.size());
    }
    const std::string plain = text.toStdString();
    const char narrow = separator < 0x80 ? static_cast<char>(separator) : '.';
    if (HoldsOtherDecimalSeparator(text, narrow))
        return false;
    bool valid = false;
    if (rule.Kind == TEntryRule::TKind::Integer)
        ReadIntegerFromString(plain, valid, true, rule.AllowNegative);
    else
        ReadRealFromString(plain, valid, true, rule.AllowNegative, narrow);
    return valid;
}

// Restores a box's signal state when it still exists: a modal message
// inside may let a grid delete its cell editor.
struct TSilentWhile {
    QPointer<QObject> Object;
    bool Was;
    explicit TSilentWhile(QObject *object) : Object(object), Was(object->blockSignals(true)) {}
    ~TSilentWhile()
    {
        if (Object)
            Object->blockSignals(Was);
    }
};

// The box whose entry the forms have not yet been told of, if any: a click
// elsewhere, a shortcut or closing the window commits it first.
QPointer<QLineEdit> &pendingBox()
{
    static QPointer<QLineEdit> box;
    return box;
}

// Set when a commit refused the entry: Enter that committed it then acts
// no further (a dialog's default button is not pressed).
const char *const RefusedOnCommitProperty = "tessaranRefusedOnCommit";

// Swallows the mouse press and release of one click on a button.
class TSpentClick : public QObject {
public:
    explicit TSpentClick(QWidget *button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            watched->removeEventFilter(this);
            deleteLater();
            return true;
        }
        return false;
    }
};

bool isMarked(const QWidget *box)
{
    return box->property(RefusedKeyProperty).toBool();
}

void clearMark(QWidget *box);

// The mark's life follows the user's edits. It never outlives the text
// around the refused key: deleting or replacing a character beside it, or
// emptying the box, is the person correcting the entry, and what they then
// type is read as typed. Keys typed where the refused one was follow it
// ("-5": the "5" typed after the refused "-"), so the mark stays.
void followUserEdit(QWidget *box, const QString &before, const QString &after)
{
    box->setProperty(EditedTextProperty, after);
    box->setProperty(EntryTextProperty, after);
    if (!isMarked(box)) {
        box->setProperty(EntryToldProperty, true);
        return;
    }
    if (after.isEmpty()) {
        clearMark(box);
        return;
    }
    const QVariant refusedOver = box->property(RefusedOverTextProperty);
    if (refusedOver.isValid() && refusedOver.toString() == before) {
        // The key after a refused one typed over a selected text replaces
        // that selection: the same entry.
        box->setProperty(RefusedOverTextProperty, QVariant());
        box->setProperty(MarkPositionProperty, 0);
        box->setProperty(MarkedTextProperty, after);
        box->setProperty(KeyTakenAfterRefusalProperty, true);
        return;
    }
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype removedEnd = before.size() - suffix;
    const qsizetype inserted = after.size() - suffix - prefix;
    qsizetype position = box->property(MarkPositionProperty).toLongLong();
    if (removedEnd > prefix) {
        if (prefix <= position && position <= removedEnd) {
            clearMark(box);
            return;
        }
        if (position > removedEnd)
            position += after.size() - before.size();
    } else if (prefix < position) {
        position += inserted;
    }
    box->setProperty(MarkPositionProperty, position);
    box->setProperty(MarkedTextProperty, after);
    box->setProperty(KeyTakenAfterRefusalProperty, true);
}

// The marked entry's text follows what the user edits into the box.
void followEdits(QWidget *box)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (!edit || edit->property(FollowsEditsProperty).toBool())
        return;
    edit->setProperty(FollowsEditsProperty, true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        followUserEdit(edit, edit->property(MarkedTextProperty).toString(), text);
    });
}

void clearMark(QWidget *box)
{
    box->setProperty(RefusedKeyProperty, false);
    box->setProperty(RefusedOverTextProperty, QVariant());
    box->setProperty(KeyTakenAfterRefusalProperty, false);
    box->setProperty(KeyTakenBeforeRefusalProperty, false);
    box->setProperty(MarkedTextProperty, QVariant());
    box->setProperty(MarkPositionProperty, QVariant());
    box->setProperty(MarkCommittedProperty, false);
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
    // Tab and Enter leave the text as it is, and end the entry.
    const bool changesText = typed >= 0x20 || typed == KeyBackspace;
    // A key that changes the text after the marked entry was committed
    // begins a new entry.
    if (changesText && target->property(MarkCommittedProperty).toBool())
        clearMark(target);
    const bool marked = target->property(RefusedKeyProperty).toBool();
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
            target->setProperty(MarkPositionProperty, entry.selStart);
            followEdits(target);
            target->setProperty(RefusedKeyProperty, true);
            // Forms that took the keys before the refused one read the box
            // again: it now reads as the text it held.
            auto *edit = qobject_cast<QLineEdit *>(target);
            if (edit && target->property(EntryToldProperty).toBool() && RefusedKeyChangedText(edit))
                emit edit->textChanged(edit->text());
        }
        target->setProperty(RefusedKeyProperty, true);
    } else if (survives && overWholeText && typed != KeyBackspace) {
        const QVariant refusedOver = target->property(RefusedOverTextProperty);
        // The key continues the entry the refused one began; whether it is
        // taken is seen when the text changes (a form may still drop it).
        if (refusedOver.isValid() && refusedOver.toString().toStdU16String() == entry.text)
            return;
        clearMark(target);
    }
}

// An entry begins with the first key after the program set the text or
// the last entry was committed: the text then in the box is held.
void beginEntry(QWidget *box)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (!edit)
        return;
    const QVariant entry = edit->property(EntryTextProperty);
    if (entry.isValid() && entry.toString() == edit->text() && edit->property(HeldTextProperty).isValid())
        return;
    edit->setProperty(HeldTextProperty, edit->text());
    edit->setProperty(EntryToldProperty, false);
    edit->setProperty(EntryTextProperty, edit->text());
}

QString captionText(QString text)
{
    text = text.simplified();
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The caption a person reads for the box: its buddy label, else the
// nearest label or radio/check button on its left in the same row, else
// the nearest one just above it.
QString captionOf(const QLineEdit *box)
{
    const QWidget *parent = box->parentWidget();
    if (!parent)
        return QString();
    // A box in a grid's cell: its column's title.
    if (const auto *grid = qobject_cast<const QTableView *>(parent->parentWidget());
        grid && grid->viewport() == parent && grid->model()) {
        const QModelIndex cell = grid->indexAt(box->geometry().center());
        if (cell.isValid())
            return captionText(grid->model()->headerData(cell.column(), Qt::Horizontal).toString());
    }
    const QRect at = box->geometry();
    QString left, above;
    int leftGap = 0, aboveGap = 0;
    for (const QWidget *widget : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            text = captionText(label->text());
            if (label->buddy() == box && !text.isEmpty())
                return text;
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && button->isCheckable()) {
            text = captionText(button->text());
        }
        const QRect c = widget->geometry();
        // A title grid above a row of boxes: the title over the box.
        if (const auto *titles = qobject_cast<const QTableView *>(widget); titles && titles->model() &&
                                                                            c.bottom() <= at.top() + 2) {
            const int x = titles->viewport()->mapFrom(parent, QPoint(at.center().x(), c.center().y())).x();
            if (const int column = titles->columnAt(x); column >= 0) {
                text = captionText(titles->model()->headerData(column, Qt::Horizontal).toString());
                if (text.isEmpty() || titles->horizontalHeader()->isHidden())
                    text = captionText(titles->model()->index(titles->model()->rowCount() - 1, column)
                                           .data()
                                           .toString());
            }
        }
        if (text.isEmpty())
            continue;
        if (c.right() <= at.left() + 2 && c.top() <= at.center().y() && c.bottom() >= at.center().y()) {
            const int gap = at.left() - c.right();
            if (left.isEmpty() || gap < leftGap) {
                left = text;
                leftGap = gap;
            }
        } else if (c.bottom() <= at.top() + 2 && c.left() < at.right() && c.right() > at.left()) {
            const int gap = at.top() - c.bottom();
            if (gap <= 2 * at.height() && (above.isEmpty() || gap < aboveGap)) {
                above = text;
                aboveGap = gap;
            }
        }
    }
    return left.isEmpty() ? above : left;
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

namespace {

// Whether the user's edits left the text in the box and the forms have not
// been told of it; a text the program put in since is not that entry.
bool isPending(const QLineEdit *box)
{
    return box->property(PendingProperty).toBool() && box->property(EntryTextProperty).toString() == box->text();
}

bool isCellEditor(const QWidget *box)
{
    const QWidget *parent = box->parentWidget();
    const auto *view = parent ? qobject_cast<const QAbstractItemView *>(parent->parentWidget()) : nullptr;
    return view && view->viewport() == parent;
}

// The box's text changed by the user's own edit: the forms hear of it when
// the entry is committed, as a whole number or not at all.
void noteUserEdit(TRightEdit *box, const QString &before, bool keyTaken = false)
{
    const QString after = box->text();
    // A key taken after a refused one belongs to its entry even where it
    // leaves the text as it was ("-5" typed over a selected 5).
    if (after == before && !(keyTaken && HoldsRefusedKey(box)))
        return;
    followUserEdit(box, before, after);
    box->setProperty(PendingProperty, true);
    // One entry is open at a time: another box's entry still open (keys
    // sent to a box without the focus) is committed before this one opens.
    QPointer<TRightEdit> self(box);
    if (QLineEdit *previous = pendingBox(); previous && previous != box && isPending(previous))
        CommitNumericEntry(previous);
    if (self)
        pendingBox() = box;
}

// Commits the entry in the box whose entry is pending before a click on
// another control (a button that takes no focus, a menu bar, a grid), a
// shortcut or closing its window can act on what the forms hold. A refused
// entry spends that click, shortcut or close.
class TPendingEntryGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QLineEdit *box = pendingBox();
        if (!box || !isPending(box))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *widget = qobject_cast<QWidget *>(watched);
            // The box's own menu (Paste) and a list's drop-down belong to
            // the entry or come after a click already judged.
            if (!widget || widget == box || box->isAncestorOf(widget) || widget->window()->windowType() == Qt::Popup)
                return false;
            if (CommitNumericEntry(box))
                return false;
            new TSpentClick(widget);
            return true;
        }
        case QEvent::Shortcut:
            return !CommitNumericEntry(box);
        case QEvent::Close: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || !widget->isWindow() || widget != box->window() || CommitNumericEntry(box))
                return false;
            event->ignore();
            return true;
        }
        default:
            return false;
        }
    }
};

void watchPendingEntries()
{
    static QPointer<TPendingEntryGuard> guard;
    if (!guard && QCoreApplication::instance()) {
        guard = new TPendingEntryGuard(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(guard);
    }
}

void showRefusal(QLineEdit *box)
{
    const QString message = InvalidEntryMessage(EntryName(box));
    auto show = [message](QWidget *window) {
        if (TDialogService *dialogs = InstalledDialogs())
            dialogs->ShowMessage(TDialogKind::Warning, message, window);
        else
            QMessageBox::warning(window, QStringLiteral("Warning"), message);
    };
    if (!isCellEditor(box)) {
        show(box->window());
        return;
    }
    // A grid closes and deletes its cell editor as the message's own event
    // loop runs: the message waits until the grid is done with the editor.
    QPointer<QWidget> window(box->window());
    QTimer::singleShot(0, window, [window, show] {
        if (window)
            show(window);
    });
}

} // namespace

TRightEdit::TRightEdit(QWidget *AOwner) : QLineEdit(AOwner)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    followEdits(this);
    watchPendingEntries();
}

bool TRightEdit::event(QEvent *event)
{
    // Text may arrive without keys: the box's menu (Paste, Undo), a drop,
    // a middle-button paste, an input method. The forms hear of it when the
    // entry is committed, as for typed text.
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        QPointer<TRightEdit> self(this);
        beginEntry(this);
        const QString before = text();
        bool handled = false;
        {
            TSilentWhile silent(this);
            handled = QLineEdit::event(event);
        }
        if (self)
            noteUserEdit(this, before);
        return handled;
    }
    default:
        return QLineEdit::event(event);
    }
}

void TRightEdit::keyPressEvent(QKeyEvent *event)
{
    // A filter's message or a commit's warning runs an event loop in which
    // a grid may delete its cell editor: nothing here touches the box after
    // one unless it still exists.
    QPointer<TRightEdit> self(this);
    setProperty(InKeyPressProperty, true);
    struct TKeyHandled {
        QPointer<TRightEdit> Box;
        ~TKeyHandled()
        {
            if (Box)
                Box->setProperty(InKeyPressProperty, false);
        }
    } handled{self};
    const bool commits = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (commits) {
        // Enter commits the whole entry before anything acts on it; a
        // refused entry is not passed on (a dialog's default button is not
        // pressed).
        if (!CommitNumericEntry(this)) {
            if (self)
                event->accept();
            return;
        }
        if (!self)
            return;
    }
    beginEntry(this);
    const QString text = event->text();
    const bool typed = text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                       (text[0].unicode() >= 0x20 || text[0].unicode() == KeyBackspace ||
                        text[0].unicode() == KeyTab || text[0].unicode() == KeyReturn) &&
                       text[0].unicode() != 0x7F;
    char16_t key = typed ? text[0].unicode() : KeyNone;
    if (OnKeyPress && typed) {
        OnKeyPress(this, key);
        if (!self)
            return;
        if (key == KeyNone) {
            event->accept();
            return;
        }
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), QString(QChar(key)));
    QKeyEvent *passed = typed && key != text[0].unicode() ? &replaced : event;
    if (commits) {
        QLineEdit::keyPressEvent(passed);
        return;
    }
    // The forms are not told of the text while it is typed: they hear the
    // whole number when the entry is committed, so nothing stores the "2"
    // of a "2,900" that is then refused.
    const QString before = this->text();
    {
        TSilentWhile silent(this);
        QLineEdit::keyPressEvent(passed);
    }
    if (self)
        noteUserEdit(this, before, typed && key >= 0x20);
}

void TRightEdit::focusInEvent(QFocusEvent *event)
{
    // Back from the box's own menu, the entry goes on.
    if (!isPending(this))
        ForgetRefusedKeys(this);
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
}

void TRightEdit::focusOutEvent(QFocusEvent *event)
{
    // The window losing its activation (another program, a window closing
    // or going away) is no commit: the entry waits, and a click, shortcut
    // or close that acts on it commits it first.
    if (event->reason() == Qt::ActiveWindowFocusReason && isPending(this)) {
        TSilentWhile silent(this);
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (event->reason() != Qt::PopupFocusReason) {
        // The focus left for a button being pressed (OK, Save): when the
        // entry is refused, that click does not act on the held number the
        // person has not yet seen, its press and release are spent.
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        const bool clicked = button && QApplication::mouseButtons() != Qt::NoButton;
        QPointer<TRightEdit> self(this);
        const bool stands = CommitNumericEntry(this);
        if (!stands && clicked && button)
            new TSpentClick(button);
        if (!self)
            return;
    }
    QLineEdit::focusOutEvent(event);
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
    if (ruleProbe) {
        *ruleProbe = {TEntryRule::TKind::Numeric, allowNegative, 0, 0, 0};
        key = KeyNone;
        return false;
    }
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
    if (ruleProbe) {
        *ruleProbe = {TEntryRule::TKind::Integer, allowNegative, 0, 0, maximumLength};
        key = KeyNone;
        return false;
    }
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
        control->setProperty(EntryTextProperty, QVariant());
    }
}

bool FilterRealKey(QLineEdit *control, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits)
{
    if (ruleProbe) {
        *ruleProbe = {TEntryRule::TKind::Real, allowNegative, maximumPreDecimalDigits, maximumPostDecimalDigits, 0};
        key = KeyNone;
        return false;
    }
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

namespace {

// The text a reader takes: what the box shows, or, while the box holds an
// entry that will be refused when committed, the text it held before that
// entry, which is what it will show again. A box that never held a text is
// read as holding nothing.
std::string textToRead(const QLineEdit *control)
{
    auto *box = const_cast<QLineEdit *>(control);
    // Read from outside the box's own key handling (a button that takes no
    // focus, a menu command), an entry still open is committed first, so
    // the box shows what the form reads.
    if ((isPending(box) || !EntryReadsAsTyped(box)) && !box->property(InKeyPressProperty).toBool() &&
        box->property(HeldTextProperty).isValid())
        CommitNumericEntry(box);
    // Until then the forms read the text the entry began from.
    if (EntryReadsAsTyped(box) && !isPending(box))
        return box->text().toStdString();
    return box->property(HeldTextProperty).toString().toStdString();
}

} // namespace

double ReadRealFromEdit(const QLineEdit *control, bool &valid, bool allowZero, bool allowNegative)
{
    return tessaran::ReadRealFromEdit(textToRead(control), valid, allowZero, allowNegative,
                                      narrowSeparator(LocaleDecimalSeparator()));
}

int ReadIntegerFromEdit(const QLineEdit *control, bool &valid, bool allowZero, bool allowNegative)
{
    return tessaran::ReadIntegerFromEdit(textToRead(control), valid, allowZero, allowNegative);
}

double ReadPositiveRealFromEdit(const QLineEdit *control, bool &valid, bool allowZeroOrNegative)
{
    return tessaran::ReadPositiveRealFromEdit(textToRead(control), valid, allowZeroOrNegative,
                                              narrowSeparator(LocaleDecimalSeparator()));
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

QString HeldText(const QLineEdit *box)
{
    return EntryReadsAsTyped(box) && !isPending(box) ? box->text() : box->property(HeldTextProperty).toString();
}

QString EntryName(const QLineEdit *box)
{
    const QString set = box->property(EntryNameProperty).toString();
    if (!set.isEmpty())
        return set;
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    const QString caption = captionOf(box);
    return caption.isEmpty() ? box->objectName() : caption;
}

void SetEntryName(QLineEdit *box, const QString &name) { box->setProperty(EntryNameProperty, name); }

void SetEntryPutBack(QLineEdit *box, std::function<void()> putBack)
{
    delete box->findChild<TEntryPutBack *>(QStringLiteral("tessaranEntryPutBack"), Qt::FindDirectChildrenOnly);
    new TEntryPutBack(box, std::move(putBack));
}

bool CommitNumericEntry(QLineEdit *box)
{
    const bool pending = isPending(box);
    box->setProperty(PendingProperty, false);
    box->setProperty(RefusedOnCommitProperty, false);
    if (pendingBox() == box)
        pendingBox() = nullptr;
    const QString held = box->property(HeldTextProperty).toString();
    bool stands = EntryReadsAsTyped(box);
    // A box without a number filter takes any text; an entry edited back to
    // the text it began from is that text.
    const TEntryRule rule = pending && stands && box->text() != held ? ruleOf(box) : TEntryRule{};
    if (stands && rule.Kind != TEntryRule::TKind::None) {
        // The whole text is judged, however it arrived: exactly a number
        // under the box's own rule, spaces around it aside. A box that held
        // nothing may be left empty.
        const QString trimmed = box->text().trimmed();
        stands = trimmed.isEmpty() ? held.trimmed().isEmpty() : isNumberUnderRule(rule, trimmed);
        if (stands && trimmed != box->text()) {
            const TSilentWhile silent(box);
            box->setText(trimmed);
            box->setModified(true);
        }
    }
    if (stands) {
        // What follows is a new entry: a key refused in this one (a lone
        // "-" over the held number) marks nothing typed after it. The mark
        // stays until then for the forms that read the box as it commits.
        if (box->property(RefusedKeyProperty).toBool())
            box->setProperty(MarkCommittedProperty, true);
        box->setProperty(EntryTextProperty, QVariant());
        if (pending) {
            box->setProperty(HeldTextProperty, box->text());
            // The forms hear the committed number once, as if it had been
            // typed in one go (a number retyped as it was shown is the
            // user's own).
            QPointer<QLineEdit> guard(box);
            emit box->textEdited(box->text());
            if (guard)
                emit box->textChanged(box->text());
        }
        return true;
    }
    // A number box never told the forms of a pending entry; a plain line
    // edit did as it was typed.
    const bool told = !pending && box->property(EntryToldProperty).toBool();
    ForgetRefusedKeys(box);
    const auto *formPutBack = box->findChild<TEntryPutBack *>(QStringLiteral("tessaranEntryPutBack"),
                                                              Qt::FindDirectChildrenOnly);
    if (formPutBack && formPutBack->PutBack) {
        formPutBack->PutBack();
    } else if (told) {
        // The forms took part of this entry: they take the held text again.
        box->setText(held);
    } else {
        const TSilentWhile silent(box);
        box->setText(held);
    }
    box->setModified(false);
    box->setProperty(HeldTextProperty, box->text());
    box->setProperty(RefusedOnCommitProperty, true);
    showRefusal(box);
    return false;
}

bool EntryRefusedOnCommit(const QLineEdit *box) { return box->property(RefusedOnCommitProperty).toBool(); }

QString InvalidEntryMessage(const QString &boxName)
{
    const QString message =
        QString::fromUtf8(InvalidNumericEntryMessage.data(), static_cast<qsizetype>(InvalidNumericEntryMessage.size()));
    return boxName.isEmpty() ? message : message + QStringLiteral(": ") + boxName;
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
    SetEntryName(box, boxName);
    SetEntryPutBack(box, putBack);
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

TRealCellDelegate::TRealCellDelegate(QObject *parent, bool allowNegative, int maximumPreDecimalDigits,
                                     int maximumPostDecimalDigits, std::function<QString(const QModelIndex &)> name,
                                     int maximumLength)
    : QStyledItemDelegate(parent), allowNegative_(allowNegative), preDecimalDigits_(maximumPreDecimalDigits),
      postDecimalDigits_(maximumPostDecimalDigits), maximumLength_(maximumLength), name_(std::move(name))
{
}

QWidget *TRealCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new TRightEdit(parent);
    editor->setFrame(false);
    if (maximumLength_ > 0)
        editor->setMaxLength(maximumLength_);
    editor->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, allowNegative_, preDecimalDigits_, postDecimalDigits_);
    };
    return editor;
}

void TRealCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto *box = qobject_cast<QLineEdit *>(editor); box && name_)
        SetEntryName(box, name_(index));
}

void TRealCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A cell closed by Enter, Tab or leaving it is committed here, before
    // its editor sees the focus go: a refused entry leaves the cell as it
    // was, and its message waits until the grid is done with the editor.
    if (auto *box = qobject_cast<QLineEdit *>(editor); box && !CommitNumericEntry(box))
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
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
