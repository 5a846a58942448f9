// Every number box the program makes, found by its type in the main window
// and in every dialog the program opens or creates, in each state its tabs,
// option buttons, check boxes, lists and panel openers lead to (only the
// read-outs no state opens are named): a box stores the number
// it shows, or refuses the entry whole when it is committed, with a warning
// naming the box and the number it held shown again. Each box takes "-5",
// "1e3", "1,5", "2,000" (and the same with the locale's own separator) and
// an empty entry; each entry the box refuses is then corrected over a
// selection, one Backspace at a time and one Delete at a time, and each
// entry is committed by Enter and by leaving the box.

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include "app/Item_Dialogs.h"
#include "app/NetworkForm.h"
#include "dialogs/Fitting_Manager_Form.h"
#include "dialogs/Pipe_Diameter_Data_Form.h"
#include "model/Fitting_Set_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "pumps/Pump_Database_Class.h"
#include "Main_Window_Fixture.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"
#include "support/Test_Paths.h"
#include "support/qt/Queued_Dialogs.h"

namespace tessaran {
namespace {

// Answers every message as its default and keeps what it said: the forms'
// own messages for what a case types are theirs to give.
class TRecordingDialogs : public test::TQueuedDialogs {
public:
    std::vector<QString> &Messages = Shown;

protected:
    TDialogButton Answer(const TMessageBoxRequest &request) override
    {
        return DefaultButton(request);
    }
};

// Enter in a box is the box's commit; a dialog's default button is not the
// subject here, and would close the dialog being walked.
class TNoDefaultButton : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }
};

enum class TCorrection { None, OverSelection, BackspaceEach, DeleteEach };

const char *CorrectionName(TCorrection c)
{
    switch (c) {
    case TCorrection::None:
        return "no correction";
    case TCorrection::OverSelection:
        return "corrected over a selection";
    case TCorrection::BackspaceEach:
        return "corrected by Backspace";
    case TCorrection::DeleteEach:
        return "corrected by Delete";
    }
    return "";
}

class NumberBoxes : public test::MainWindowTest {
protected:
    // The number a text shows, as a person reads it in this locale; a lone
    // minus is a negative number on its way, read as 0.
    static bool ShownNumber(const QString &text, double &value)
    {
        if (text.trimmed() == "-") {
            value = 0;
            return true;
        }
        bool valid = false;
        value = ReadRealFromEntry(text.trimmed().toStdString(), valid, true, true, userDecimalSeparator());
        return valid;
    }

    // Walks the boxes of a window as it opens and, for a dialog, in each
    // state its tab pages, option buttons, check boxes and entry panels
    // lead to.
    void WalkWindow(QWidget *window, const QString &where, bool states = true)
    {
        if (!window || walked_.count(window))
            return;
        walked_.insert(window);
        TNoDefaultButton noDefault;
        window->installEventFilter(&noDefault);
        WalkBoxes(window, where);
        if (states) {
            // Each page of each tab bar, clicked as a person would, and on
            // each the option buttons and check boxes that enable others.
            std::vector<std::pair<QTabBar *, int>> pages{{nullptr, -1}};
            for (QTabBar *tabs : window->findChildren<QTabBar *>())
                for (int page = 0; page < tabs->count(); ++page)
                    pages.emplace_back(tabs, page);
            for (auto [tabs, page] : pages) {
                QString state = where;
                if (tabs) {
                    if (!window->isVisible() || !tabs->isVisibleTo(window) || !tabs->isTabEnabled(page))
                        continue;
                    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
                    QApplication::processEvents();
                    if (tabs->currentIndex() != page)
                        continue;
                    state += " [" + tabs->tabText(page) + "]";
                    WalkBoxes(window, state);
                }
                WalkPanels(window, state);
                WalkToggles(window, state);
                WalkChoices(window, state, {});
            }
        }
        window->removeEventFilter(&noDefault);
    }

    // The option buttons not chosen and the check boxes in view, each
    // clicked in turn; a check box is put back after its state is walked.
    void WalkToggles(QWidget *window, const QString &where)
    {
        for (QAbstractButton *toggle : window->findChildren<QAbstractButton *>()) {
            const bool option = qobject_cast<QRadioButton *>(toggle) != nullptr;
            if (!option && !qobject_cast<QCheckBox *>(toggle))
                continue;
            if (!window->isVisible() || !toggle->isVisibleTo(window) || !toggle->isEnabled() ||
                (option && toggle->isChecked()))
                continue;
            toggle->click();
            QApplication::processEvents();
            WalkBoxes(window, where + " [" + toggle->text() + "]");
            WalkPanels(window, where + " [" + toggle->text() + "]");
            if (!option && window->isVisible() && toggle->isVisibleTo(window) && toggle->isEnabled()) {
                toggle->click();
                QApplication::processEvents();
            }
        }
    }

    // Each item of each list in view, chosen as a person would; where a
    // choice brings other lists into view, their items too. The list is put
    // back after its items are walked.
    void WalkChoices(QWidget *window, const QString &where, const std::set<QComboBox *> &known, int depth = 0)
    {
        const auto inView = [window](QComboBox *list) {
            return window->isVisible() && list->window() == window && list->isVisibleTo(window) && list->isEnabled();
        };
        std::vector<QComboBox *> lists;
        for (QComboBox *list : window->findChildren<QComboBox *>())
            if (inView(list) && !known.count(list))
                lists.push_back(list);
        for (QComboBox *list : lists) {
            const int was = list->currentIndex();
            for (int item = 0; item < list->count(); ++item) {
                if (item == was || !inView(list))
                    continue;
                std::set<QComboBox *> before;
                for (QComboBox *other : window->findChildren<QComboBox *>())
                    if (inView(other))
                        before.insert(other);
                list->setCurrentIndex(item);
                emit list->activated(item);
                QApplication::processEvents();
                const QString state = where + " [" + list->objectName() + ": " + list->itemText(item) + "]";
                WalkBoxes(window, state);
                if (depth < 2)
                    WalkChoices(window, state, before, depth + 1);
            }
            if (inView(list) && list->currentIndex() != was && was >= 0) {
                list->setCurrentIndex(was);
                emit list->activated(was);
                QApplication::processEvents();
            }
        }
    }

    // The panels where a new entry is typed, and the calculators and graph
    // options that open over a form, in the state the form is in.
    void WalkPanels(QWidget *window, const QString &where)
    {
        for (const char *opener :
             {"CreateNewEntryBitBtn", "AddNewSizeButton", "AddNewMaterialButton", "CreateNewFittingBitBtn",
              "BitBtnGraphOptions", "BitBtnCalcCv", "BitBtnCalcKv", "BitBtnCalcSprinklerKimperial",
              "BitBtnCalcSprinklerKmetric"}) {
            // The window's own button: a helper dialog it holds may name one alike.
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>(QString::fromLatin1(opener))) {
                if (!window->isVisible() || button->window() != window || !button->isVisibleTo(window) ||
                    !button->isEnabled())
                    continue;
                button->click();
                QApplication::processEvents();
                WalkBoxes(window, where + " [" + button->objectName() + "]");
            }
        }
    }

    void WalkBoxes(QWidget *window, const QString &where)
    {
        const QString own = QLocale().decimalPoint();
        const QString other = own == "." ? "," : ".";
        const QString entries[] = {"-5", "1e3", "1" + other + "5", "2" + other + "000", "1" + own + "5",
                                   "2" + own + "000", ""};
        for (TRightEdit *box : window->findChildren<TRightEdit *>()) {
            // Boxes hidden, disabled or read-only in every state walked take
            // no keys; they are listed as skipped, not typed into.
            if (walkedBoxSet_.count(box) || !box->isVisibleTo(window) || !box->isEnabled() || box->isReadOnly())
                continue;
            const QString name = where + " / " + box->objectName();
            bool typedInto = false;
            for (const QString &typed : entries)
                for (TCorrection correction :
                     {TCorrection::None, TCorrection::OverSelection, TCorrection::BackspaceEach, TCorrection::DeleteEach})
                    for (bool leave : {false, true})
                        typedInto |= TypeCase(window, box, name, typed, correction, leave);
            if (typedInto) {
                walkedBoxSet_.insert(box);
                walkedNames_ << name;
            }
            if (!window->isVisible())
                break;
        }
    }

    // The boxes of the walked windows that no copy of their form showed
    // enabled, by form and box name.
    void ListSkipped()
    {
        std::set<QString> reached;
        for (TRightEdit *box : walkedBoxSet_)
            reached.insert(box->window()->objectName() + " / " + box->objectName());
        std::set<QString> skipped;
        for (QWidget *window : walked_)
            for (TRightEdit *box : window->findChildren<TRightEdit *>()) {
                const QString name = window->objectName() + " / " + box->objectName();
                if (box->window() == window && !reached.count(name))
                    skipped.insert(name);
            }
        for (const QString &name : skipped)
            skippedNames_ << name;
    }

    // One entry into one box; false when the box could not take it (the
    // form closed or disabled it in an earlier case).
    bool TypeCase(QWidget *window, TRightEdit *box, const QString &name, const QString &typed,
                  TCorrection correction, bool leave)
    {
        if (!box->isVisible() || !box->isEnabled())
            return false;
        SCOPED_TRACE(::testing::Message() << name.toStdString() << " \"" << typed.toStdString() << "\" "
                                          << CorrectionName(correction) << (leave ? ", left" : ", Enter"));
        window->activateWindow();
        box->setFocus();
        QApplication::processEvents();
        if (!box->hasFocus())
            return false;
        const QString before = box->text();
        QString told = before;
        const QMetaObject::Connection listening =
            QObject::connect(box, &QLineEdit::textChanged, box, [&told](const QString &text) { told = text; });
        box->selectAll();
        QTest::keyClicks(box, typed);
        // The key filter refuses keys one by one; the commit judges what the
        // box then shows. Only a text that is no plain number (a lone sign,
        // the other separator, exponent notation) is refused, and only such
        // a one is corrected. An emptied box is refused, or stands where its
        // form gives a blank a meaning. A box without a key filter has no
        // rule to judge by.
        const QString separator = QRegularExpression::escape(QLocale().decimalPoint());
        const QRegularExpression plain("^-?([0-9]+(" + separator + "[0-9]*)?|" + separator + "[0-9]+)$");
        const bool emptied = box->text().trimmed().isEmpty() && !before.trimmed().isEmpty();
        const bool refusable = box->OnKeyPress && !emptied && !box->text().trimmed().isEmpty() &&
                               !plain.match(box->text().trimmed()).hasMatch();
        if (correction != TCorrection::None && !refusable) {
            QObject::disconnect(listening);
            box->setText(before);
            return true;
        }
        if (correction == TCorrection::OverSelection) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
        } else if (correction != TCorrection::None) {
            const bool backspace = correction == TCorrection::BackspaceEach;
            backspace ? box->end(false) : box->home(false);
            for (int left = 20; !box->text().isEmpty() && left > 0; --left)
                QTest::keyClick(box, backspace ? Qt::Key_Backspace : Qt::Key_Delete);
        }
        if (correction != TCorrection::None) {
            QTest::keyClicks(box, "7");
            EXPECT_EQ(box->text(), QStringLiteral("7")) << "the correction is a number typed as shown: " << name.toStdString();
        }
        const std::size_t messagesBefore = recorder_->Messages.size();
        if (leave)
            box->clearFocus();
        else
            QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        QObject::disconnect(listening);
        const std::vector<QString> said(recorder_->Messages.begin() + static_cast<std::ptrdiff_t>(messagesBefore),
                                        recorder_->Messages.end());
        const QString refusal = InvalidEntryMessage(QString());
        const bool refused =
            std::any_of(said.begin(), said.end(), [&](const QString &m) { return m.startsWith(refusal + ": "); });
        ++cases_;
        if (!box->isVisible())
            return true;
        // A committed entry is one the box reads as it shows it.
        EXPECT_EQ(HeldText(box), box->text()) << "after the commit the box holds other than it shows: \""
                                              << box->text().toStdString() << "\"";
        if (refusable && correction == TCorrection::None) {
            EXPECT_TRUE(refused) << "the entry was not refused with \"" << refusal.toStdString() << ": <box>\"";
            EXPECT_EQ(box->text(), before) << "the held number is shown again";
        } else if (emptied && correction == TCorrection::None) {
            if (refused) {
                EXPECT_EQ(box->text(), before) << "the held number is shown again";
            }
        } else {
            EXPECT_FALSE(refused) << "an entry typed as shown was refused";
        }
        // The forms have been told of the text the box shows, and the box
        // reads it as the number it shows.
        if (box->isModified()) {
            EXPECT_EQ(told, box->text()) << "the box shows a typed text the forms were not told of";
        }
        double shown = 0;
        const bool readable = ShownNumber(box->text(), shown);
        bool valid = false;
        const double read = ReadRealFromEdit(box, valid, true, true);
        EXPECT_EQ(valid, readable) << "\"" << box->text().toStdString() << "\"";
        if (valid && readable) {
            EXPECT_NEAR(read, shown, 1e-9 * std::max(1.0, std::abs(shown))) << box->text().toStdString();
        }
        QToolTip::hideText();
        // The next case begins from what the box held, typed back as a
        // person would, so that the form holds it too.
        if (box->isVisible() && box->isEnabled() && box->text() != before) {
            box->setFocus();
            box->selectAll();
            if (before.isEmpty())
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::keyClicks(box, before);
            QTest::keyClick(box, Qt::Key_Return);
            QToolTip::hideText();
        }
        return true;
    }

    // Walks the dialog that the opener shows modally, then closes it.
    void WalkWhileOpen(const QString &where, const std::function<void()> &open)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = true;
            for (int pass = 0; pass < 4; ++pass)
                QApplication::processEvents();
            WalkWindow(dialog, where);
            dialog->done(QDialog::Rejected);
        });
        open();
        EXPECT_TRUE(shown) << where.toStdString() << " was not shown";
    }

    // Installed once the start-up has said what it says to the fixture's script.
    std::optional<TRecordingDialogs> recorder_;
    std::set<QWidget *> walked_;
    std::set<TRightEdit *> walkedBoxSet_;
    int cases_ = 0;
    QStringList walkedNames_, skippedNames_;
};

TEST_F(NumberBoxes, EveryBoxStoresWhatItShowsOrRefusesTheEntryWhole)
{
    recorder_.emplace();
    TNetwork &n = *form->CurrentNetwork;
    const test::TTwoTanks tanks = test::AddTwoTanksAndAPipe(n);
    const int joint = test::AddNodeAt(n, 4800, 4000, Joint);
    const int pumped = test::AddPipeBetween(n, tanks.Low, joint);
    n.BackgroundImagesCount = 1;
    TBackgroundImage &image = n.BackgroundImages[1];
    image.ImageStretchWidth = 200;
    image.ImageStretchHeight = 100;
    const int text = n.AddFreeText("Note", 4100, 4100, clWhite, 10, TFontStyles{});

    // The main window's item panels, for a pipe and for each kind of node.
    for (auto [id, pipe] : {std::pair{tanks.Pipe, true}, std::pair{tanks.High, false}, std::pair{joint, false}}) {
        if (pipe) {
            form->NetworkStates.CurrentPipeIdSelected = id;
            form->UpdatePanelsPipe(id, true);
        } else {
            form->NetworkStates.CurrentNodeIdSelected = id;
            form->UpdatePanelsNode(id, true);
        }
        QApplication::processEvents();
        walked_.erase(form.get());
        WalkWindow(form.get(), pipe ? "main window, pipe" : "main window, node", false);
    }

    // Every item dialog, opened as the program opens it.
    TItemDialogs &items = *form->ItemDialogs;
    TPipe &pipe = n.GetPipe(tanks.Pipe);
    WalkWhileOpen("Demands", [&] {
        items.DemandsOpenForm(n.GetNode(joint), joint, n.ConfigOptions, n.FluidZones[1].Fluid, false, false);
    });
    WalkWhileOpen("Flow control", [&] { items.FlowControlOpenForm(n, tanks.Pipe, n.ConfigOptions, false); });
    WalkWhileOpen("Component", [&] {
        items.ComponentPressureOpenForm(pipe.ComponentPressure, pipe, tanks.Pipe, n, false);
    });
    WalkWhileOpen("Free text", [&] { items.FreeTextsOpenForm(n.GetFreeText(text), text, n); });
    WalkWhileOpen("Background picture", [&] { items.ImageEditOpenForm(1, n, form->NetworkStates); });
    // The fittings manager needs its tables, which the bare program folder
    // lacks: it is opened on the shipped ones.
    TFittingManagerForm fittingsForm(form.get());
    fittingsForm.ProgramFolder = tessaran::test::SourceDir() + "/data/";
    WalkWhileOpen("Fittings",
                  [&] { fittingsForm.OpenFittingManager(pipe.FittingSet, tanks.Pipe, "P1", 50, false, EntryFitting); });
    TFluid fluid = n.FluidZones[1].Fluid;
    WalkWhileOpen("Fluids", [&] { items.OpenFluidDataManager(fluid, true, false); });
    WalkWhileOpen("Pipe sizes", [&] {
        items.OpenPipeDiameterManager(*form->PipeNominalSizeSet, pipe, tanks.Pipe, true, false);
    });
    // The pipe-size tables likewise, on a copy of the shipped ones (the
    // form may write its tables), opened on a pipe of a listed material.
    QTemporaryDir tablesRoot;
    const QString tables = tablesRoot.filePath("PipeTables");
    QDir().mkpath(tables);
    for (const QString &file : QDir(QString::fromStdString(tessaran::test::SourceDir() + "/data/PipeTables")).entryList(QDir::Files))
        QFile::copy(QString::fromStdString(tessaran::test::SourceDir() + "/data/PipeTables/") + file, tables + "/" + file);
    TPipeNominalSizeSet shippedSizes(500, 5000);
    shippedSizes.LoadFromPipeDiameterSetData(tables.toStdString(), nullptr, nullptr);
    TPipeDiameterDataForm sizesForm(tables.toStdString(), nullptr, form.get(), tables.toStdString());
    TPipe listedPipe;
    listedPipe.Name = "P1";
    listedPipe.Material = "Steel ANSI";
    listedPipe.ScheduleClass = "Sch 40";
    listedPipe.InnerDiameter_m = 0.1023;
    listedPipe.InnerRoughness_m = 0.000045;
    for (bool chooseMaterial : {false, true})
        WalkWhileOpen(chooseMaterial ? "Pipe size tables, materials" : "Pipe size tables", [&] {
            walked_.erase(&sizesForm);
            sizesForm.OpenPipeDiameterManager(shippedSizes, listedPipe, tanks.Pipe, true, chooseMaterial);
        });
    TPump pump;
    bool deletePump = false;
    WalkWhileOpen("Pump", [&] { items.PumpDataOpenForm(*form->PumpDatabase, pump, pumped, n, deletePump, false); });
    WalkWhileOpen("Options", [&] {
        form->OpenConfigForm(ConfigDefaults, n.ConfigOptions, n, false, false);
    });
    // The compressible engine's boxes are offered only for a network of gas.
    n.FluidZones[1].Fluid.FluidIsGas = true;
    WalkWhileOpen("Options, gas", [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == "ConfigForm")
                walked_.erase(window);
        form->OpenConfigForm(ConfigDefaults, n.ConfigOptions, n, false, false);
    });
    n.FluidZones[1].Fluid.FluidIsGas = false;

    // Every other window the program has made (the helpers of the dialogs
    // above, the report and printing forms), shown as it opens.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (walked_.count(window) || !qobject_cast<QDialog *>(window) || window->findChildren<TRightEdit *>().isEmpty())
            continue;
        window->show();
        for (int pass = 0; pass < 4; ++pass)
            QApplication::processEvents();
        WalkWindow(window, window->objectName());
        window->hide();
    }
    ListSkipped();
    std::cout << "number boxes walked: " << walkedBoxSet_.size() << ", never shown enabled: " << skippedNames_.size()
              << ", cases: " << cases_ << "\nwalked: " << walkedNames_.join(", ").toStdString()
              << "\nskipped: " << skippedNames_.join(", ").toStdString() << "\n";
    EXPECT_GT(walkedBoxSet_.size(), 90u);
    // The boxes no state takes keys in: read-outs of values entered elsewhere.
    const QStringList readOuts = {
        "ComponentPressureForm / RightEditDensity", // the pipe's fluid, for the calculator
        "FlowControlForm / RightEditElevation",     // the pipe's end node
        "FormSpecificGravity / EditDensity",        // worked from the gravity entered
        "NetworkForm / RightEditDemandInFlow",      // demands are edited in their dialog
        "NetworkForm / RightEditDemandOutFlow",
        "PumpDataForm / RightEditElevation",        // the pump's place on its pipe
    };
    EXPECT_EQ(skippedNames_, readOuts) << "a number box no walked state takes keys in";
    recorder_.reset();
}

} // namespace
} // namespace tessaran
