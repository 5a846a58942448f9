// Every number box followed to what its form stores: the item, pump, fluid
// or options the form writes into, read after the form's own store (Save
// Pump to Pipe, OK, Save, or the panel storing on its own), never through
// the box's reader. An entry arrives typed or pasted through the clipboard,
// into a box or into a grid cell's editor, and is committed by Enter, Tab,
// a click into another box or a button that takes no focus. Whatever way
// it came, either the model holds what the box shows (the same as typing
// that text cleanly stores), or the entry is refused whole with "Numeric
// entry is not valid: <box>", the box shows its held text again and the
// model holds what it held. Each entry is then corrected, and the
// correction is stored.
//
// The cross product of boxes, entries, ways in and commits would take
// minutes; each box takes a few of the combinations, chosen so that over
// all boxes every combination is taken. TESSARAN_WALK_CASES sets how many
// each box takes ("all" for every one), TESSARAN_WALK_SEED which ones, and
// TESSARAN_WALK_FINDINGS names a file each failed case is appended to,
// TESSARAN_WALK_FORMS the one form to walk (a part of its name).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/Item_Dialogs.h"
#include "app/NetworkForm.h"
#include "platform/Stream.h"
#include "pumps/Pump_Database_Class.h"
#include "Main_Window_Fixture.h"
#include "support/qt/Queued_Dialogs.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// Answers every message with its default button and keeps its text. Like a
// shown message box it runs an event loop of its own while it is up, so
// that what the program deletes later (a grid's cell editor) is gone when
// the message is answered.
class TAnsweringDialogs : public test::TQueuedDialogs {
public:
    std::vector<QString> &Messages = Shown;

protected:
    TDialogButton Answer(const TMessageBoxRequest &request) override
    {
        QEventLoop shown;
        QTimer::singleShot(0, &shown, &QEventLoop::quit);
        shown.exec();
        return DefaultButton(request);
    }
};

// The ways a text arrives in a box: typed, Ctrl+V, the box's own context
// menu Paste, dropped, a middle-button paste of the selection, undone.
enum class TWay { Typed, Pasted, MenuPaste, Dropped, MiddleButton, Undone };
// The ways an entry ends: Enter, Tab, a click into another box or on a
// button that takes no focus, on the main window's network tabs or the
// panel's own Pipes/Nodes tabs, Alt+F, Ctrl+S, closing the dialog, Escape.
enum class TCommit { Enter, Tab, ClickElsewhere, ButtonWithoutFocus, MainTabBar, PanelTab, AltLetter, CtrlS, Close,
                     Escape };

const char *WayName(TWay way)
{
    switch (way) {
    case TWay::Typed:
        return "typed";
    case TWay::Pasted:
        return "pasted";
    case TWay::MenuPaste:
        return "pasted by the box's menu";
    case TWay::Dropped:
        return "dropped";
    case TWay::MiddleButton:
        return "pasted by the middle button";
    case TWay::Undone:
        return "undone to";
    }
    return "";
}

const char *CommitName(TCommit commit)
{
    switch (commit) {
    case TCommit::Enter:
        return "Enter";
    case TCommit::Tab:
        return "Tab";
    case TCommit::ClickElsewhere:
        return "a click into another box";
    case TCommit::ButtonWithoutFocus:
        return "a button that takes no focus";
    case TCommit::MainTabBar:
        return "a click on the other network's tab";
    case TCommit::PanelTab:
        return "a click on the panel's other tab";
    case TCommit::AltLetter:
        return "Alt+F";
    case TCommit::CtrlS:
        return "Ctrl+S";
    case TCommit::Close:
        return "closing the dialog";
    case TCommit::Escape:
        return "Escape";
    }
    return "";
}

// What a person brings to a box: numbers written other ways, numbers with
// spaces or a unit about them, numbers on their way, nothing. Both
// separators are offered, whichever the locale's is.
QStringList Entries()
{
    return {"-5", "1e3", "1,5", "2,000", "1.5", "2.000", "7 ", " 7", "7 x", "2900 rpm", "-", "1e", ""};
}

// The numbers an entry is corrected to: the first a box takes typed.
QStringList Corrections() { return {"7", "0" + QLocale().decimalPoint() + "5"}; }

// A text that is a number as the locale writes one (spaces about it aside):
// digits, a leading minus, the locale's separator once. Anything else is
// refused whatever the box allows.
bool IsPlainNumber(const QString &text)
{
    const QString separator = QRegularExpression::escape(QLocale().decimalPoint());
    static const QRegularExpression point("^-?[0-9]+(\\.[0-9]+)?$");
    static const QRegularExpression comma("^-?[0-9]+(,[0-9]+)?$");
    return (separator == "\\." ? point : comma).match(text.trimmed()).hasMatch();
}

// One place a number is typed: a box by its name, or a cell of a grid.
struct TTarget {
    QString Box;
    QString Grid;
    int Row = -1, Column = -1;
    QString Header;
    // The tab clicked first, when the target is on one of a tab bar's pages.
    QString TabBar;
    int Tab = -1;

    QString Label() const
    {
        const QString page = TabBar.isEmpty() ? QString() : " (tab " + QString::number(Tab) + ")";
        return (Grid.isEmpty() ? Box : Grid + "[" + QString::number(Row) + ", " + QString::number(Column) + " " + Header + "]") + page;
    }
};

// A form as the walk reaches it: how it is opened (work runs while it is
// open), the button that stores what it holds (none: it stores as its
// boxes commit), how its model is read whole and put back.
struct TForm {
    QString Name;
    std::function<void(const std::function<void(QWidget *)> &work)> Open;
    QString Store;
    std::function<std::vector<std::uint8_t>()> Read;
    std::function<void()> Reset;
    std::vector<TTarget> Targets;
    bool OfNetwork = true;
    // Whether the pages of the form's own tab bars are walked (the main
    // window's tabs are networks, not pages).
    bool Pages = true;
    // Shows the item again after the button that takes no focus let go of it.
    std::function<void()> ShowAgain;
};

struct TStep {
    QString Text;
    TWay Way = TWay::Typed;
    TCommit Commit = TCommit::Enter;
};

// What one opening of a form saw.
struct TOutcome {
    bool Reached = false;
    QString Held, Shown, Name;
    std::vector<QString> Said, SaidAtCorrection;
    bool Corrected = false;
    QString ShownAfterCorrection;
    std::vector<std::uint8_t> Model;
};

bool IsRefusal(const QString &message) { return message.startsWith(InvalidEntryMessage(QString())); }

// The edit grid's cells keep a refusal of their own.
bool IsGridRefusal(const QString &message)
{
    return message.startsWith("Value entered is not valid for this cell");
}

int CountAnyRefusals(const std::vector<QString> &said)
{
    return static_cast<int>(std::count_if(said.begin(), said.end(),
                                          [](const QString &m) { return IsRefusal(m) || IsGridRefusal(m); }));
}

int CountRefusals(const std::vector<QString> &said)
{
    return static_cast<int>(std::count_if(said.begin(), said.end(), IsRefusal));
}

void Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

// Clicks the target's tab, as a person would.
void ShowPage(QWidget *window, const QString &barName, int tab)
{
    if (barName.isEmpty())
        return;
    for (QTabBar *bar : window->findChildren<QTabBar *>(barName))
        if (bar->window() == window && tab < bar->count() && bar->currentIndex() != tab) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            Settle();
        }
}

// Brings the page holding the widget to the front of every tab or stack it
// lies in.
void Reveal(QWidget *widget)
{
    for (QWidget *child = widget; child && child->parentWidget(); child = child->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(child->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    Settle();
}

template <typename T> T *OwnChild(QWidget *window, const QString &name)
{
    for (T *child : window->findChildren<T *>(name))
        if (child->window() == window)
            return child;
    return nullptr;
}

bool TakesKeys(QWidget *window, QLineEdit *box)
{
    return box->isVisibleTo(window) && box->isEnabled() && !box->isReadOnly();
}

class NumberBoxesStore : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        test::MainWindowTest::SetUp();
        answers_.emplace();
        TNetwork &n = *form->CurrentNetwork;
        tanks_ = test::AddTwoTanksAndAPipe(n);
        joint_ = test::AddNodeAt(n, 4800, 4000, Joint);
        n.GetNode(joint_).Elevation_m = 20;
        pumped_ = test::AddPipeBetween(n, tanks_.Low, joint_);
        n.GetPipe(pumped_).Length_m = 50;
        n.GetPipe(pumped_).Pump.PumpMotorRpm = 2900;
        text_ = n.AddFreeText("Note", 4100, 4100, clWhite, 10, TFontStyles{});
        baseline_ = NetworkBytes();
        fluid_ = n.FluidZones[1].Fluid;
        const char *cases = std::getenv("TESSARAN_WALK_CASES");
        if (cases && std::string(cases) == "all")
            casesPerTarget_ = 0;
        else if (cases && std::atoi(cases) > 0)
            casesPerTarget_ = std::atoi(cases);
        if (const char *seed = std::getenv("TESSARAN_WALK_SEED"))
            seed_ = std::atoi(seed);
        // A message box a form shows itself, past the dialog service, is
        // answered too and its text kept with the others.
        messageWatch_.setInterval(20);
        QObject::connect(&messageWatch_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                if (answers_)
                    answers_->Messages.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        messageWatch_.start();
    }
    void TearDown() override
    {
        messageWatch_.stop();
        answers_.reset();
        test::MainWindowTest::TearDown();
    }

    // The network as saved, but for where its labels lie: the drawing
    // moves them as the mouse passes, which no box stores.
    std::vector<std::uint8_t> NetworkBytes()
    {
        TNetwork &n = *form->CurrentNetwork;
        std::vector<std::pair<int *, int>> labels;
        for (int id : {tanks_.High, tanks_.Low, joint_})
            if (id > 0)
                for (int *at : {&n.GetNode(id).labelRelativex, &n.GetNode(id).labelRelativey})
                    labels.emplace_back(at, *at);
        for (int id : {tanks_.Pipe, pumped_})
            if (id > 0)
                for (int *at : {&n.GetPipe(id).labelx, &n.GetPipe(id).labely})
                    labels.emplace_back(at, *at);
        for (auto &[at, was] : labels)
            *at = 0;
        TMemoryStream stream;
        n.Save(stream);
        for (auto &[at, was] : labels)
            *at = was;
        return stream.TakeBytes();
    }
    void PutNetworkBack()
    {
        TMemoryStream stream(baseline_);
        form->CurrentNetwork->Load(stream);
    }

    // A dialog the opener shows modally, worked on while it is up and closed
    // unstored if the work left it open.
    std::function<void(const std::function<void(QWidget *)> &)> Modal(std::function<void()> opener)
    {
        return [opener](const std::function<void(QWidget *)> &work) {
            bool shown = false;
            // Polled: a form may run events of its own before it shows.
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!dialog || qobject_cast<QMessageBox *>(dialog))
                    return;
                poll.stop();
                shown = true;
                Settle();
                work(dialog);
                if (dialog && dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            poll.start();
            opener();
            poll.stop();
            Settle();
            EXPECT_TRUE(shown) << "the form was not shown";
        };
    }

    std::vector<TForm> Forms()
    {
        std::vector<TForm> forms;
        const auto network = [this] { return NetworkBytes(); };
        const auto putBack = [this] { PutNetworkBack(); };
        TItemDialogs &items = *form->ItemDialogs;
        // The item panels store as their boxes commit.
        for (auto [name, id, pipe] : {std::tuple{"pipe panel", tanks_.Pipe, true},
                                      std::tuple{"tank panel", tanks_.High, false},
                                      std::tuple{"joint panel", joint_, false}}) {
            const auto show = [this, id = id, pipe = pipe] {
                if (pipe) {
                    form->NetworkStates.CurrentPipeIdSelected = id;
                    form->UpdatePanelsPipe(id, true);
                } else {
                    form->NetworkStates.CurrentNodeIdSelected = id;
                    form->UpdatePanelsNode(id, true);
                }
                Settle();
            };
            TForm panel{name,
                        [this, show](const std::function<void(QWidget *)> &work) {
                            show();
                            work(form.get());
                        },
                        "", network, putBack, {}, true, false};
            // The hand tool lets go of the item: its panel is shown again
            // to be read.
            panel.ShowAgain = show;
            forms.push_back(panel);
        }
        // The pump editor for a pump of each kind: each shows its own boxes.
        for (auto [name, type] : {std::pair{"pump editor, curve", PumpFixedSpeed},
                                  std::pair{"pump editor, set flow", PumpFixedFlow},
                                  std::pair{"pump editor, set head", PumpFixedHead}}) {
            forms.push_back({name, Modal([this, &items, type = type] {
                                 TNetwork &n = *form->CurrentNetwork;
                                 n.GetPipe(pumped_).Pump.PumpType = type;
                                 bool deletePump = false;
                                 items.PumpDataOpenForm(*form->PumpDatabase, n.GetPipe(pumped_).Pump, pumped_, n,
                                                        deletePump, false);
                             }),
                             "BitBtnSavePump", network, putBack, {}});
        }
        forms.push_back({"options", Modal([this] {
                             TNetwork &n = *form->CurrentNetwork;
                             form->OpenConfigForm(ConfigDefaults, n.ConfigOptions, n, false, false);
                         }),
                         "ButtonOK", network, putBack, {}});
        forms.push_back({"demands", Modal([this, &items] {
                             TNetwork &n = *form->CurrentNetwork;
                             items.DemandsOpenForm(n.GetNode(joint_), joint_, n.ConfigOptions, n.FluidZones[1].Fluid,
                                                   false, false);
                         }),
                         "ButtonOK", network, putBack, {}});
        forms.push_back({"flow control", Modal([this, &items] {
                             TNetwork &n = *form->CurrentNetwork;
                             items.FlowControlOpenForm(n, tanks_.Pipe, n.ConfigOptions, false);
                         }),
                         "ButtonOK", network, putBack, {}});
        forms.push_back({"component", Modal([this, &items] {
                             TNetwork &n = *form->CurrentNetwork;
                             TPipe &pipe = n.GetPipe(tanks_.Pipe);
                             items.ComponentPressureOpenForm(pipe.ComponentPressure, pipe, tanks_.Pipe, n, false);
                         }),
                         "ButtonOK", network, putBack, {}});
        forms.push_back({"free text", Modal([this, &items] {
                             TNetwork &n = *form->CurrentNetwork;
                             items.FreeTextsOpenForm(n.GetFreeText(text_), text_, n);
                         }),
                         "BitBtnOK", network, putBack, {}});
        // The edit grid stores each accepted cell into the network at once.
        forms.push_back({"edit grid", Modal([this] { form->EditGridClick(); }), "BitBtn1", network, putBack, {}});
        forms.push_back({"fluids", Modal([this, &items] { items.OpenFluidDataManager(fluid_, true, false); }),
                         "CloseWindowBitBtn",
                         [this] {
                             TMemoryStream stream;
                             fluid_.Save(stream);
                             return stream.TakeBytes();
                         },
                         [this] { fluid_ = form->CurrentNetwork->FluidZones[1].Fluid; }, {}, false});
        return forms;
    }

    // The boxes and numeric grid cells that take keys when the form opens,
    // on any of its pages.
    void FindTargets(TForm &f)
    {
        f.Reset();
        f.Open([&](QWidget *window) {
            // The form as it opens, then each page of each tab bar of its own.
            std::vector<std::pair<QString, int>> pages{{QString(), -1}};
            for (QTabBar *bar : window->findChildren<QTabBar *>())
                if (f.Pages && bar->window() == window && !bar->objectName().isEmpty() &&
                    !bar->objectName().startsWith("qt_") && bar->isVisibleTo(window))
                    for (int tab = 0; tab < bar->count(); ++tab)
                        if (bar->isTabEnabled(tab))
                            pages.emplace_back(bar->objectName(), tab);
            std::set<QString> known;
            const auto add = [&](TTarget target, const std::pair<QString, int> &page) {
                // A grid shows other items on each page; a box is the same
                // box on every page it shows on.
                if (!target.Grid.isEmpty()) {
                    if (page.first.isEmpty() && pages.size() > 1)
                        return; // walked on its own tab's page
                    target.TabBar = page.first;
                    target.Tab = page.second;
                }
                if (!known.insert(target.Label()).second)
                    return;
                target.TabBar = page.first;
                target.Tab = page.second;
                f.Targets.push_back(target);
            };
            for (const auto &page : pages) {
                ShowPage(window, page.first, page.second);
                if (!window->isVisible())
                    break;
                FindOnPage(window, [&](const TTarget &target) { add(target, page); });
            }
        });
    }

    void FindOnPage(QWidget *window, const std::function<void(const TTarget &)> &add)
    {
        {
            for (TRightEdit *box : window->findChildren<TRightEdit *>()) {
                if (box->window() != window || box->objectName().isEmpty())
                    continue;
                Reveal(box);
                if (TakesKeys(window, box))
                    add({box->objectName()});
            }
            for (QAbstractItemView *grid : window->findChildren<QAbstractItemView *>()) {
                if (grid->window() != window || grid->objectName().isEmpty() || !grid->model())
                    continue;
                Reveal(grid);
                if (!grid->isVisibleTo(window) || !grid->isEnabled() || grid->model()->rowCount() == 0)
                    continue;
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    // A column is numeric where the editor of its first
                    // editable cell is a number box or that cell holds a
                    // number; the cell is where the column is walked.
                    for (int row = 0; row < std::min(grid->model()->rowCount(), 4); ++row) {
                        const QModelIndex cell = grid->model()->index(row, column);
                        if (!(grid->model()->flags(cell) & Qt::ItemIsEditable))
                            continue;
                        grid->setFocus();
                        grid->setCurrentIndex(cell);
                        grid->edit(cell);
                        Settle();
                        QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                        if (!editor || !grid->isAncestorOf(editor))
                            continue;
                        const bool numeric = qobject_cast<TRightEdit *>(editor) || IsPlainNumber(editor->text());
                        Key(editor, Qt::Key_Escape);
                        Settle();
                        if (numeric)
                        {
                            // The column's title: its header, or the grid's
                            // first row where the grid draws its own.
                            QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
                            if (title.isEmpty() || title == QString::number(column + 1))
                                title = grid->model()->index(0, column).data().toString();
                            add({QString(), grid->objectName(), row, column, title.simplified()});
                        }
                        break;
                    }
                }
            }
        }
    }

    // The editor of the target, focused: the box itself or the cell's
    // editor opened as a double click opens it.
    QLineEdit *Reach(QWidget *window, const TTarget &target, QString &held, QString &name)
    {
        window->activateWindow();
        ShowPage(window, target.TabBar, target.Tab);
        if (target.Grid.isEmpty()) {
            TRightEdit *box = OwnChild<TRightEdit>(window, target.Box);
            if (!box)
                return nullptr;
            Reveal(box);
            if (!TakesKeys(window, box))
                return nullptr;
            box->setFocus();
            Settle();
            if (!box->hasFocus())
                return nullptr;
            held = box->text();
            name = EntryName(box);
            return box;
        }
        auto *grid = OwnChild<QAbstractItemView>(window, target.Grid);
        if (!grid)
            return nullptr;
        Reveal(grid);
        const QModelIndex cell = grid->model()->index(target.Row, target.Column);
        held = cell.data(Qt::DisplayRole).toString();
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        Settle();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (editor)
            name = EntryName(editor);
        return editor;
    }

    QString Shown(QWidget *window, const TTarget &target, QLineEdit *editor)
    {
        if (target.Grid.isEmpty())
            return editor ? editor->text() : QString();
        auto *grid = OwnChild<QAbstractItemView>(window, target.Grid);
        return grid ? grid->model()->index(target.Row, target.Column).data(Qt::DisplayRole).toString() : QString();
    }

    static void Put(QLineEdit *editor, const QString &text, TWay way)
    {
        QPointer<QLineEdit> box(editor);
        editor->selectAll();
        switch (way) {
        case TWay::Typed:
            if (text.isEmpty())
                QTest::keyClick(editor, Qt::Key_Backspace);
            else
                QTest::keyClicks(editor, text);
            break;
        case TWay::Pasted:
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            break;
        case TWay::MenuPaste:
            QGuiApplication::clipboard()->setText(text);
            PickFromOwnMenu(editor, "&Paste");
            break;
        case TWay::Dropped: {
            // Dropped into the emptied box, as dragged from another program.
            QTest::keyClick(editor, Qt::Key_Backspace);
            auto *mime = new QMimeData;
            mime->setText(text);
            const QPoint at = editor->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            if (box)
                QApplication::sendEvent(editor, &move);
            QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            if (box)
                QApplication::sendEvent(editor, &drop);
            delete mime;
            break;
        }
        case TWay::MiddleButton:
            // Where the platform has no selection, the middle button pastes
            // nothing; the clipboard's own paste stands in.
            if (QGuiApplication::clipboard()->supportsSelection()) {
                QTest::keyClick(editor, Qt::Key_Backspace);
                QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
                QTest::mouseClick(editor, Qt::MiddleButton, {}, editor->rect().center());
            } else {
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            }
            break;
        case TWay::Undone:
            // The text pasted, then typed over and undone by the box's menu.
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            if (box) {
                editor->selectAll();
                QTest::keyClick(editor, Qt::Key_9);
            }
            if (box)
                PickFromOwnMenu(editor, "&Undo");
            break;
        }
        Settle();
    }

    // Opens the box's own context menu and clicks the named action in it.
    static void PickFromOwnMenu(QLineEdit *editor, const char *action)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, editor->rect().center(),
                                editor->mapToGlobal(editor->rect().center()));
        QApplication::sendEvent(editor, &event);
        Settle();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            ADD_FAILURE() << "the box's menu did not come up";
            return;
        }
        // The action by its caption, the shortcut after a tab aside.
        const QString caption = QLineEdit::tr(action);
        for (QAction *item : menu->actions())
            if (item->text().section('\t', 0, 0) == caption && item->isEnabled()) {
                // Chosen from the keyboard: the menu takes no click until
                // the mouse has moved over it.
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
                Settle();
                return;
            }
        if (std::getenv("TESSARAN_ENTRY_TRACE"))
            for (QAction *item : menu->actions())
                std::cout << "menu: " << item->objectName().toStdString() << " " << item->text().toStdString() << " "
                          << item->isEnabled() << "\n";
        menu->close();
        Settle();
    }

    // A key pressed and let go in the editor, which the press may have
    // closed.
    static void Key(QLineEdit *editor, Qt::Key key)
    {
        QPointer<QLineEdit> alive = editor;
        QTest::keyPress(editor, key);
        if (alive)
            QTest::keyRelease(alive.data(), key);
    }

    // The button that takes no focus: the form's own store made so, or in
    // the main window the hand tool, which keeps the selection.
    QAbstractButton *ButtonWithoutFocus(QWidget *window, const TForm &f)
    {
        QAbstractButton *button = f.Store.isEmpty() ? OwnChild<QAbstractButton>(window, "ToolButtonHand1")
                                                    : OwnChild<QAbstractButton>(window, f.Store);
        if (button)
            button->setFocusPolicy(Qt::NoFocus);
        return button;
    }

    // Another box of the window to click into.
    static QWidget *Elsewhere(QWidget *window, QLineEdit *editor)
    {
        for (TRightEdit *box : window->findChildren<TRightEdit *>())
            if (box != editor && box->window() == window && box->isVisible() && box->isEnabled() &&
                !box->isReadOnly() && !editor->isAncestorOf(box) && box->parentWidget() != editor->parentWidget())
                return box;
        for (TRightEdit *box : window->findChildren<TRightEdit *>())
            if (box != editor && box->window() == window && box->isVisible() && box->isEnabled() &&
                !box->isReadOnly())
                return box;
        return nullptr;
    }

    static void CloseMenus()
    {
        for (int left = 5; QApplication::activePopupWidget() && left > 0; --left) {
            QApplication::activePopupWidget()->close();
            Settle();
        }
    }

    // Commits the entry; true when the commit also pressed the store. What
    // the box showed as the commit acted is kept in shownAtCommit_, before
    // anything shows the item again.
    bool Commit(QWidget *window, const TForm &f, QLineEdit *editor, TCommit commit)
    {
        bool stored = false;
        QPointer<QLineEdit> alive(editor);
        shownAtCommit_ = editor->text();
        switch (commit) {
        case TCommit::Enter:
            Key(editor, Qt::Key_Return);
            break;
        case TCommit::Tab:
            Key(editor, Qt::Key_Tab);
            break;
        case TCommit::ClickElsewhere:
            if (QWidget *other = Elsewhere(window, editor))
                QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
            else
                Key(editor, Qt::Key_Tab);
            break;
        case TCommit::ButtonWithoutFocus:
            if (QAbstractButton *button = ButtonWithoutFocus(window, f)) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                stored = !f.Store.isEmpty();
                shownAtCommit_ = alive ? alive->text() : shownAtCommit_;
                if (f.ShowAgain)
                    f.ShowAgain();
            }
            break;
        case TCommit::MainTabBar:
            // The other network's tab, then back to the walked one.
            if (form->TabControl1->count() > 1 && window == form.get()) {
                QTest::mouseClick(form->TabControl1, Qt::LeftButton, {}, form->TabControl1->tabRect(1).center());
                Settle();
                shownAtCommit_ = alive ? alive->text() : shownAtCommit_;
                if (form->TabControl1->currentIndex() != 0) {
                    QTest::mouseClick(form->TabControl1, Qt::LeftButton, {}, form->TabControl1->tabRect(0).center());
                    Settle();
                    if (f.ShowAgain)
                        f.ShowAgain();
                }
            }
            break;
        case TCommit::PanelTab:
            if (window == form.get() && form->TabControlLeftMenu->isVisible()) {
                QTabBar *tabs = form->TabControlLeftMenu;
                const int was = tabs->currentIndex();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1 - was).center());
                Settle();
                shownAtCommit_ = alive ? alive->text() : shownAtCommit_;
                if (tabs->currentIndex() != was) {
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(was).center());
                    Settle();
                }
                if (f.ShowAgain)
                    f.ShowAgain();
            }
            break;
        case TCommit::AltLetter:
            QTest::keyClick(editor, Qt::Key_F, Qt::AltModifier);
            Settle();
            shownAtCommit_ = alive ? alive->text() : shownAtCommit_;
            CloseMenus();
            break;
        case TCommit::CtrlS:
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            break;
        case TCommit::Close:
            if (window != form.get())
                window->close();
            break;
        case TCommit::Escape:
            Key(editor, Qt::Key_Escape);
            break;
        }
        Settle();
        CloseMenus();
        if (alive && commit != TCommit::ButtonWithoutFocus && commit != TCommit::MainTabBar &&
            commit != TCommit::PanelTab && commit != TCommit::AltLetter)
            shownAtCommit_ = alive->text();
        QToolTip::hideText();
        return stored;
    }

    void Store(QWidget *window, const TForm &f)
    {
        if (f.Store.isEmpty() || !window->isVisible())
            return;
        if (QAbstractButton *button = OwnChild<QAbstractButton>(window, f.Store); button && button->isEnabled())
            button->click();
        Settle();
    }

    // One opening of the form: the entry, committed, then the correction
    // when asked, then the store; the model as the form left it.
    TOutcome Run(const TForm &f, const TTarget &target, const std::optional<TStep> &entry,
                 const std::optional<QString> &correction, bool store = true)
    {
        TOutcome out;
        // The last opening's focus leaves first, so that no entry begins
        // before the model is put back.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        Settle();
        f.Reset();
        f.Open([&](QWidget *window) {
            QLineEdit *editor = Reach(window, target, out.Held, out.Name);
            if (!editor)
                return;
            out.Reached = true;
            bool stored = false;
            if (entry) {
                const std::size_t before = answers_->Messages.size();
                Put(editor, entry->Text, entry->Way);
                stored = Commit(window, f, editor, entry->Commit);
                out.Said.assign(answers_->Messages.begin() + static_cast<std::ptrdiff_t>(before),
                                answers_->Messages.end());
                out.Shown = Shown(window, target, target.Grid.isEmpty() ? editor : nullptr);
                if (correction && window->isVisible()) {
                    QString heldAgain, name;
                    if (QLineEdit *again = Reach(window, target, heldAgain, name)) {
                        const std::size_t at = answers_->Messages.size();
                        Put(again, *correction, entry->Way);
                        stored = Commit(window, f, again, entry->Commit);
                        out.SaidAtCorrection.assign(answers_->Messages.begin() + static_cast<std::ptrdiff_t>(at),
                                                    answers_->Messages.end());
                        out.ShownAfterCorrection = Shown(window, target, target.Grid.isEmpty() ? again : nullptr);
                        out.Corrected = true;
                    }
                }
            } else {
                out.Shown = out.Held;
            }
            if (!stored && store)
                Store(window, f);
        });
        out.Model = f.Read();
        return out;
    }

    // The model after the text was typed cleanly and committed by Enter
    // (no text: the form opened and stored untouched).
    const TOutcome &Reference(const TForm &f, const TTarget &target, const std::optional<QString> &text)
    {
        const QString key = f.Name + "|" + target.Label() + "|" + (text ? "=" + *text : "untouched");
        auto found = references_.find(key);
        if (found == references_.end()) {
            std::optional<TStep> step;
            if (text)
                step = TStep{*text, TWay::Typed, TCommit::Enter};
            found = references_.emplace(key, Run(f, target, step, std::nullopt)).first;
        }
        return found->second;
    }

    // The fields two networks differ in, among those the walked boxes store
    // (a network of other bytes, not among them, says so).
    QString Differences(const TForm &f, const std::vector<std::uint8_t> &stored,
                        const std::vector<std::uint8_t> &expected)
    {
        if (stored == expected)
            return {};
        if (!f.OfNetwork)
            return " [the fluid differs]";
        const auto load = [](const std::vector<std::uint8_t> &bytes) {
            auto network = std::make_unique<TNetwork>();
            TMemoryStream stream(bytes);
            network->Load(stream);
            return network;
        };
        const std::unique_ptr<TNetwork> a = load(stored), b = load(expected);
        QStringList fields;
        const auto field = [&](const QString &name, double x, double y) {
            if (x != y)
                fields << name + " " + QString::number(x, 'g', 10) + " where typing stores " +
                              QString::number(y, 'g', 10);
        };
        for (int id : {tanks_.Pipe, pumped_}) {
            const TPipe &p = a->GetPipe(id), &q = b->GetPipe(id);
            const QString pipe = "pipe " + QString::number(id) + " ";
            field(pipe + "Length_m", p.Length_m, q.Length_m);
            field(pipe + "InnerDiameter_m", p.InnerDiameter_m, q.InnerDiameter_m);
            field(pipe + "InnerRoughness_m", p.InnerRoughness_m, q.InnerRoughness_m);
        }
        const TPump &p = a->GetPipe(pumped_).Pump, &q = b->GetPipe(pumped_).Pump;
        field("pump Speed_rpm", p.Speed_rpm, q.Speed_rpm);
        field("pump ImpellerDiameter_m", p.ImpellerDiameter_m, q.ImpellerDiameter_m);
        field("pump PumpMotorRpm", p.PumpMotorRpm, q.PumpMotorRpm);
        field("pump PumpSpeedMinRpm", p.PumpSpeedMinRpm, q.PumpSpeedMinRpm);
        field("pump PumpSpeedMaxRpm", p.PumpSpeedMaxRpm, q.PumpSpeedMaxRpm);
        field("pump PumpImpellerDiameterMin_m", p.PumpImpellerDiameterMin_m, q.PumpImpellerDiameterMin_m);
        field("pump PumpImpellerDiameterMax_m", p.PumpImpellerDiameterMax_m, q.PumpImpellerDiameterMax_m);
        field("pump PumpStages", p.PumpStages, q.PumpStages);
        field("pump SetFlowRate_m3s", p.SetFlowRate_m3s, q.SetFlowRate_m3s);
        field("pump SetFixedHead_FluidHead_m", p.SetFixedHead_FluidHead_m, q.SetFixedHead_FluidHead_m);
        for (int id : {tanks_.High, tanks_.Low, joint_}) {
            const TNode &m = a->GetNode(id), &n = b->GetNode(id);
            const QString node = "node " + QString::number(id) + " ";
            field(node + "Elevation_m", m.Elevation_m, n.Elevation_m);
            field(node + "Surface_Pressure_Bar_g", m.Surface_Pressure_Bar_g, n.Surface_Pressure_Bar_g);
            field(node + "LiquidLevel_m", m.LiquidLevel_m, n.LiquidLevel_m);
            field(node + "JointSupply_m3s", m.JointSupply_m3s, n.JointSupply_m3s);
            field(node + "JointDischarge_m3s", m.JointDischarge_m3s, n.JointDischarge_m3s);
        }
        field("free text Angle", a->GetFreeText(text_).Angle, b->GetFreeText(text_).Angle);
        if (fields.isEmpty()) {
            std::size_t at = 0;
            while (at < stored.size() && at < expected.size() && stored[at] == expected[at])
                ++at;
            return " [other fields differ, from byte " + QString::number(at) + " of " +
                   QString::number(stored.size()) + " / " + QString::number(expected.size()) + "]";
        }
        return " [" + fields.join("; ") + "]";
    }

    void Finding(const TForm &f, const TTarget &target, const TStep &step, const QString &what)
    {
        const QString line = f.Name + " | " + target.Label() + " | \"" + step.Text + "\" " + WayName(step.Way) +
                             ", " + CommitName(step.Commit) + " | " + QLocale().decimalPoint() + " | " + what;
        ADD_FAILURE() << line.toStdString();
        if (const char *file = std::getenv("TESSARAN_WALK_FINDINGS")) {
            std::ofstream out(file, std::ios::app);
            out << "- " << line.toStdString() << "\n";
        }
    }

    // One entry into one target, committed one way, checked against what
    // the form stores; then the same entry corrected.
    void Walk(const TForm &f, const TTarget &target, const TStep &step)
    {
        SCOPED_TRACE((f.Name + " / " + target.Label() + " \"" + step.Text + "\" " + WayName(step.Way) + ", " +
                      CommitName(step.Commit))
                         .toStdString());
        const TOutcome &untouched = Reference(f, target, std::nullopt);
        const TOutcome entered = Run(f, target, step, std::nullopt);
        if (!entered.Reached)
            return;
        ++cases_;
        const auto said = [](const std::vector<QString> &messages) {
            QStringList all;
            for (const QString &m : messages)
                all << m.left(80);
            return all.join(" / ");
        };
        const int refusals = CountRefusals(entered.Said);
        if (refusals > 0) {
            const auto refusal = std::find_if(entered.Said.begin(), entered.Said.end(), IsRefusal);
            if (refusals > 1 || entered.Name.isEmpty() || *refusal != InvalidEntryMessage(entered.Name))
                Finding(f, target, step,
                        "the refusal is not one message naming the box " + entered.Name + ": " + said(entered.Said));
            if (entered.Shown != entered.Held)
                Finding(f, target, step, "refused, yet the box shows \"" + entered.Shown + "\", not its held \"" +
                                             entered.Held + "\"");
            if (entered.Model != untouched.Model && entered.Model != Unstored(f, target).Model)
                Finding(f, target, step, "refused, yet the model no longer holds what it held (\"" + entered.Held +
                                             "\")" + Differences(f, entered.Model, untouched.Model));
        } else {
            // An empty box stands where its form gives a blank a meaning.
            if (!IsPlainNumber(step.Text) && !step.Text.isEmpty() && entered.Shown == step.Text &&
                entered.Shown != entered.Held)
                Finding(f, target, step, "taken without a word although it is no number; messages: " +
                                             said(entered.Said));
            if (!IsPlainNumber(entered.Shown) && !entered.Shown.isEmpty() && entered.Shown != entered.Held)
                Finding(f, target, step, "the box shows \"" + entered.Shown + "\", no number, and nothing was said");
            const TOutcome &typed = Reference(f, target, entered.Shown.trimmed());
            if (entered.Model != typed.Model)
                Finding(f, target, step, "the box shows \"" + entered.Shown +
                                             "\" but the model holds other than typing it stores" +
                                             (CountRefusals(typed.Said) ? " (typing it is refused)" : "") +
                                             Differences(f, entered.Model, typed.Model));
        }
        // The entry corrected: the correction is stored as typing it stores.
        QString correction = Corrections().front();
        for (const QString &candidate : Corrections())
            if (Reference(f, target, candidate).Said.empty()) {
                correction = candidate;
                break;
            }
        const TOutcome corrected = Run(f, target, step, correction);
        if (!corrected.Corrected)
            return;
        if (CountRefusals(corrected.SaidAtCorrection) > 0)
            Finding(f, target, step, "the correction to " + correction + " was refused: " +
                                         said(corrected.SaidAtCorrection));
        const TOutcome &typed = Reference(f, target, correction);
        if (corrected.Model != typed.Model)
            Finding(f, target, step, "corrected to " + correction + " (shows \"" + corrected.ShownAfterCorrection +
                                         "\"), but the model holds other than typing " + correction + " stores" +
                                         Differences(f, corrected.Model, typed.Model));
    }

    // The model after the form opened and was closed unstored: what a
    // refusal that kept the store from acting leaves.
    const TOutcome &Unstored(const TForm &f, const TTarget &target)
    {
        const QString key = f.Name + "|" + target.Label() + "|unstored";
        auto found = references_.find(key);
        if (found == references_.end())
            found = references_.emplace(key, Run(f, target, std::nullopt, std::nullopt, false)).first;
        return found->second;
    }

    // Every combination of entry, way in and commit, in an order that
    // spreads each kind over the boxes.
    std::vector<TStep> Steps() const
    {
        std::vector<TStep> steps;
        for (const QString &text : Entries())
            for (TWay way : {TWay::Typed, TWay::Pasted})
                for (TCommit commit :
                     {TCommit::Enter, TCommit::Tab, TCommit::ClickElsewhere, TCommit::ButtonWithoutFocus})
                    steps.push_back({text, way, commit});
        return steps;
    }

    void WalkForm(TForm &f)
    {
        if (const char *only = std::getenv("TESSARAN_WALK_FORMS"); only && !f.Name.contains(QString::fromUtf8(only)))
            return;
        FindTargets(f);
        const std::vector<TStep> steps = Steps();
        const std::size_t count = steps.size();
        for (const TTarget &target : f.Targets) {
            reached_ << f.Name + " / " + target.Label();
            if (casesPerTarget_ == 0) {
                for (const TStep &step : steps)
                    Walk(f, target, step);
                continue;
            }
            // A stride prime to the count walks every combination once
            // before any is walked again.
            for (int i = 0; i < casesPerTarget_; ++i) {
                Walk(f, target, steps[(static_cast<std::size_t>(seed_) + next_ * 37) % count]);
                ++next_;
            }
        }
    }

    // One generated step: the form opened, the entry put in one way and
    // ended another, then one more command: the form's store clicked (a
    // dialog closes on it) or, in the main window, a click on the other
    // network's tab (which switches to it). Read back: either the model
    // holds what the box showed as the entry was committed, or one refusal
    // naming the box came, the box shows its held text, the model holds
    // what it held, and the command after it acts.
    // Returns how many refusals the step met.
    int GeneratedStep(const TForm &f, const TTarget &target, const TStep &step, const QString &seedName)
    {
        SCOPED_TRACE((seedName + ": " + f.Name + " / " + target.Label() + " \"" + step.Text + "\" " +
                      WayName(step.Way) + ", " + CommitName(step.Commit))
                         .toStdString());
        const TOutcome &untouched = Reference(f, target, std::nullopt);
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        Settle();
        f.Reset();
        bool reached = false, closedByWayOut = false, commandActed = false, openAfterWayOut = false,
             commandAnswered = false;
        int refusalsAtWayOut = 0;
        QString held, name, shown, refusedShows;
        const std::size_t before = answers_->Messages.size();
        f.Open([&](QWidget *window) {
            QLineEdit *editor = Reach(window, target, held, name);
            if (!editor)
                return;
            reached = true;
            QPointer<QLineEdit> alive(editor);
            Put(editor, step.Text, step.Way);
            if (!alive)
                return;
            // What the box shows as its entry ends, and what its forms are
            // told when it is committed.
            const QString entry = editor->text();
            std::optional<QString> told;
            const QMetaObject::Connection listening = QObject::connect(
                editor, &QLineEdit::textEdited, editor, [&told](const QString &text) { told = text; });
            const bool stored = Commit(window, f, editor, step.Commit);
            QObject::disconnect(listening);
            shown = !target.Grid.isEmpty() ? Shown(window, target, nullptr) : told ? *told : entry;
            refusedShows = target.Grid.isEmpty() ? shownAtCommit_ : shown;
            refusalsAtWayOut = CountAnyRefusals({answers_->Messages.begin() + static_cast<std::ptrdiff_t>(before),
                                              answers_->Messages.end()});
            openAfterWayOut = alive && HeldText(alive) != alive->text();
            if (!window->isVisible()) {
                closedByWayOut = !stored;
                commandActed = true;
                return;
            }
            // One more command, clicked as a person clicks; a refusal it
            // met spends it, and the same command once more acts.
            for (int attempt = 0; attempt < 2 && !commandActed; ++attempt) {
                const std::size_t at = answers_->Messages.size();
                if (openAfterWayOut && alive)
                    shown = alive->text();
                if (f.Store.isEmpty()) {
                    const int was = form->TabControl1->currentIndex();
                    QTest::mouseClick(form->TabControl1, Qt::LeftButton, {},
                                      form->TabControl1->tabRect(1 - was).center());
                    Settle();
                    commandActed = form->TabControl1->currentIndex() != was;
                    if (commandActed) {
                        QTest::mouseClick(form->TabControl1, Qt::LeftButton, {},
                                          form->TabControl1->tabRect(was).center());
                        Settle();
                    }
                } else if (auto *button = OwnChild<QAbstractButton>(window, f.Store);
                           button && button->isVisible() && button->isEnabled()) {
                    Reveal(button);
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                    Settle();
                    commandActed = !window->isVisible();
                } else {
                    break;
                }
                // The form may answer its store with a word of its own (a
                // curve of too few points): the command acted.
                commandAnswered = answers_->Messages.size() > at;
                if (CountAnyRefusals({answers_->Messages.begin() + static_cast<std::ptrdiff_t>(at),
                                      answers_->Messages.end()}) == 0)
                    break;
            }
        });
        if (!reached)
            return 0;
        ++cases_;
        const std::vector<QString> said(answers_->Messages.begin() + static_cast<std::ptrdiff_t>(before),
                                        answers_->Messages.end());
        const int refusals = CountAnyRefusals(said);
        const std::vector<std::uint8_t> model = f.Read();
        if (std::getenv("TESSARAN_ENTRY_TRACE"))
            std::cout << seedName.toStdString() << ": held \"" << held.toStdString() << "\" shown \""
                      << shown.toStdString() << "\" said: " << QStringList(said.begin(), said.end()).join(" / ").toStdString()
                      << "\n";
        QStringList all;
        for (const QString &m : said)
            all << m.left(80);
        const auto finding = [&](const QString &what) { Finding(f, target, step, what + " [" + seedName + "]"); };
        if (refusals > 1)
            finding("more than one refusal: " + all.join(" / "));
        if (refusals > 0) {
            const auto refusal = std::find_if(said.begin(), said.end(), IsRefusal);
            if (refusal != said.end() && *refusal != InvalidEntryMessage(name))
                finding("the refusal does not name the box " + name + ": " + *refusal);
            if (refusalsAtWayOut > 0 && refusedShows != held)
                finding("refused, yet the box shows \"" + refusedShows + "\", not its held \"" + held + "\"");
            if (model != untouched.Model && model != Unstored(f, target).Model)
                finding("refused, yet the model no longer holds what it held" + Differences(f, model, untouched.Model));
            if (!commandActed)
                finding("the command after the refusal did nothing");
            return refusals;
        }
        if (closedByWayOut) {
            // Escaped, the dialog's work is given up; closed, some forms
            // store as their OK would.
            if (model != Unstored(f, target).Model && model != Reference(f, target, shown.trimmed()).Model)
                finding("closed with \"" + shown + "\" shown, yet the model holds neither that nor what it held" +
                        Differences(f, model, Unstored(f, target).Model));
            return 0;
        }
        if (!commandActed && !commandAnswered && !f.Store.isEmpty())
            finding("the store did nothing, and nothing was said: " + all.join(" / "));
        if (!commandActed && commandAnswered) {
            // The form kept its dialog open with a word of its own (an empty
            // flow set to zero): closed then, nothing of it is stored.
            if (model != Unstored(f, target).Model)
                finding("the store was answered and the dialog closed unstored, yet the model changed" +
                        Differences(f, model, Unstored(f, target).Model));
            return 0;
        }
        if (!IsPlainNumber(shown) && !shown.trimmed().isEmpty() && shown != held)
            finding("the box shows \"" + shown + "\", no number, and nothing was said");
        const TOutcome &typed = Reference(f, target, shown.trimmed());
        if (model != typed.Model)
            finding("the box showed \"" + shown + "\" but the model holds other than typing it stores" +
                    (CountRefusals(typed.Said) ? " (typing it is refused)" : "") + Differences(f, model, typed.Model));
        return 0;
    }

    QString shownAtCommit_;
    std::optional<TAnsweringDialogs> answers_;
    QTimer messageWatch_;
    test::TTwoTanks tanks_;
    int joint_ = 0, pumped_ = 0, text_ = 0;
    std::vector<std::uint8_t> baseline_;
    TFluid fluid_;
    int casesPerTarget_ = 8;
    int seed_ = 0;
    std::size_t next_ = 0;
    int cases_ = 0;
    QStringList reached_;
    std::map<QString, TOutcome> references_;
};

// Seeded random steps over the boxes the walk reaches, with the main window
// holding a second network's tab: each step a box, a way in, a text, a way
// out and one more command. TESSARAN_ENTRY_SEEDS sets how many seeds run
// (each a few steps), TESSARAN_ENTRY_FIRST_SEED the first.
TEST_F(NumberBoxesStore, SeededStepsKeepWhatEveryBoxShowsAndItsModelOne)
{
    // The second network's tab, with the walked network in front again.
    form->NewTab1Click();
    Settle();
    QTest::mouseClick(form->TabControl1, Qt::LeftButton, {}, form->TabControl1->tabRect(0).center());
    Settle();
    ASSERT_EQ(form->TabControl1->count(), 2);
    ASSERT_EQ(NetworkBytes(), baseline_) << "the walked network is in front";
    int seeds = 32, first = 1;
    if (const char *value = std::getenv("TESSARAN_ENTRY_SEEDS"); value && std::atoi(value) > 0)
        seeds = std::atoi(value);
    if (const char *value = std::getenv("TESSARAN_ENTRY_FIRST_SEED"))
        first = std::atoi(value);
    std::vector<TForm> forms = Forms();
    // The forms a step may reach, with their targets found once.
    std::vector<TForm *> reachable;
    for (TForm &f : forms) {
        if (const char *only = std::getenv("TESSARAN_WALK_FORMS"); only && !f.Name.contains(QString::fromUtf8(only)))
            continue;
        FindTargets(f);
        // A panel's steps stay on its own item's boxes: the boxes of the
        // other panel may still be up from the last item shown.
        if (f.Store.isEmpty())
            std::erase_if(f.Targets, [&f](const TTarget &target) {
                return target.Box.startsWith("RightEditPipe") != f.Name.startsWith("pipe");
            });
        if (!f.Targets.empty())
            reachable.push_back(&f);
    }
    ASSERT_FALSE(reachable.empty());
    const QString other = QLocale().decimalPoint() == "." ? "," : ".";
    const QStringList texts{"250", " 250", "250 ", "1" + other + "5", "2" + other + "000", "2900 rpm", "1e3", "-",
                            "", "7", "0" + QLocale().decimalPoint() + "5", "-5", "+5", "1e"};
    const std::vector<TWay> ways{TWay::Typed,   TWay::Pasted,       TWay::MenuPaste,
                                 TWay::Dropped, TWay::MiddleButton, TWay::Undone};
    const std::vector<TCommit> panelOuts{TCommit::Enter,      TCommit::Tab,      TCommit::ClickElsewhere,
                                         TCommit::ButtonWithoutFocus, TCommit::MainTabBar, TCommit::PanelTab,
                                         TCommit::AltLetter,  TCommit::CtrlS,    TCommit::Escape};
    const std::vector<TCommit> dialogOuts{TCommit::Enter,     TCommit::Tab,   TCommit::ClickElsewhere,
                                          TCommit::ButtonWithoutFocus, TCommit::AltLetter, TCommit::Close,
                                          TCommit::Escape};
    constexpr int StepsPerSeed = 4;
    for (int seed = first; seed < first + seeds; ++seed) {
        std::mt19937 random(static_cast<std::uint32_t>(seed));
        const auto pick = [&random](std::size_t count) {
            return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
        };
        for (int step = 0; step < StepsPerSeed; ++step) {
            const TForm &f = *reachable[pick(reachable.size())];
            const TTarget &target = f.Targets[pick(f.Targets.size())];
            const std::vector<TCommit> &outs = f.Store.isEmpty() ? panelOuts : dialogOuts;
            TStep generated{texts[static_cast<qsizetype>(pick(static_cast<std::size_t>(texts.size())))],
                            ways[pick(ways.size())], outs[pick(outs.size())]};
            // A grid cell's editor has no menu of the form's own to close.
            if (!target.Grid.isEmpty() && generated.Commit == TCommit::Close)
                generated.Commit = TCommit::Enter;
            GeneratedStep(f, target, generated, "seed " + QString::number(seed) + " step " + QString::number(step));
        }
    }
    std::cout << "generated steps: " << cases_ << " over " << reachable.size() << " forms\n";
}

// The entries a person reported, each a step as the generated ones take:
// whether it is refused, and that nothing ends the program, the model holds
// what the box shows, and the command after a refusal acts.
TEST_F(NumberBoxesStore, ReportedEntriesAreStoredAsShownOrRefusedAndTheNextCommandActs)
{
    form->NewTab1Click();
    Settle();
    QTest::mouseClick(form->TabControl1, Qt::LeftButton, {}, form->TabControl1->tabRect(0).center());
    Settle();
    ASSERT_EQ(form->TabControl1->count(), 2);
    const QString other = QLocale().decimalPoint() == "." ? "," : ".";
    const QString digits = "0" + QLocale().decimalPoint() + "00000";
    enum TVerdict { Stored, Refused };
    struct TRow {
        const char *Form;
        QString Box; // a box's name, or a grid's column title
        QString Text;
        TWay Way;
        TCommit Commit;
        TVerdict Verdict;
    };
    const std::vector<TRow> rows{
        // A refusal inside the menu bar's shortcut, or a message over a
        // cell editor the grid deletes, ended the program.
        {"pipe panel", "RightEditPipeDiameter", "-", TWay::Typed, TCommit::AltLetter, Stored},
        {"pipe panel", "RightEditPipeDiameter", " 250", TWay::MenuPaste, TCommit::AltLetter, Stored},
        {"pipe panel", "RightEditPipeDiameter", "250 ", TWay::MenuPaste, TCommit::AltLetter, Stored},
        {"pipe panel", "RightEditPipeDiameter", "1" + other + "5", TWay::MenuPaste, TCommit::AltLetter, Refused},
        {"pump editor, curve", "Flow", digits, TWay::Typed, TCommit::Enter, Stored},
        // Pasted by the box's menu, as by Ctrl+V.
        {"pump editor, curve", "RightEditPumpSpeedMinRpm", "1500 ", TWay::MenuPaste, TCommit::ButtonWithoutFocus,
         Stored},
        {"pump editor, curve", "RightEditPumpMotorRpm", "3000 ", TWay::MenuPaste, TCommit::Tab, Stored},
        {"pump editor, curve", "RightEditImpellerDiameter", "190 ", TWay::MenuPaste, TCommit::Tab, Stored},
        {"pump editor, curve", "RightEditPumpSpeedMinRpm", "2900 rpm", TWay::MenuPaste, TCommit::Tab, Refused},
        {"pump editor, curve", "RightEditPumpSpeed", " 2500", TWay::MenuPaste, TCommit::Tab, Stored},
        {"pipe panel", "RightEditPipeLength", "1e3", TWay::MenuPaste, TCommit::Enter, Refused},
        {"pipe panel", "RightEditPipeRoughness", "1e3", TWay::MenuPaste, TCommit::Enter, Refused},
        {"tank panel", "RightEditSurfacePressure", "1e3", TWay::MenuPaste, TCommit::Enter, Refused},
        {"pipe panel", "RightEditPipeLength", "250 ", TWay::MenuPaste, TCommit::Enter, Stored},
        {"pipe panel", "RightEditPipeLength", " 250", TWay::MenuPaste, TCommit::Enter, Stored},
        // Tab bars: the main window's own, and the panel's.
        {"pipe panel", "RightEditPipeLength", "250", TWay::Typed, TCommit::MainTabBar, Stored},
        {"pipe panel", "RightEditPipeLength", "1" + other + "5", TWay::Pasted, TCommit::PanelTab, Refused},
        // A motor speed of 0 is no speed.
        {"pump editor, curve", "RightEditPumpMotorRpm", "0", TWay::Typed, TCommit::Tab, Refused},
        // A refusal spends its one command; the next acts.
        {"pipe panel", "RightEditPipeLength", "1" + other + "5", TWay::Pasted, TCommit::ButtonWithoutFocus, Refused},
        {"pump editor, curve", "RightEditPumpMotorRpm", "1" + other + "5", TWay::Pasted,
         TCommit::ButtonWithoutFocus, Refused},
        {"pipe panel", "RightEditPipeLength", "1" + other + "5", TWay::MenuPaste, TCommit::CtrlS, Refused},
        {"pump editor, curve", "RightEditPumpMotorRpm", "1" + other + "5", TWay::MenuPaste, TCommit::Close, Refused},
        {"pump editor, curve", "Flow", "1" + other + "5", TWay::Pasted, TCommit::ButtonWithoutFocus, Refused},
        // An empty box where the form gives a blank its meaning.
        {"flow control", "RightEditFlowControl", "", TWay::Typed, TCommit::Enter, Stored},
        {"demands", "RightEditDemandOutFlow", "", TWay::Typed, TCommit::Tab, Stored},
        {"free text", "EditAngle", "", TWay::Typed, TCommit::Tab, Stored},
        {"pump editor, curve", "RightEditImpellerDiameterMin", "", TWay::Typed, TCommit::Tab, Stored},
        {"pump editor, curve", "RightEditPumpSpeedMaxRpm", "", TWay::Typed, TCommit::Tab, Stored},
        {"pump editor, curve", "RightEditPreferredOpRegionFromPercent", "", TWay::Typed, TCommit::Tab, Stored},
    };
    std::vector<TForm> forms = Forms();
    std::map<QString, TForm *> byName;
    for (TForm &f : forms)
        byName[f.Name] = &f;
    for (const TRow &row : rows) {
        TForm &f = *byName.at(row.Form);
        if (f.Targets.empty())
            FindTargets(f);
        const auto target = std::find_if(f.Targets.begin(), f.Targets.end(), [&row](const TTarget &t) {
            return t.Grid.isEmpty() ? t.Box == row.Box : t.Header == row.Box;
        });
        ASSERT_NE(target, f.Targets.end()) << row.Form << " / " << row.Box.toStdString();
        const QString label = QString(row.Form) + " / " + row.Box + " \"" + row.Text + "\"";
        const int refusals = GeneratedStep(f, *target, {row.Text, row.Way, row.Commit}, "reported");
        EXPECT_EQ(refusals, row.Verdict == Refused ? 1 : 0) << label.toStdString();
    }
}

TEST_F(NumberBoxesStore, WhatABoxShowsIsWhatItsFormStoresOrTheEntryIsRefusedWhole)
{
    EXPECT_EQ(NetworkBytes(), baseline_) << "the network reads back as it was saved";
    std::vector<TForm> forms = Forms();
    for (TForm &f : forms) {
        QElapsedTimer clock;
        clock.start();
        const int before = cases_;
        WalkForm(f);
        std::cout << f.Name.toStdString() << ": " << f.Targets.size() << " boxes and cells, " << cases_ - before
                  << " cases, " << clock.elapsed() / 1000.0 << " s\n";
    }
    std::cout << "number boxes and cells reached: " << reached_.size() << ", cases: " << cases_ << "\n"
              << reached_.join("\n").toStdString() << "\n";
    EXPECT_GE(reached_.size(), 58);
}

} // namespace
} // namespace tessaran
