#include "units/widgets/RightEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QTableView>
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
QString messageText(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Shows a message once the event being handled has been dispatched. A
// message opened inside another widget's handling (a key, a shortcut, a
// press, a grid closing its cell editor) runs its own event loop in which
// that widget's state, or the widget itself, may go: a menu bar's shortcut
// or a grid's cell editor must be done before the person is asked anything.
void postMessage(const QWidget *owner, TDialogKind kind, const QString &text)
{
    // Nobody answers at the session's end: said now, before the loops end.
    if (NobodyToAnswer()) {
        Dialogs().ShowMessage(kind, text);
        return;
    }
    QPointer<QWidget> window(owner ? owner->window() : nullptr);
    QTimer::singleShot(0, QCoreApplication::instance(), [window, kind, text] {
        QWidget *parent = window.data();
        if (TDialogService *dialogs = InstalledDialogs()) {
            dialogs->ShowMessage(kind, text, parent);
            return;
        }
        if (kind == TDialogKind::Information)
            QMessageBox::information(parent, QStringLiteral("Information"), messageText(text), QMessageBox::Ok);
        else
            QMessageBox::warning(parent, QStringLiteral("Warning"), messageText(text));
    });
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

// What a number box keeps about its entry: the text of the value it holds.
// What it shows is its text; while the box is not modified the two are one
// (the program, or the last commit, put the text there).
const char *const HeldTextProperty = "tessaranHeldText";
const char *const EntryNameProperty = "tessaranEntryName";
// Set on a box where an empty entry has a meaning of its own for its form.
const char *const BlankAcceptedProperty = "tessaranBlankAccepted";

// The form's own condition on an entry, besides the box's rule.
class TEntryCheck : public QObject {
public:
    TEntryCheck(QObject *box, std::function<bool()> accepts) : QObject(box), Accepts(std::move(accepts))
    {
        setObjectName(QStringLiteral("tessaranEntryCheck"));
    }
    std::function<bool()> Accepts;
};

const TEntryCheck *checkOf(const QLineEdit *box)
{
    return box->findChild<TEntryCheck *>(QStringLiteral("tessaranEntryCheck"), Qt::FindDirectChildrenOnly);
}

QString heldTextOf(const QLineEdit *box)
{
    if (!box->isModified())
        return box->text();
    const QVariant held = box->property(HeldTextProperty);
    return held.isValid() ? held.toString() : box->text();
}

// Whether the box shows other than it holds: an entry the forms have not
// been told of.
bool isOpen(const QLineEdit *box)
{
    return qobject_cast<const TRightEdit *>(box) && box->isModified() && box->text() != heldTextOf(box);
}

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

// The box whose entry is open, if any: only one is open at a time. Kept as
// an object and read back by its type: a box being destroyed is no box any
// more, and the events its destructor sends find no entry open.
QPointer<QObject> &openEntryBox()
{
    static QPointer<QObject> box;
    return box;
}
QLineEdit *openBox() { return qobject_cast<QLineEdit *>(openEntryBox().data()); }

// Commits the open entry before the application dispatches the event that
// ends it: a click anywhere else (a button that takes no focus, a tab bar,
// a menu bar, a grid, another window), Tab, a shortcut or mnemonic, or
// closing the box's window. Installed on the application, and put back in
// front of every other filter as each entry opens, so that no window's own
// filter acts on the event first. A refusal spends that one event (a press
// with its release); the event after it acts as usual.
class TOpenEntryGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press whose focus change refused the entry is spent.
            if (spendPress_) {
                spendPress_ = false;
                spentRelease_ = true;
                return true;
            }
            // A new press acts, whether the spent one's release came or
            // went to the message.
            spentRelease_ = false;
            break;
        case QEvent::MouseButtonRelease:
            if (spentRelease_) {
                spentRelease_ = false;
                return true;
            }
            return false;
        default:
            break;
        }
        QLineEdit *box = openBox();
        if (!box || !isOpen(box))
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
            spentRelease_ = true;
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (watched != box || (key != Qt::Key_Tab && key != Qt::Key_Backtab))
                return false;
            return !CommitNumericEntry(box);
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

public:
    // The application gives a pressed widget the focus before any filter
    // sees its press: an entry refused as the focus leaves for a press
    // spends that press. Only the press being dispatched: never a later one.
    void SpendPress()
    {
        spendPress_ = true;
        QTimer::singleShot(0, this, [this] { spendPress_ = false; });
    }

private:
    bool spentRelease_ = false;
    bool spendPress_ = false;
};

TOpenEntryGuard *entryGuard()
{
    static QPointer<TOpenEntryGuard> guard;
    if (!guard && QCoreApplication::instance())
        guard = new TOpenEntryGuard(QCoreApplication::instance());
    return guard;
}

// The box's text changed by the person's own edit: an entry is open, and
// the forms hear of it when it is committed, as a whole number or not at
// all.
void noteUserEdit(TRightEdit *box)
{
    if (!isOpen(box))
        return;
    QPointer<TRightEdit> self(box);
    // Keys sent to a box without the focus commit the entry open in another.
    if (QLineEdit *previous = openBox(); previous && previous != box && isOpen(previous))
        CommitNumericEntry(previous);
    if (!self)
        return;
    openEntryBox() = box;
    if (TOpenEntryGuard *guard = entryGuard())
        QCoreApplication::instance()->installEventFilter(guard);
}

void showRefusal(const QLineEdit *box)
{
    postMessage(box, TDialogKind::Warning, InvalidEntryMessage(EntryName(box)));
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

bool filterRealKey(const TEntryText &entry, const QWidget *box, char16_t &key, bool allowNegative,
                   int maximumPreDecimalDigits, int maximumPostDecimalDigits)
{
    std::string message;
    const char16_t typed = key;
    const bool survives = tessaran::FilterRealKey(entry, key, allowNegative, maximumPreDecimalDigits,
                                                  maximumPostDecimalDigits, LocaleDecimalSeparator(), &message);
    // The digit-limit message comes once the key has been handled: a grid
    // may close its cell editor while a message is up.
    if (!message.empty())
        postMessage(box, TDialogKind::Information, QString::fromStdString(message));
    else if (!survives)
        showRefusedKey(box, typed);
    return survives;
}

} // namespace

TRightEdit::TRightEdit(QWidget *AOwner) : QLineEdit(AOwner)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entryGuard();
    // The person's edits reach no one until committed, so a change heard
    // here is the program's (clear() among them, which Qt counts as an
    // edit): the box holds what the program put there. Connected first,
    // before any form listens.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        setProperty(HeldTextProperty, text);
        setModified(false);
    });
}

void TRightEdit::clear() { setText(QString()); }

bool TRightEdit::event(QEvent *event)
{
    // What the program last put in the box, or the last commit left, is
    // what the box holds until an entry is committed.
    if (!isModified())
        setProperty(HeldTextProperty, text());
    // Text may arrive without keys: the box's menu (Paste, Undo, Delete), a
    // drop, a middle-button paste, an input method. The forms hear of it
    // when the entry is committed, as for typed text.
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        QPointer<TRightEdit> self(this);
        bool handled = false;
        {
            TSilentWhile silent(this);
            handled = QLineEdit::event(event);
        }
        if (self)
            noteUserEdit(this);
        return handled;
    }
    default:
        return QLineEdit::event(event);
    }
}

void TRightEdit::keyPressEvent(QKeyEvent *event)
{
    // A commit or a filter may let a grid delete its cell editor: nothing
    // here touches the box after one unless it still exists.
    QPointer<TRightEdit> self(this);
    const bool commits = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter commits the whole entry before anything acts on it; a refused
    // entry is not passed on (a dialog's default button is not pressed).
    if (commits && !CommitNumericEntry(this)) {
        if (self)
            event->accept();
        return;
    }
    if (!self)
        return;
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
    {
        TSilentWhile silent(this);
        QLineEdit::keyPressEvent(passed);
    }
    if (self)
        noteUserEdit(this);
}

void TRightEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu stays up after this event: its edits come later, from the
    // menu's own click, and are the person's edits like any other.
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's own edits, known by their captions (the shortcut after a
    // tab aside).
    const std::pair<QString, void (QLineEdit::*)()> edits[] = {{QLineEdit::tr("&Undo"), &QLineEdit::undo},
                                                               {QLineEdit::tr("&Redo"), &QLineEdit::redo},
                                                               {QLineEdit::tr("Cu&t"), &QLineEdit::cut},
                                                               {QLineEdit::tr("&Paste"), &QLineEdit::paste},
                                                               {QLineEdit::tr("Delete"), &QLineEdit::del}};
    for (QAction *action : menu->actions())
        for (const auto &[name, edit] : edits)
            if (action->text().section(QLatin1Char('\t'), 0, 0) == name) {
                QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this, edit = edit] {
                    if (!isModified())
                        setProperty(HeldTextProperty, text());
                    QPointer<TRightEdit> self(this);
                    {
                        TSilentWhile silent(this);
                        (this->*edit)();
                    }
                    if (self)
                        noteUserEdit(this);
                });
            }
    menu->popup(event->globalPos());
    event->accept();
}

void TRightEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
}

void TRightEdit::focusOutEvent(QFocusEvent *event)
{
    // The box's own menu, or the window losing its activation (another
    // program, a message), is no commit: the entry waits, and what acts on
    // it commits it first.
    if ((event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) &&
        isOpen(this)) {
        TSilentWhile silent(this);
        QLineEdit::focusOutEvent(event);
        return;
    }
    QPointer<TRightEdit> self(this);
    if (!CommitNumericEntry(this) && event->reason() == Qt::MouseFocusReason)
        if (TOpenEntryGuard *guard = entryGuard())
            guard->SpendPress();
    if (self)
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
    const bool survives = tessaran::FilterIntegerKey(entryOf(control), key, allowNegative, maximumLength);
    if (!survives)
        showRefusedKey(control, typed);
    return survives;
}

bool FilterRealKey(QLineEdit *control, char16_t &key, bool allowNegative, int maximumPreDecimalDigits,
                   int maximumPostDecimalDigits)
{
    if (ruleProbe) {
        *ruleProbe = {TEntryRule::TKind::Real, allowNegative, maximumPreDecimalDigits, maximumPostDecimalDigits, 0};
        key = KeyNone;
        return false;
    }
    return filterRealKey(entryOf(control), control, key, allowNegative, maximumPreDecimalDigits,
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
    return filterRealKey(entry, editor ? static_cast<QWidget *>(editor) : grid->viewport(), key, allowNegative,
                         maximumPreDecimalDigits, maximumPostDecimalDigits);
}

bool FilterFileNameKey(const QLineEdit *, char16_t &key, bool allowPoint)
{
    return tessaran::FilterFileNameKey(key, allowPoint);
}

namespace {

// A number box is read as the value it holds. A plain line edit is read as
// it shows, but for a typed text with the other decimal separator ("1,5"
// or "2,000" under a point), which is never guessed at and reads as nothing.
std::string textToRead(const QLineEdit *control)
{
    if (qobject_cast<const TRightEdit *>(control))
        return heldTextOf(control).toStdString();
    if (control->isModified() &&
        HoldsOtherDecimalSeparator(control->text(), narrowSeparator(LocaleDecimalSeparator())))
        return {};
    return control->text().toStdString();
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
    if (tessaran::CheckRealInEdit(textToRead(control), allowZeroOrNegative, narrowSeparator(LocaleDecimalSeparator())))
        return true;
    control->setText(previousText);
    return false;
}

bool HoldsOtherDecimalSeparator(const QString &text, char decimalSeparator)
{
    const char other = decimalSeparator == '.' ? ',' : decimalSeparator == ',' ? '.' : '\0';
    return other != '\0' && text.contains(QLatin1Char(other));
}

QString HeldText(const QLineEdit *box) { return heldTextOf(box); }

bool EntryIsOpen(const QLineEdit *box) { return isOpen(box); }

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

void AcceptBlankEntry(QLineEdit *box) { box->setProperty(BlankAcceptedProperty, true); }

void SetEntryCheck(QLineEdit *box, const QString &name, std::function<bool()> accepts)
{
    if (!name.isEmpty())
        SetEntryName(box, name);
    delete checkOf(box);
    new TEntryCheck(box, std::move(accepts));
}

bool CommitNumericEntry(QLineEdit *box)
{
    if (openBox() == box)
        openEntryBox() = nullptr;
    if (!box->isModified())
        return true;
    const QString held = heldTextOf(box);
    if (box->text() == held) {
        box->setModified(false);
        return true;
    }
    // The whole text is judged, however it arrived: exactly a number under
    // the box's own rule, spaces around it aside. An empty box stands where
    // it held nothing, or where its form gives a blank a meaning.
    QString entry = box->text();
    bool stands = true;
    const TEntryRule rule = ruleOf(box);
    if (rule.Kind != TEntryRule::TKind::None) {
        entry = entry.trimmed();
        stands = entry.isEmpty() ? held.trimmed().isEmpty() || box->property(BlankAcceptedProperty).toBool()
                                 : isNumberUnderRule(rule, entry);
    }
    QPointer<QLineEdit> alive(box);
    if (stands) {
        if (const TEntryCheck *check = checkOf(box); check && check->Accepts) {
            // The form's own condition reads the box as holding the entry.
            box->setProperty(HeldTextProperty, entry);
            stands = check->Accepts();
            if (!alive)
                return false;
        }
    }
    if (stands) {
        {
            const TSilentWhile silent(box);
            if (box->text() != entry)
                box->setText(entry);
            box->setModified(false);
        }
        box->setProperty(HeldTextProperty, entry);
        // The forms hear the committed number once, as if it had been typed
        // in one go.
        emit box->textEdited(entry);
        if (alive)
            emit box->textChanged(entry);
        return true;
    }
    {
        const TSilentWhile silent(box);
        box->setText(held);
        box->setModified(false);
    }
    box->setProperty(HeldTextProperty, held);
    showRefusal(box);
    return false;
}

QString InvalidEntryMessage(const QString &boxName)
{
    const QString message =
        QString::fromUtf8(InvalidNumericEntryMessage.data(), static_cast<qsizetype>(InvalidNumericEntryMessage.size()));
    return boxName.isEmpty() ? message : message + QStringLiteral(": ") + boxName;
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
    // was, and its message comes once the grid is done with the editor.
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
    // Nobody answers at the session's end: the warning is said, not shown.
    if (NobodyToAnswer()) {
        Dialogs().ShowMessage(TDialogKind::Warning,
                              QString::fromUtf8(InvalidNumericEntryMessage.data(),
                                                static_cast<qsizetype>(InvalidNumericEntryMessage.size())),
                              control->window());
        return;
    }
    const QPalette saved = control->palette();
    const QColor windowColour = QApplication::palette().color(QPalette::Base);
    if (colour != windowColour) {
        QPalette painted = saved;
        painted.setColor(QPalette::Base, colour);
        control->setPalette(painted);
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), messageText(QString::fromUtf8(InvalidNumericEntryMessage.data(), static_cast<qsizetype>(InvalidNumericEntryMessage.size()))),
                    QMessageBox::Ok, control->window());
    box.move(control->x() + formLeft + xOffset, control->y() + formTop + yOffset);
    // The message's own event loop may see the box go (a form closing).
    QPointer<TRightEdit> alive(control);
    box.exec();
    if (!alive)
        return;
    control->setPalette(saved);
    if (control->isEnabled())
        control->setFocus();
}

} // namespace tessaran
