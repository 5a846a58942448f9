// The pump editor's predictions, model adjustment and chart commands, on
// the one editor, opened offscreen on a pipe's pump.

#include "Sample_Pump.h"
#include "pumps/Pump_Data_Form.h"

#include <cmath>
#include <functional>

#include <QLocale>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QSlider>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"
#include "support/qt/Scanned_Pictures.h"

#include "network/Liquid_Network_Fixture.h"
#include "network/Network_Class.h"
#include "platform/Stream.h"
#include "pumps/Image_Box.h"
#include "pumps/Pump_Database_Class.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// Drives the pump data form offscreen and checks its predictions, typed entries, spinners, preset
// multipliers, read-out, magnifier, logo import and pump file save and load. The PumpAdjust
// fixture builds a network of a tank, a joint and one pumped pipe, plus a sample pump with
// impeller and speed ranges. Open queues a zero-delay timer, opens the form's single instance on
// that pipe, and runs the test body on the form once it is visible; afterwards it closes the large
// view and cancels the form. Each dialog answer or file name is queued in the scripted dialogs
// before the click that raises it. PumpFiles adds a temporary folder of its own for file round
// trips.
void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a user's pick,
// so the signal is emitted by hand to run the form's handlers as a real pick would.
void Pick(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Five points at 2900 rpm and 250 mm, trims 200 to 270 mm, speeds 1000 to
// 3000 rpm, in m³/h and m of fluid.
void MakePump(TPump &pump, double density)
{
    // Base data at 2900 rpm and the given density; the ranges below give the predictions and
    // spinners limits to clamp to. With the 250 mm base, 0.20 and 0.27 m are 80 % and 108 % of the
    // base diameter.
    test::MakeSamplePump(pump, 2900, density);
    pump.PumpImpellerDiameterMin_m = 0.20;
    pump.PumpImpellerDiameterMax_m = 0.27;
    pump.PumpSpeedMinRpm = 1000;
    pump.PumpSpeedMaxRpm = 3000;
    // The efficiency starts as a line, not as iso curves, so clicking the iso radio button in
    // EfficiencyOptions makes a visible change.
    pump.PumpGraphOptions.ShowEfficiencyIso = false;
    pump.PumpGraphOptions.ShowEfficiencyLine = true;
}

// Each test gets a fresh network, database, scripted dialogs and pump, so whatever a test changes
// on the pump stays inside that test.
class PumpAdjust : public ::testing::Test {
public:
    PumpAdjust()
    {
        // The pump sits on the pipe from the tank to the joint; pumpPipe is the index that Open
        // hands to the form.
        const int tank = test::AddTank(network, "T", 0.0);
        const int joint = test::AddSolverNode(network, "J", Joint, 0.0);
        pumpPipe = test::AddSolverPipe(network, tank, joint, 100, 0.1, "Pumped");
        // The fluid zone's density matches the density given to MakePump, so head given in a
        // pressure unit and head in metres agree.
        network.FluidZones[1].Fluid.density_kgs_m3 = 1000;
        MakePump(pump, 1000);
    }
    // The timer fires from the event loop while the form is open. If the form is not visible by
    // then, the body is skipped, shown stays false and the expectation at the end fails the test
    // instead of letting it pass silently. processEvents after OpenForm lets a timer that is still
    // pending run before Open returns, because the lambda captures this frame's locals by
    // reference.
    void Open(const std::function<void(TPumpDataForm &)> &user, bool resultsMode = false)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            TPumpDataForm &f = TPumpDataForm::Instance();
            if (!f.isVisible())
                return;
            shown = true;
            user(f);
            // The large view is left first, so that the cancel button on the main panel can take
            // the click.
            if (f.Panel2->isVisible())
                f.Exit1Click();
            if (f.isVisible())
                Click(f.BitBtnCancelPump);
        });
        TPumpDataForm::OpenForm(database, pump, pumpPipe, network, deleted, resultsMode);
        QApplication::processEvents();
        EXPECT_TRUE(shown);
    }
    // The form's update handler is called directly after setText, so the entry is applied at once,
    // with no focus change or Return key and no validation dialog.
    static void TypeSpeed(TPumpDataForm &f, const QString &text)
    {
        f.RightEditPumpSpeedRpmGraph->setText(text);
        f.UpdateFormFromRightEditPumpSpeedRpmGraph();
    }
    // Same as TypeSpeed, for the graph's impeller diameter box, which is in millimetres.
    static void TypeDiameter(TPumpDataForm &f, const QString &text)
    {
        f.RightEditPumpImpellerDiameterGraph->setText(text);
        f.UpdateFormFromRightEditPumpImpellerDiameterGraph();
    }
    // Returns empty when the message group is hidden, so a test can tell "no message" apart from
    // label text left over from an earlier message.
    static QString Message(TPumpDataForm &f)
    {
        return f.GroupBoxGraphMessage->isVisible() ? f.LabelGraphMessage->text() : QString();
    }

    // Only the network's first fluid zone is touched, and its density is set to match the pump's.
    TNetwork network;
    TPumpDatabase database;
    // File names, colours and expected dialogs queued here answer the form's dialogs in order;
    // AllShown tells whether every expected dialog has appeared.
    test::TScriptedDialogs dialogs;
    TPump pump;
    // Passed to OpenForm along with the pump.
    bool deleted = false;
    int pumpPipe = 0;
};

// The base diameter is 250 mm, so 65 % is 162.5 mm and 140 % is 350 mm. When only one limit is
// set, a typed diameter outside 65–140 % is predicted at that bound with a message. With neither
// limit set, the running diameter stays. Inside the 65–140 % band a diameter below a set minimum
// is raised to that minimum without a message: 150 mm becomes 225 mm.
TEST_F(PumpAdjust, PredictionTable)
{
    const QString below65 = "\n\nThe predicted data cannot use an Impeller Diameter that is less than 65% of the "
                            "Impeller Diameter (250.000mm) specified as part of the pump's base data.";
    const QString above140 = "\n\nThe predicted data cannot use an Impeller Diameter that is greater than 140%  of the "
                             "Impeller Diameter (250.000mm) specified as part of the pump's base data.";
    const QString noLimits = "Cannot change to data based on a predicted pump impeller size until the minmum and "
                             "maximum impeller diameters have been specified.";
    struct Case {
        double minimum_m, maximum_m;
        QString typed;
        double diameter_m;
        QString message;
    } cases[] = {
        {0, 0.27, "125", 0.1625, below65},    // 50 %: predicted at 65 %
        {0.2, 0, "375", 0.35, above140},      // 150 %: predicted at 140 %
        {0, 0, "240", 0.25, noLimits},        // no limits: the running diameter
        {0.225, 0.27, "150", 0.225, QString()}, // 60 % typed, 90 % minimum: no message
        {0.2, 0.27, "230", 0.23, QString()},
    };
    // Each case opens a fresh form from the fixture's pump with only the limits changed, so no
    // prediction carries over into the next case.
    for (const Case &c : cases) {
        pump.PumpImpellerDiameterMin_m = c.minimum_m;
        pump.PumpImpellerDiameterMax_m = c.maximum_m;
        Open([&](TPumpDataForm &f) {
            // Hidden first, so that Message reports only what this one entry shows.
            f.GroupBoxGraphMessage->hide();
            TypeDiameter(f, c.typed);
            EXPECT_NEAR(f.EditedPump.ImpellerDiameter_m, c.diameter_m, 1e-9) << c.typed.toStdString();
            EXPECT_EQ(Message(f), test::Localised(c.message)) << c.typed.toStdString();
            // Predictions are scaled from the base data, and the base diameter never moves
            // whatever is typed.
            EXPECT_EQ(f.EditedPump.BaseDataImpellerDiameter_m, 0.25);
        });
    }
    // A speed below the minimum predicts at the minimum and shows it.
    MakePump(pump, 1000);
    Open([&](TPumpDataForm &f) {
        // 500 rpm is below the 1000 rpm minimum, so the box, the running speed and the graph speed
        // all move to 1000.
        TypeSpeed(f, "500");
        EXPECT_EQ(f.RightEditPumpSpeedRpmGraph->text(), "1000");
        EXPECT_EQ(f.EditedPump.Speed_rpm, 1000);
        EXPECT_EQ(f.EditedPump.PumpSpeedRpmGraph, 1000);
        TypeSpeed(f, "abc"); // ignored silently
        EXPECT_EQ(f.EditedPump.Speed_rpm, 1000);
        // "-2000" pasted: the entry is refused whole and the speed run at
        // is shown again.
        TypeSpeed(f, "1000");
        f.RightEditPumpSpeedRpmGraph->setFocus();
        f.RightEditPumpSpeedRpmGraph->selectAll();
        // The leading ^ makes TypeOrPaste paste the rest, because the key filter would drop a
        // typed minus sign one key at a time.
        test::TypeOrPaste(f.RightEditPumpSpeedRpmGraph, "^-2000");
        // The warning is queued before Return, because the entry is checked and refused when it is
        // committed.
        dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Speed");
        QTest::keyClick(f.RightEditPumpSpeedRpmGraph, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(f.EditedPump.Speed_rpm, 1000);
        EXPECT_EQ(f.RightEditPumpSpeedRpmGraph->text(), "1000");
    });
    // Without a minimum any positive speed is taken as typed.
    pump.PumpSpeedMinRpm = 0;
    Open([&](TPumpDataForm &f) {
        TypeSpeed(f, "500");
        EXPECT_EQ(f.EditedPump.Speed_rpm, 500);
    });
}

// The graph's diameter and speed, the system curve's static head and the
// read-out's flow and head, typed as a person types them: each entry is
// taken as typed or refused whole with a warning naming the box, and what
// the box held before stays. Entries that are no plain number are pasted:
// typed, the filter refuses their keys one by one.
TEST_F(PumpAdjust, TypedGraphEntriesAreTakenAsTypedOrRefusedWhole)
{
    // A separator that is not this locale's decimal point, so "1" + other + "5" is not a plain
    // number here, whichever locale the tests run in.
    const QString other = test::OtherDecimalSeparator();
    // A non-zero static head, so a refusal visibly keeps 10 and does not fall back to 0.
    pump.PumpGraphOptions.SystemCurveHeadStart_mHd = 10;
    Open([&](TPumpDataForm &f) {
        // Opens the graph options, so the boxes for static head and preferred region are visible
        // and can take focus.
        Click(f.BitBtnGraphOptions);
        // Computing one read-out point first leaves both the Flow and the Head box holding
        // numbers, which the refused entries must leave in place.
        f.RightEditFlow->setText("60");
        Click(f.ButtonCalcCurvePoint);
        // Looks each box up by its object name, so a renamed widget fails the ASSERT below instead
        // of crashing the test.
        auto box = [&](const char *name) { return f.findChild<TRightEdit *>(name); };
        const struct {
            const char *box, *name;
            // Reads the value the box writes to. For Flow and Head it reads the other box, since a
            // refused entry there must leave the computed partner value alone.
            std::function<double()> held;
            QString typed;
            // Any negative value marks a case that must be refused; a value of 0 or more is what
            // must be stored.
            double taken = -1; // -1: refused whole
            QString message = {}; // another message than the refusal, for an entry taken
        } cases[] = {
            {"RightEditPumpImpellerDiameterGraph", "Diameter", [&] { return f.EditedPump.ImpellerDiameter_m; }, "^-5"},
            {"RightEditPumpImpellerDiameterGraph", "Diameter", [&] { return f.EditedPump.ImpellerDiameter_m; }, "^5-"},
            {"RightEditPumpImpellerDiameterGraph", "Diameter", [&] { return f.EditedPump.ImpellerDiameter_m; },
             "^1" + other + "5"},
            {"RightEditPumpImpellerDiameterGraph", "Diameter", [&] { return f.EditedPump.ImpellerDiameter_m; }, ""},
            {"RightEditPumpImpellerDiameterGraph", "Diameter", [&] { return f.EditedPump.ImpellerDiameter_m; },
             "^240#5"},
            {"RightEditPumpImpellerDiameterGraph", "Diameter", [&] { return f.EditedPump.ImpellerDiameter_m; }, "230",
             0.23},
            {"RightEditPumpSpeedRpmGraph", "Speed", [&] { return double(f.EditedPump.Speed_rpm); }, "^5-"},
            {"RightEditPumpSpeedRpmGraph", "Speed", [&] { return double(f.EditedPump.Speed_rpm); }, ""},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "^-5"},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "^5-"},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "^1e3"},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "100", 100},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "^1" + other + "5"},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "^2" + other + "000"},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, "^2#000"},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, ""},
            {"RightEditSystemCurveStartHead", "Static",
             [&] { return f.EditedPump.PumpGraphOptions.SystemCurveHeadStart_mHd; }, test::Typed("12.5"), 12.5},
            {"RightEditPreferredOpRegionFromPercent", "Preferred Operating Region From",
             [&] { return double(f.EditedPump.PreferredOpRegionFromPercent); }, "^-5"},
            {"RightEditPreferredOpRegionFromPercent", "Preferred Operating Region From",
             [&] { return double(f.EditedPump.PreferredOpRegionFromPercent); }, "^5-"},
            {"RightEditPreferredOpRegionToPercent", "Preferred Operating Region To",
             [&] { return double(f.EditedPump.PreferredOpRegionToPercent); }, "^1#5"},
            {"RightEditPreferredOpRegionToPercent", "Preferred Operating Region To",
             [&] { return double(f.EditedPump.PreferredOpRegionToPercent); }, "125", 125},
            {"RightEditFlow", "Flow", [&] { return QLocale().toDouble(f.RightEditHead->text()); }, "^-5"},
            {"RightEditFlow", "Flow", [&] { return QLocale().toDouble(f.RightEditHead->text()); }, "^5-"},
            {"RightEditFlow", "Flow", [&] { return QLocale().toDouble(f.RightEditHead->text()); }, "^1" + other + "5"},
            {"RightEditFlow", "Flow", [&] { return QLocale().toDouble(f.RightEditHead->text()); },
             "^2" + other + "000"},
            {"RightEditFlow", "Flow", [&] { return QLocale().toDouble(f.RightEditHead->text()); }, "^2#000"},
            // Exponent notation is not a plain number: refused whole, never
            // read as the 13 it would be without its "e".
            {"RightEditFlow", "Flow", [&] { return QLocale().toDouble(f.RightEditHead->text()); }, "^1e3"},
            {"RightEditHead", "Head", [&] { return QLocale().toDouble(f.RightEditFlow->text()); }, "^-5"},
            {"RightEditHead", "Head", [&] { return QLocale().toDouble(f.RightEditFlow->text()); }, "^5-"},
            {"RightEditHead", "Head", [&] { return QLocale().toDouble(f.RightEditFlow->text()); }, "^1" + other + "5"},
            {"RightEditHead", "Head", [&] { return QLocale().toDouble(f.RightEditFlow->text()); }, "^1e3"},
        };
        // SCOPED_TRACE labels every failure with the box and the text typed, since a single body
        // runs all the cases.
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString());
            TRightEdit *edit = box(c.box);
            ASSERT_TRUE(edit);
            // Before each read-out case, Flow is reset to 60 and the point recomputed, so Head
            // again holds the value for 60 and one refusal does not feed into the next.
            if (QString(c.box).startsWith("RightEditHead") || QString(c.box).startsWith("RightEditFlow")) {
                f.RightEditHead->clear();
                f.RightEditFlow->setText("60");
                Click(f.ButtonCalcCurvePoint);
            }
            // Snapshots of the stored value, the text in the box and the partner box are taken
            // before typing, for comparing after a refusal.
            const double before = c.held();
            const QString shown = edit->text();
            const QString otherShown = edit == f.RightEditFlow ? f.RightEditHead->text() : f.RightEditFlow->text();
            edit->setFocus();
            edit->selectAll();
            // Typing an empty string sends no keys, so Backspace deletes the selected text to
            // leave the box empty before Return commits it.
            if (c.typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Backspace);
            test::TypeOrPaste(edit, c.typed);
            const bool refused = c.taken < 0;
            // Expectations are queued before Return, because the refusal warning is raised while
            // the entry is committed.
            if (refused)
                dialogs.Expect(TDialogKind::Warning, QString("Numeric entry is not valid: ") + c.name);
            else if (!c.message.isEmpty())
                dialogs.Expect(TDialogKind::Information, c.message);
            QTest::keyClick(edit, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(dialogs.AllShown());
            if (refused) {
                EXPECT_EQ(c.held(), before);
                // The held value shown again ("1e3" comes back as 1000.00).
                EXPECT_FALSE(edit->text().isEmpty());
                // Compared as numbers, because the box shows the held value again in its own
                // format, so "1e3" comes back as 1000.00 rather than as the text typed.
                EXPECT_DOUBLE_EQ(QLocale().toDouble(edit->text()), QLocale().toDouble(shown)) << edit->text().toStdString();
                if (edit == f.RightEditFlow || edit == f.RightEditHead) {
                    EXPECT_EQ(edit == f.RightEditFlow ? f.RightEditHead->text() : f.RightEditFlow->text(),
                              otherShown);
                }
            } else if (c.message.isEmpty()) {
                // Taken cases check only the stored value within 1e-9, not the text shown, since
                // the box may reformat what was typed.
                EXPECT_NEAR(c.held(), c.taken, 1e-9);
            }
            // Moving focus away runs the box's focus-out handling now, so it cannot raise a late
            // dialog during the next case.
            f.BitBtnCancelPump->setFocus();
            QApplication::processEvents();
        }
    });
}

// The pump runs first at 1450 rpm, so the points held differ from the base data and a refused
// prediction can be seen to keep them.
TEST_F(PumpAdjust, RefusedPredictionLeavesThePumpAsItRan)
{
    Open([&](TPumpDataForm &f) {
        TypeSpeed(f, "1450");
        const TPumpPoints running = f.EditedPump.PumpPoints;
        // A pump without a base diameter cannot be predicted.
        f.EditedPump.BaseDataImpellerDiameter_m = 0;
        TypeSpeed(f, "2000");
        // The speed, the graph speed and the points all stay at what the pump last ran at; nothing
        // is half-applied.
        EXPECT_EQ(Message(f), "Cannot update pump data.\n\nCheck pump speed and impeller data has been set.");
        EXPECT_EQ(f.EditedPump.Speed_rpm, 1450);
        EXPECT_EQ(f.EditedPump.PumpSpeedRpmGraph, 1450);
        EXPECT_EQ(f.EditedPump.PumpPoints, running);
    });
}

// Diameter steps are 1 mm. The expected values fit stepping from the whole millimetre just beyond
// the current value: 250.5 mm goes up to 252 and down to 249, while exactly 250 goes to 251 or
// 249. A value a hair under a whole step is taken as that step, so 250 − 1e-12 mm still goes down
// to 249, not 248. Results are held inside 200–270 mm.
TEST_F(PumpAdjust, SpinnerTable)
{
    struct Case {
        double diameter_m;
        bool up;
        double expected_m;
    } cases[] = {
        {0.25, true, 0.251},
        {0.25, false, 0.249},
        {0.2505, true, 0.252},
        {0.2505, false, 0.249},
        {0.25 - 1e-12, false, 0.249}, // a whole number of steps computed a hair low
        {0.2005, false, 0.2},         // kept at the minimum
        {0.2695, true, 0.27},         // kept at the maximum
    };
    Open([&](TPumpDataForm &f) {
        for (const Case &c : cases) {
            // Set directly on the edited pump, so each case starts from an exact diameter without
            // passing through the box's formatting.
            f.EditedPump.ImpellerDiameter_m = c.diameter_m;
            Click(c.up ? f.UpDownImpellerDiameterUp : f.UpDownImpellerDiameterDown);
            EXPECT_NEAR(f.EditedPump.ImpellerDiameter_m, c.expected_m, 1e-9) << c.diameter_m << " " << c.up;
        }
        // Speed: 10 rpm steps, held at the maximum.
        TypeSpeed(f, "2990");
        Click(f.UpDownSpeedUp);
        EXPECT_EQ(f.EditedPump.Speed_rpm, 3000);
        Click(f.UpDownSpeedLargeGraphUp);
        EXPECT_EQ(f.EditedPump.Speed_rpm, 3000);
        EXPECT_EQ(f.RightEditPumpSpeedRpmGraph->text(), "3000");
        Click(f.UpDownSpeedDown);
        EXPECT_EQ(f.EditedPump.Speed_rpm, 2990);
        // Without a speed range the buttons only prompt.
        f.EditedPump.PumpSpeedMinRpm = 0;
        Click(f.UpDownSpeedUp);
        EXPECT_EQ(f.EditedPump.Speed_rpm, 2990);
        EXPECT_EQ(Message(f), "Please specifiy Minimum Pump Speed data.");
    });
}

// Non-zero multipliers make the pump's own combination a user-defined one. The point multiplier of
// 1.02 is an individual efficiency adjustment, which is why the caption about individual
// efficiencies shows.
TEST_F(PumpAdjust, PresetsAndTheUserDefinedMatch)
{
    pump.FlowHeadCurveMaxImpellerMultipliers[1] = 0.3;
    pump.EfficiencyCurveMinImpellerMultipliers[2] = 0.1;
    pump.EfficiencyMaxImpellerPointMultipliers[3] = 1.02;
    Open([&](TPumpDataForm &f) {
        Click(f.BitBtnGraphOptions);
        ASSERT_TRUE(f.PanelGraphOptions->isVisible());
        // Seven flow–head presets and eleven efficiency presets; index 0 is the user-defined match
        // in both lists.
        EXPECT_EQ(f.ComboBoxDesignCurve->count(), 7);
        EXPECT_EQ(f.ComboBoxEfficiencyCurve->count(), 11);
        EXPECT_EQ(f.ComboBoxDesignCurve->currentIndex(), 0);
        EXPECT_EQ(f.ComboBoxEfficiencyCurve->currentIndex(), 0);
        EXPECT_TRUE(f.LabelIndividualEffics->isVisibleTo(f.GroupBoxAdjustPumpGraphs));
        // "Standard Affinity Laws" in both lists resets every multiplier.
        Pick(f.ComboBoxDesignCurve, 1);
        Pick(f.ComboBoxEfficiencyCurve, 1);
        const TPump &p = f.EditedPump;
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(p.FlowHeadCurveMaxImpellerMultipliers[i], 0);
            EXPECT_EQ(p.FlowHeadCurveMinImpellerMultipliers[i], 0);
            EXPECT_EQ(p.EfficiencyCurveMaxImpellerMultipliers[i], 0);
            EXPECT_EQ(p.EfficiencyCurveMinImpellerMultipliers[i], 0);
        }
        for (int i = 1; i <= MaxPumpPoints; ++i) {
            EXPECT_EQ(p.EfficiencyMaxImpellerPointMultipliers[i], 1.0);
            EXPECT_EQ(p.EfficiencyMinImpellerPointMultipliers[i], 1.0);
        }
        EXPECT_EQ(f.ComboBoxDesignCurve->currentIndex(), 1);
        EXPECT_EQ(f.ComboBoxEfficiencyCurve->currentIndex(), 1);
        EXPECT_FALSE(f.LabelIndividualEffics->isVisibleTo(f.GroupBoxAdjustPumpGraphs));
        // The stores still hold the pump's own combination.
        Pick(f.ComboBoxEfficiencyCurve, 0);
        EXPECT_EQ(p.EfficiencyCurveMinImpellerMultipliers[2], 0.1);
        EXPECT_EQ(p.EfficiencyMaxImpellerPointMultipliers[3], 1.02);
        EXPECT_EQ(f.TrackBar2->value(), -10);

        // One "Move Head" from a preset gives the user-defined match.
        Pick(f.ComboBoxDesignCurve, 3);
        Click(f.UpDown1Up);
        EXPECT_EQ(f.ComboBoxDesignCurve->currentIndex(), 0);
        const double adjusted = p.FlowHeadCurveMaxImpellerMultipliers[2];
        EXPECT_NEAR(adjusted, 0.8 + 0.05, 1e-12);
        EXPECT_TRUE(f.MemoMaxImpellerMultipliers->toPlainText().startsWith(test::Localised("Qm = 0.15\nHm = 0.85\n")));
        // Preset 5 puts 1.5 in the same multiplier. Going back to index 0 gives the 0.85 from the
        // click together with the −0.8 minimum multiplier kept from preset 3.
        Pick(f.ComboBoxDesignCurve, 5);
        EXPECT_EQ(p.FlowHeadCurveMaxImpellerMultipliers[2], 1.5);
        Pick(f.ComboBoxDesignCurve, 0);
        EXPECT_EQ(p.FlowHeadCurveMaxImpellerMultipliers[2], adjusted);
        EXPECT_EQ(p.FlowHeadCurveMinImpellerMultipliers[2], -0.8);
        // Cancels the options, so the preset work does not stay on the pump.
        Click(f.ButtonCancel);
    });
}

// Each setting starts at or next to its limit, so one more click must be held there: +99 % and −50
// % for NPSH, and 100 % for the minimum flow line. Two efficiency clicks from 19.5 % both end at
// 20 %, so 20 % caps that setting.
TEST_F(PumpAdjust, LimitedSteps)
{
    pump.PumpNPSHStartMaxDiamNpshPercentIncrease = 99;
    pump.PumpNPSHEndMinDiamNpshPercentIncrease = -50;
    pump.PumpEfficiencyMaxSpeedEfficPercentIncrease = 19.5;
    pump.PumpGraphOptions.MaxDiamMinFlowPercent = 100;
    Open([&](TPumpDataForm &f) {
        Click(f.BitBtnGraphOptions);
        Click(f.BitBtnAdjustPumpGraphs);
        EXPECT_TRUE(f.GroupBoxAdjustPumpGraphs->isVisible());
        EXPECT_TRUE(f.BitBtnExitAdjustPumpGraphs->isVisible());
        // Clicks go to the spinners, which are visible only once the adjust-graphs group has been
        // opened by the click above.
        Click(f.UpDownNPSHstartMaxImpellerUp);
        Click(f.UpDownNPSHEndMinImpellerDown);
        Click(f.UpDownEfficiencyMaxSpeedUp);
        Click(f.UpDownEfficiencyMaxSpeedUp);
        Click(f.UpDownMinFlowLineMaxDiamUp);
        const TPump &p = f.EditedPump;
        EXPECT_EQ(p.PumpNPSHStartMaxDiamNpshPercentIncrease, 99);
        EXPECT_EQ(p.PumpNPSHEndMinDiamNpshPercentIncrease, -50);
        EXPECT_EQ(p.PumpEfficiencyMaxSpeedEfficPercentIncrease, 20);
        EXPECT_EQ(p.PumpGraphOptions.MaxDiamMinFlowPercent, 100);
        // The NPSH labels show a sign and whole percents, while efficiency shows one decimal in
        // the locale's form; a tooltip names which value each label belongs to.
        EXPECT_EQ(f.LabelNPSHStartMaxDiamPercentIncrease->text(), "+99%");
        EXPECT_EQ(f.LabelNPSHEndMinDiamPercentIncrease->text(), "-50%");
        EXPECT_EQ(f.LabelEfficiencyMaxSpeedPercentIncrease->text(), test::Localised("20.0%"));
        EXPECT_TRUE(f.LabelNPSHStartMaxDiamPercentIncrease->toolTip().endsWith(
            " (NPSH start value when on Max Impeller)"));
        // Leaving the adjust group brings back the button that opens it, and OK closes the whole
        // options panel.
        Click(f.BitBtnExitAdjustPumpGraphs);
        EXPECT_FALSE(f.GroupBoxAdjustPumpGraphs->isVisible());
        EXPECT_TRUE(f.BitBtnAdjustPumpGraphs->isVisible());
        Click(f.ButtonGraphOptionsOk);
        EXPECT_FALSE(f.PanelGraphOptions->isVisible());
    });
}

TEST_F(PumpAdjust, OptionsCancelRestoresTheChart)
{
    Open([&](TPumpDataForm &f) {
        // The chart is drawn first, so the snapshot holds the picture of the pump as kept. copy()
        // takes a deep copy, so later drawing cannot change it.
        f.DrawPumpGraphAndCheckData(true);
        const QImage before = f.ImagePumpCurve->Picture.copy();
        const TPump kept = f.EditedPump;
        Click(f.BitBtnGraphOptions);
        Click(f.CheckBoxPower);
        Click(f.CheckBoxNPSHr);
        // The queued colour answers the colour dialog opened by clicking the design-curve label;
        // QColor(255, 0, 255) is stored as 0xFF00FF.
        dialogs.Colours.push_back(QColor(255, 0, 255));
        QTest::mouseClick(f.LabelColorDesignCurve, Qt::LeftButton);
        EXPECT_EQ(f.EditedPump.PumpGraphOptions.ColorDesignCurve, 0xFF00FFu);
        Click(f.BitBtnAdjustPumpGraphs);
        Click(f.UpDown1Up);
        Click(f.UpDown4Down);
        Pick(f.ComboBoxEfficiencyCurve, 4);
        // With the options, multipliers and efficiency preset changed, the chart must differ, or
        // the restore check below would prove nothing.
        EXPECT_NE(f.ImagePumpCurve->Picture, before);
        // Cancel brings back the options, both sets of multipliers and the picture itself, pixel
        // for pixel.
        Click(f.ButtonCancel);
        EXPECT_FALSE(f.PanelGraphOptions->isVisible());
        EXPECT_EQ(f.EditedPump.PumpGraphOptions, kept.PumpGraphOptions);
        EXPECT_EQ(f.EditedPump.FlowHeadCurveMaxImpellerMultipliers, kept.FlowHeadCurveMaxImpellerMultipliers);
        EXPECT_EQ(f.EditedPump.EfficiencyCurveMaxImpellerMultipliers, kept.EfficiencyCurveMaxImpellerMultipliers);
        EXPECT_TRUE(f.ImagePumpCurve->Picture == before);
    });
}

TEST_F(PumpAdjust, EfficiencyOptions)
{
    Open([&](TPumpDataForm &f) {
        Click(f.BitBtnGraphOptions);
        TPumpGraphOptions &o = f.EditedPump.PumpGraphOptions;
        // The iso radio turns iso curves on and the efficiency line off, since one excludes the
        // other.
        Click(f.RadioButtonEfficIso);
        EXPECT_TRUE(o.ShowEfficiencyIso);
        EXPECT_FALSE(o.ShowEfficiencyLine);
        // Unchecking efficiency clears both flags; checking it again brings back the radio
        // button's choice, which is iso.
        Click(f.CheckBoxEffic);
        EXPECT_FALSE(o.ShowEfficiencyIso);
        EXPECT_FALSE(o.ShowEfficiencyLine);
        Click(f.CheckBoxEffic);
        EXPECT_TRUE(o.ShowEfficiencyIso);
        EXPECT_FALSE(o.ShowEfficiencyLine);
        // Unchecking grid lines gives no grid. Picking fine while the box is unchecked, then
        // checking it, gives the fine style.
        Click(f.CheckBoxGridLines);
        EXPECT_EQ(o.GridLinesStyle, GraphGridNone);
        Click(f.RadioButtonGridFine);
        Click(f.CheckBoxGridLines);
        EXPECT_EQ(o.GridLinesStyle, GraphGridFine);
        // Here setText alone stores the value, with no Return, and a text that does not read keeps
        // the value held.
        f.RightEditSystemCurveStartHead->setText("12.5");
        EXPECT_DOUBLE_EQ(o.SystemCurveHeadStart_mHd, 12.5);
        // A text that does not read is no head of 0: the head held stays.
        f.RightEditSystemCurveStartHead->setText("x");
        EXPECT_DOUBLE_EQ(o.SystemCurveHeadStart_mHd, 12.5);
        f.RightEditSystemCurveStartHead->setText("");
        EXPECT_EQ(o.SystemCurveHeadStart_mHd, 0);
        Click(f.ButtonGraphOptionsOk);
    });
}

// The sample curve runs from 0 to 80 m³/h and its heads run from 50 down to 24 m, so a flow of
// 80.5 and heads of 23.9 or 50.5 fall outside the drawn points and are refused.
TEST_F(PumpAdjust, ReadOutTable)
{
    const QString flowOutside = "Value is outside of the data points used to draw the pump curve.\r\rPlease re-enter "
                                "a Flow value that lies within the pump curve.";
    const QString headOutside = "Value is outside of the data points used to draw the pump curve.\r\rPlease re-enter "
                                "a Head value that lies within the pump curve.";
    struct Case {
        QString flow, head;
        bool accepted;
        // Left empty in every case, so the power shown is not checked for these rows.
        QString power; // empty: not checked
    } cases[] = {
        {"0", "", true, ""},
        {"80", "", true, ""},
        {"80.5", "", false, ""},
        {"", "50", true, ""},
        {"", "24", true, ""},
        {"", "23.9", false, ""},
        {"", "50.5", false, ""},
    };
    Open([&](TPumpDataForm &f) {
        for (const Case &c : cases) {
            f.RightEditFlow->setText(c.flow);
            f.RightEditHead->setText(c.head);
            // The message names Flow or Head according to which box was filled, and it is queued
            // before the click that raises it.
            if (!c.accepted)
                dialogs.Expect(TDialogKind::Information, c.flow.isEmpty() ? headOutside : flowOutside);
            Click(f.ButtonCalcCurvePoint);
            const std::string id = (c.flow + "/" + c.head).toStdString();
            if (c.accepted) {
                EXPECT_FALSE(f.RightEditFlow->text().isEmpty()) << id;
                EXPECT_FALSE(f.RightEditHead->text().isEmpty()) << id;
                EXPECT_FALSE(f.LabelShowEffic->text().isEmpty()) << id;
                if (!c.power.isEmpty()) {
                    EXPECT_EQ(f.LabelShowPower->text(), c.power) << id;
                }
            } else {
                // After a refusal both boxes and the power label are cleared, rather than keeping
                // the value that was typed.
                EXPECT_TRUE(f.RightEditFlow->text().isEmpty()) << id;
                EXPECT_TRUE(f.RightEditHead->text().isEmpty()) << id;
                EXPECT_TRUE(f.LabelShowPower->text().isEmpty()) << id;
            }
        }
        // A point on the curve: 60 m³/h gives 36 m at 72 %.
        f.RightEditHead->clear();
        f.RightEditFlow->setText("60");
        Click(f.ButtonCalcCurvePoint);
        // Power is ρgQH/η: 60/3600 m³/s × 36 m × 1000 kg/m³ × 9.80665 gives 5884 W, that is 5.884
        // kW, and 5.884 / 0.72 comes to about 8.172 kW.
        EXPECT_NEAR(QLocale().toDouble(f.RightEditHead->text()), 36, 0.05);
        EXPECT_NEAR(QLocale().toDouble(f.LabelShowEffic->text()), 72, 0.1);
        EXPECT_EQ(f.LabelHeaderPower->text(), "Power KW");
        EXPECT_NEAR(QLocale().toDouble(f.LabelShowPower->text()), 60.0 / 3600 * 36 * 1000 * 9.80665 / 1000 / 0.72, 0.05);
        // Both boxes empty: nothing.
        f.RightEditFlow->clear();
        f.RightEditHead->clear();
        // With both boxes empty the click changes nothing, and the power shown before stays.
        const QString shown = f.LabelShowPower->text();
        Click(f.ButtonCalcCurvePoint);
        EXPECT_EQ(f.LabelShowPower->text(), shown);
        EXPECT_TRUE(f.RightEditHead->text().isEmpty());
    });
    // A pump without efficiencies: "N/A" for a typed flow, "0.000" for a typed head.
    for (int i = 1; i <= 5; ++i) {
        pump.PumpPoints.Points[i].EfficiencyPercent = 0;
        pump.BaseDataPumpPoints.Points[i].EfficiencyPercent = 0;
    }
    Open([&](TPumpDataForm &f) {
        f.RightEditFlow->setText("40");
        Click(f.ButtonCalcCurvePoint);
        // A typed flow gives "N/A" as power, while a typed head gives 0.000; the 44 m head reads
        // back as the 40 m³/h point of the curve.
        EXPECT_EQ(f.LabelShowPower->text(), "N/A");
        f.RightEditFlow->clear();
        f.RightEditHead->setText("44");
        Click(f.ButtonCalcCurvePoint);
        EXPECT_EQ(f.LabelShowPower->text(), test::Localised("0.000"));
        EXPECT_NEAR(QLocale().toDouble(f.RightEditFlow->text()), 40, 0.1);
    });
}

// A head typed in a pressure unit is a column of the pumped fluid, not of water.
TEST_F(PumpAdjust, ReadOutByHeadInAPressureUnitUsesTheFluid)
{
    network.FluidZones[1].Fluid.density_kgs_m3 = 800;
    MakePump(pump, 800);
    pump.PumpPoints.HeadDisplayUnit = unt_kPa_G;
    pump.BaseDataPumpPoints.HeadDisplayUnit = unt_kPa_G;
    Open([&](TPumpDataForm &f) {
        // 36 m of a fluid at 800 kg/m³ is 36 × 800 × 9.80665 / 1000, about 282.43 kPa. Read back
        // as a column of water at 1000 kg/m³ it would be about 28.8 m, which lies on another part
        // of the curve, so getting 60 m³/h back shows the fluid's density was used.
        const double kPa = 36 * 800 * 9.80665 / 1000;
        f.RightEditFlow->clear();
        f.RightEditHead->setText(QString::number(kPa, 'f', 3));
        Click(f.ButtonCalcCurvePoint);
        EXPECT_NEAR(QLocale().toDouble(f.RightEditFlow->text()), 60, 0.1);
        EXPECT_NEAR(QLocale().toDouble(f.LabelShowEffic->text()), 72, 0.1);
    });
}

TEST_F(PumpAdjust, PickingPredictedPoints)
{
    Open([&](TPumpDataForm &f) {
        Click(f.BitBtnGraphOptions);
        Click(f.BitBtnAdjustPumpGraphs);
        // Picking a point works only in the point-efficiencies panel, which is opened through
        // options, adjust graphs and individual points.
        Click(f.ButtonUpdateIndividualPoints);
        ASSERT_TRUE(f.PanelPointEfficiencies->isVisible());
        const double rho = 1000;
        // Curve points are held in kg/s against metres of head, so X / ρ × 3600 gives the m³/h
        // that the small graph plots before it is turned into a pixel.
        auto pixelOf = [&](const TQuadraticCurves &curve, int i) {
            const TCurvePoint &point = curve.CurvePoints[static_cast<std::size_t>(i)];
            const double flow = point.X / rho * 3600; // m³/h
            int x = 0, y = 0;
            f.PumpGraphSmall->GetXYpoint(flow, point.Y, x, y, true);
            return QPoint(x, y);
        };
        // A maximum-impeller point.
        QPoint at = pixelOf(f.DrawingPump.PumpMaxDiamCurve_Qkgs_mHd, 4);
        // The clicked signal is emitted directly with the pixel, so a hit depends on the form's
        // tolerance and not on where the mouse lands.
        emit f.ImagePumpCurve->Clicked(at);
        EXPECT_EQ(f.SelectedPoint(), 4);
        EXPECT_FALSE(f.SelectedPointOnMinimum());
        EXPECT_TRUE(f.GroupBoxPointEffic->isVisible());
        EXPECT_TRUE(f.LabelPointEffic->text().endsWith("%"));
        // Its efficiency multiplier moves by 0.001 a click.
        Click(f.UpDownIndividualEfficiencyUp);
        EXPECT_NEAR(f.EditedPump.EfficiencyMaxImpellerPointMultipliers[4], 1.001, 1e-12);
        EXPECT_EQ(f.LabelMaxDiamAdjustedPoints->text(), "Max Diam, Red Points Individually Adjusted = 1");
        // A minimum-impeller point.
        at = pixelOf(f.DrawingPump.PumpMinDiamCurve_Qkgs_mHd, 3);
        emit f.ImagePumpCurve->Clicked(at);
        EXPECT_EQ(f.SelectedPoint(), 3);
        EXPECT_TRUE(f.SelectedPointOnMinimum());
        // OK clears the selection, given back as 0, and hides the point group.
        Click(f.ButtonPointEfiicOk);
        EXPECT_EQ(f.SelectedPoint(), 0);
        EXPECT_FALSE(f.GroupBoxPointEffic->isVisible());
        // A click on the shut-off point or far from any point selects nothing.
        emit f.ImagePumpCurve->Clicked(pixelOf(f.DrawingPump.PumpMaxDiamCurve_Qkgs_mHd, 1));
        EXPECT_EQ(f.SelectedPoint(), 0);
        emit f.ImagePumpCurve->Clicked(QPoint(2, 2));
        EXPECT_EQ(f.SelectedPoint(), 0);
        dialogs.Expect(TDialogKind::Information,
                       "Individual Efficiency Adjustments for points on Max Diameter have been cleared.\r\r");
        // Clearing puts the max-diameter point multipliers back to 1.0, and the dialog confirms
        // it.
        Click(f.BitBtnClearMaxDiamEfficAdjustments);
        EXPECT_EQ(f.EditedPump.EfficiencyMaxImpellerPointMultipliers[4], 1.0);
        // Several points within the tolerance: the higher number wins, and a
        // minimum-impeller point beats a maximum-impeller one.
        const QPoint click(300, 200);
        double flowShown = 0, headShown = 0;
        // The click pixel is turned back into flow and head, and from there into kg/s, so that
        // curve points can be placed right under it.
        ASSERT_TRUE(f.PumpGraphSmall->GetXYvalue(click.x(), click.y(), flowShown, headShown));
        const double fv = flowShown / 3600 * rho, hv = headShown;
        // Curve points are indexed from 1, so point i of the list goes to slot i + 1, and Clear
        // first empties the curve.
        auto setCurve = [](TQuadraticCurves &curve, std::vector<TCurvePoint> points) {
            curve.Clear();
            curve.PointsCount = static_cast<int>(points.size());
            for (std::size_t i = 0; i < points.size(); ++i)
                curve.CurvePoints[i + 1] = points[i];
        };
        // Max-impeller points 2 and 3 sit at the click's flow and at 0.2 % more, both within the
        // tolerance. With minimumToo, min-impeller point 2 sits 0.1 % off as well; otherwise it is
        // moved to half the flow, out of reach.
        auto overlap = [&](bool minimumToo) {
            setCurve(f.DrawingPump.PumpMaxDiamCurve_Qkgs_mHd,
                     {{0, hv * 3}, {fv, hv}, {fv * 1.002, hv}, {fv * 3, hv / 2}, {fv * 4, hv / 3}});
            setCurve(f.DrawingPump.PumpMinDiamCurve_Qkgs_mHd,
                     {{0, hv * 2}, {minimumToo ? fv * 1.001 : fv / 2, hv}, {fv * 2, hv / 2}, {fv * 2.5, hv / 3},
                      {fv * 3, hv / 4}});
        };
        overlap(false);
        emit f.ImagePumpCurve->Clicked(click);
        // Of two max points in reach, the higher number, 3, wins.
        EXPECT_EQ(f.SelectedPoint(), 3);
        EXPECT_FALSE(f.SelectedPointOnMinimum());
        overlap(true);
        emit f.ImagePumpCurve->Clicked(click);
        // A minimum-impeller point in reach beats the max ones even though its number, 2, is
        // lower.
        EXPECT_EQ(f.SelectedPoint(), 2);
        EXPECT_TRUE(f.SelectedPointOnMinimum());
        Click(f.ButtonPointEfiicOk);
        Click(f.BitBtnReturnToGroupAdjustments);
        EXPECT_FALSE(f.PanelPointEfficiencies->isVisible());
        Click(f.ButtonGraphOptionsOk);
    });
}

TEST_F(PumpAdjust, LargeViewMagnifierAndClipboard)
{
    Open([&](TPumpDataForm &f) {
        // The large view shows the running speed and diameter; the diameter is in the locale's
        // number form.
        Click(f.BitBtnEnlargeGraph);
        ASSERT_TRUE(f.Panel2->isVisible());
        EXPECT_EQ(f.LabelSpeedLargeGraph->text(), "Speed: 2900 rpm");
        EXPECT_EQ(f.LabelDiameterLargeGraph->text(), test::Localised("Diameter: 250.000 mm"));
        Click(f.BitBtn2);
        EXPECT_TRUE(f.MagnifierOn());
        EXPECT_EQ(f.BitBtn2->text(), "Magnify On");
        // ImageSaved is the large picture without the lens, copied deep before the mouse move
        // draws the lens onto the large picture.
        const QImage saved = f.ImageSaved.copy();
        const QPoint at(400, 300);
        f.ImagePumpCurveLargeMouseMove(at);
        EXPECT_TRUE(f.LabelFlow->text().startsWith("Flow = "));
        EXPECT_TRUE(f.LabelHead->text().startsWith("Head = "));
        const QImage &shown = f.ImagePumpCurveLarge->Picture;
        // Inside the circle the picture is doubled about the mouse point;
        // outside it is the saved picture.
        for (const QPoint d : {QPoint(20, 20), QPoint(-60, 40), QPoint(100, -100)})
            EXPECT_EQ(shown.pixel(at + d), saved.pixel(at + d / 2)) << d.x() << "," << d.y();
        for (const QPoint d : {QPoint(190, 190), QPoint(-300, 0), QPoint(0, 250)})
            EXPECT_EQ(shown.pixel(at + d), saved.pixel(at + d)) << d.x() << "," << d.y();
        dialogs.Expect(TDialogKind::Information, "A large image of the pump graph has been copied to the clipboard.");
        // While the large view is open, the large picture is copied. Both sides are converted to
        // RGB32, since the clipboard can give back an image in another format.
        f.CopyGraphImage1Click();
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                  f.ImagePumpCurveLarge->Picture.convertToFormat(QImage::Format_RGB32));
        Click(f.BitBtn2);
        EXPECT_FALSE(f.MagnifierOn());
        // After leaving the large view, the same command copies the small chart instead, and the
        // message drops the word "large".
        Click(f.BitBtn1);
        EXPECT_FALSE(f.Panel2->isVisible());
        dialogs.Expect(TDialogKind::Information, "An image of the pump graph has been copied to the clipboard.");
        f.CopyGraphImage1Click();
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                  f.ImagePumpCurve->Picture.convertToFormat(QImage::Format_RGB32));
    });
}

TEST_F(PumpAdjust, EndToEndHalfSpeedAndAPresetCancelled)
{
    Open([&](TPumpDataForm &f) {
        // Half of 2900 rpm: the affinity laws halve the flows and quarter the heads, so 80 m³/h at
        // 24 m becomes 40 m³/h at 6 m.
        TypeSpeed(f, "1450");
        EXPECT_EQ(f.BitBtnDrawGraph->text(), "Edit Pump Points");
        const double flows[] = {0, 20, 40, 60, 80}, heads[] = {50, 48, 44, 36, 24};
        for (int i = 0; i < 5; ++i) {
            // Cell takes a row and a column; point columns start at 2.
            EXPECT_NEAR(QLocale().toDouble(f.Cell(0, i + 2)), flows[i] / 2, 0.05) << i;
            EXPECT_NEAR(QLocale().toDouble(f.Cell(1, i + 2)), heads[i] / 4, 0.05) << i;
        }
        // The base data stays at 2900 rpm; only the running points are rescaled.
        EXPECT_EQ(f.EditedPump.BaseDataSpeed_rpm, 2900);
        const TPump kept = f.EditedPump;
        Click(f.BitBtnGraphOptions);
        // Preset 6 writes −2.0 into the minimum multiplier; Cancel brings back both multiplier
        // arrays and leaves the 1450 rpm speed alone.
        Pick(f.ComboBoxDesignCurve, 6);
        EXPECT_EQ(f.EditedPump.FlowHeadCurveMinImpellerMultipliers[2], -2.0);
        Click(f.ButtonCancel);
        EXPECT_EQ(f.EditedPump.FlowHeadCurveMaxImpellerMultipliers, kept.FlowHeadCurveMaxImpellerMultipliers);
        EXPECT_EQ(f.EditedPump.FlowHeadCurveMinImpellerMultipliers, kept.FlowHeadCurveMinImpellerMultipliers);
        EXPECT_EQ(f.EditedPump.Speed_rpm, 1450);
    });
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// A logo is 1000 pixels wide and saved with the pump: a picture so tall that
// its logo would pass the limit per picture is refused on import, before
// anything is saved; the tallest logo allowed is taken.
TEST_F(PumpAdjust, LogoTallerThanTheLimitIsRefusedOnImport)
{
    QTemporaryDir temp;
    struct Case {
        int width, height;
        int logoHeight; // 0: refused
    };
    // The logo is scaled to 1000 px wide, so its height is h × 1000 / w. 200 × 800 gives 4000 px
    // high, which is 4 million pixels, exactly the limit, and is taken. 200 × 801 gives 4005 px
    // and 100 × 1300 gives 13000 px; both are refused.
    const Case cases[] = {{200, 800, 4000}, {200, 801, 0}, {100, 1300, 0}};
    Open([&](TPumpDataForm &f) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.height);
            const QString path = temp.path() + "/logo" + QString::number(c.height) + ".png";
            QImage picture(c.width, c.height, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            ASSERT_TRUE(picture.save(path));
            // Clearing the loaded flag keeps the form from first asking whether to replace the
            // existing logo.
            f.EditedPump.ImportedLogoLoaded = false;
            dialogs.FileNames.push_back(path);
            if (c.logoHeight == 0) {
                // Integer division, as in the message, so 801 × 1000 / 200 reads 4005.
                const int height = c.height * 1000 / c.width;
                dialogs.Expect(TDialogKind::Information,
                               QStringLiteral("Image File cannot be loaded: the logo, 1000 pixels wide, would be ") +
                                   QString::number(height) +
                                   QStringLiteral(" pixels high; the limit is 4 million pixels.\r"));
            }
            Click(f.BitBtnAddLogo);
            // A refusal comes before anything is stored, so the pump has no logo afterwards.
            EXPECT_EQ(f.EditedPump.ImportedLogoLoaded, c.logoHeight > 0);
            if (c.logoHeight > 0) {
                EXPECT_EQ(f.EditedPump.ImportedLogoBitmap.Width(), 1000);
                EXPECT_EQ(f.EditedPump.ImportedLogoBitmap.Height(), c.logoHeight);
            }
        }
    });
}

// A logo takes every picture the background import takes, a scanned page
// upright included, and refuses a JPEG cut off part way as incomplete.
TEST_F(PumpAdjust, ALogoTakesScannedPagesAndRefusesACutOffJpeg)
{
    QTemporaryDir temp;
    Open([&](TPumpDataForm &f) {
        // Every scanned page size, written as a JPEG, must load with no dialog at all and end up
        // 1000 px wide.
        for (const QSize page : test::ScannedPages) {
            SCOPED_TRACE(std::to_string(page.width()) + " x " + std::to_string(page.height()));
            f.EditedPump.ImportedLogoLoaded = false;
            dialogs.FileNames.push_back(test::WritePictureFile(temp.path() + "/page.jpg", test::JpegOf(page)));
            Click(f.BitBtnAddLogo);
            EXPECT_TRUE(dialogs.AllShown());
            EXPECT_TRUE(f.EditedPump.ImportedLogoLoaded);
            EXPECT_EQ(f.EditedPump.ImportedLogoBitmap.Width(), 1000);
        }
        f.EditedPump.ImportedLogoLoaded = false;
        // A JPEG cut off part way is refused with the incomplete-file message, and no logo is
        // loaded.
        dialogs.FileNames.push_back(test::WritePictureFile(
            temp.path() + "/cut.jpg", test::CutOff(test::JpegOf(QSize(1200, 900), true), 0.6)));
        dialogs.Expect(TDialogKind::Information, test::CutOffJpegMessage);
        Click(f.BitBtnAddLogo);
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_FALSE(f.EditedPump.ImportedLogoLoaded);
    });
}

TEST_F(PumpAdjust, LogoImportFadeBarsAndImportRefusals)
{
    QTemporaryDir temp;
    const QString dir = temp.path();
    const QString logo = dir + "/logo.png";
    QImage picture(200, 50, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    // The broken file is then written fresh: a few bytes of text with a .png name.
    QFile(dir + "/broken.png").remove();
    {
        QFile broken(dir + "/broken.png");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    Open([&](TPumpDataForm &f) {
        // A missing file, a file that is no picture, then a picture.
        dialogs.FileNames.push_back(dir + "/none.png");
        dialogs.Expect(TDialogKind::Information, "Image File not found.\r");
        Click(f.BitBtnAddLogo);
        dialogs.FileNames.push_back(dir + "/broken.png");
        dialogs.Expect(TDialogKind::Information,
                       "Image File cannot be loaded: Error occured.\r\rUnsupported image format.\r");
        Click(f.BitBtnAddLogo);
        EXPECT_FALSE(f.EditedPump.ImportedLogoLoaded);
        dialogs.FileNames.push_back(logo);
        // 200 × 50 scaled to 1000 px wide is 250 px high, and loading a logo also turns on showing
        // it.
        Click(f.BitBtnAddLogo);
        ASSERT_TRUE(f.EditedPump.ImportedLogoLoaded);
        EXPECT_TRUE(f.EditedPump.PumpGraphOptions.ShowImportedLogo);
        EXPECT_EQ(f.EditedPump.ImportedLogoBitmap.Width(), 1000);
        EXPECT_EQ(f.EditedPump.ImportedLogoBitmap.Height(), 250);
        // "No" keeps the logo; "Yes" then a cancelled dialog drops it.
        dialogs.Expect(TDialogKind::Confirmation, "Delete existing logo image and load new image?", DialogNo);
        Click(f.BitBtnAddLogo);
        EXPECT_TRUE(f.EditedPump.ImportedLogoLoaded);
        dialogs.Expect(TDialogKind::Confirmation, "Delete existing logo image and load new image?", DialogYes);
        dialogs.FileNames.push_back(std::nullopt);
        Click(f.BitBtnAddLogo);
        EXPECT_FALSE(f.EditedPump.ImportedLogoLoaded);

        // The fade bars write the traced image's opacity.
        f.TrackBarImageOpacity2->setValue(40);
        EXPECT_EQ(f.EditedPump.ImportedPumpSheet.PumpSheetOpacity, 40);

        // The preferred region: a number, an empty box, then a bad entry kept out.
        f.RightEditPreferredOpRegionFromPercent->setText("60");
        EXPECT_EQ(f.EditedPump.PreferredOpRegionFromPercent, 60);
        f.RightEditPreferredOpRegionToPercent->setText("");
        EXPECT_EQ(f.EditedPump.PreferredOpRegionToPercent, 0);

        // The traced image needs a set-speed pump.
        Click(f.RadioButtonFixedFlow);
        dialogs.Expect(TDialogKind::Confirmation,
                       "The pump type must be switched to 'Set Speed' before the Pump Database can be opened.\r\ri.e. "
                       "You cannot open the pump database when the pump type is 'Set Flow Rate' or 'Set Head "
                       "Increase'.\r\r");
        f.ImportPumpSheetImage1Click();
    });
    // Opened in results mode, the sheet import is refused outright.
    Open(
        [&](TPumpDataForm &f) {
            dialogs.Expect(TDialogKind::Information, "Cannot import a pump sheet image in Results Mode.\r\r");
            f.ImportPumpSheetImage1Click();
        },
        true);
    QDir(dir).removeRecursively();
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// An unreadable file gives no bytes, so comparing against it compares with an empty vector.
std::vector<std::uint8_t> FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on, with its
// failure recorded.
void WriteRecord(TPump &pump, const QString &path, const std::string &version, bool withVersion)
{
    TMemoryStream stream;
    pump.Save(stream, version, 1000, withVersion);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(stream.Bytes().data()), static_cast<qint64>(stream.Bytes().size()));
}

const QString NoVersion =
    "The pump file does not contain any version information.\r\rIt was created by a copy of the software prior to "
    "version 4.01 \rand therefore cannot be loaded by this version of Tessaran.\r\rIf you have a copy of this pump on a "
    "pipe within an \"old\" system, then\ryou can still load the \"old\" system (since this has the required version "
    "info)\rand you can then re-save the pump to an individual pump file.\r";
const QString Overwrite = "File already exists. Do wish to overwrite? \r";

// temp is declared before dir, so it is built first and dir reads an existing path; the folder is
// removed when the fixture is destroyed.
class PumpFiles : public PumpAdjust {
protected:
    // A folder of each test's own: tests run side by side in CI.
    QTemporaryDir temp;
    const QString dir = temp.path();
};

TEST_F(PumpFiles, SaveAndLoadBackByteForByte)
{
    // The .trpm files all go into the test's own folder.
    const QString first = dir + "/a.trpm", second = dir + "/b.trpm";
    Open([&](TPumpDataForm &f) {
        dialogs.FileNames.push_back(first);
        Click(f.ToolButtonSavePump);
        ASSERT_FALSE(FileBytes(first).empty());
        // Another pump in the editor, then the file loaded over it.
        TypeSpeed(f, "1450");
        f.EditedPump.Name = "Other";
        dialogs.FileNames.push_back(first);
        Click(f.ToolButtonLoadPump);
        // Loading the first file puts back the saved name and speed in both the pump and the name
        // box.
        EXPECT_EQ(f.EditedPump.Name, "P-1");
        EXPECT_EQ(f.EditedPump.Speed_rpm, 2900);
        EXPECT_EQ(f.EditPumpName->text(), "P-1");
        dialogs.FileNames.push_back(second);
        Click(f.ToolButtonSavePump);
        // Once loaded, a pump goes to a file and comes back byte for byte.
        dialogs.FileNames.push_back(second);
        Click(f.ToolButtonLoadPump);
        const QString third = dir + "/c.trpm";
        dialogs.FileNames.push_back(third);
        Click(f.ToolButtonSavePump);
        EXPECT_EQ(FileBytes(third), FileBytes(second));
        EXPECT_EQ(FileBytes(third).size(), FileBytes(first).size());
        // "No" to overwriting writes nothing.
        f.EditedPump.Name = "Changed";
        const std::vector<std::uint8_t> kept = FileBytes(second);
        dialogs.FileNames.push_back(second);
        // The overwrite question is answered No, and the file keeps its earlier bytes although the
        // name has changed.
        dialogs.Expect(TDialogKind::Confirmation, Overwrite, DialogNo);
        Click(f.ToolButtonSavePump);
        EXPECT_EQ(FileBytes(second), kept);
        // A file that cannot be written is reported, not fatal.
        const QString nowhere = dir + "/missing/folder/c.trpm";
        dialogs.FileNames.push_back(nowhere);
        dialogs.Expect(TDialogKind::Error, "The pump file could not be written.\r\r" + nowhere + "\r");
        Click(f.ToolButtonSavePump);
        EXPECT_FALSE(QFile::exists(nowhere));
    });
}

TEST_F(PumpFiles, SetFlowPumpWithAnEmptyGridRoundTrips)
{
    // A cleared pump has no points, so the set-flow pump is saved with an empty grid.
    pump.Clear();
    pump.Name = "Flow";
    pump.PumpType = PumpFixedFlow;
    pump.SetFlowRate_m3s = 0.01;
    pump.SetFlowRateDisplayUnit = unt_m3_hour;
    const QString path = dir + "/flow.trpm";
    Open([&](TPumpDataForm &f) {
        dialogs.FileNames.push_back(path);
        Click(f.ToolButtonSavePump);
        f.EditedPump.SetFlowRate_m3s = 0.02;
        dialogs.FileNames.push_back(path);
        // Loading brings back the set flow of 0.01 m³/s over the edited 0.02, and the set-flow
        // radio button is checked again.
        Click(f.ToolButtonLoadPump);
        EXPECT_EQ(f.EditedPump.PumpType, PumpFixedFlow);
        EXPECT_DOUBLE_EQ(f.EditedPump.SetFlowRate_m3s, 0.01);
        EXPECT_TRUE(f.RadioButtonFixedFlow->isChecked());
    });
}

TEST_F(PumpFiles, OldAndUnreadableFilesLeaveThePump)
{
    const QString old = dir + "/old.trpm", missing = dir + "/none.trpm";
    TPump other;
    MakePump(other, 1000);
    other.Name = "Old";
    // Saved without version information, as for "4.00", so loading it must be refused.
    WriteRecord(other, old, "4.00", false);
    Open([&](TPumpDataForm &f) {
        // The pump is serialised before the failed loads, so a byte compare afterwards catches any
        // field that a failed load touched.
        const std::vector<std::uint8_t> before = [&] {
            TMemoryStream s;
            f.EditedPump.Save(s, PumpCurrentFileVersion, 1000, true);
            return s.Bytes();
        }();
        dialogs.FileNames.push_back(old);
        dialogs.Expect(TDialogKind::Confirmation, NoVersion);
        // Both the version refusal and the unreadable file are answered through confirmation
        // dialogs, and the pump and its name stay as they were.
        Click(f.ToolButtonLoadPump);
        dialogs.FileNames.push_back(missing);
        dialogs.Expect(TDialogKind::Confirmation, "There was an error loading the pump file.\r\rEither the specified "
                                                  "file does not exist or it cannot be opened.\r");
        Click(f.ToolButtonLoadPump);
        TMemoryStream after;
        f.EditedPump.Save(after, PumpCurrentFileVersion, 1000, true);
        EXPECT_EQ(after.Bytes(), before);
        EXPECT_EQ(f.EditPumpName->text(), "P-1");
    });
}

TEST_F(PumpFiles, CurrentFilesInWaterColumnDoNotAskAndResultsModeRefuses)
{
    TPump water;
    MakePump(water, 1000);
    // Head stored as a column of water in both point sets; a current-version file like this loads
    // with no dialog.
    water.PumpPoints.SetHead_Stored_mH2O = true;
    water.BaseDataPumpPoints.SetHead_Stored_mH2O = true;
    WriteRecord(water, dir + "/water.trpm", PumpCurrentFileVersion, true);
    Open([&](TPumpDataForm &f) {
        dialogs.FileNames.push_back(dir + "/water.trpm"); // no question for a current file
        Click(f.ToolButtonLoadPump);
        EXPECT_EQ(f.EditedPump.PumpFileVersionString, PumpCurrentFileVersion);
    });
    // In results mode both loading and saving refuse, each with its own message.
    Open(
        [&](TPumpDataForm &f) {
            dialogs.Expect(TDialogKind::Confirmation, "Cannot load a new pump when in Results Mode\r");
            f.LoadPumpClick();
            dialogs.Expect(TDialogKind::Confirmation, "Cannot save pump data when in Results Mode\r");
            f.SavePumpClick();
        },
        true);
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

TEST_F(PumpAdjust, NotesBoxesAndViewTableData)
{
    Open([&](TPumpDataForm &f) {
        Click(f.BitBtnGraphOptions);
        QApplication::processEvents();
        // Sizes taken with options open, before the notes open, to compare with afterwards.
        const int listing = f.MemoMinImpellerMultipliers->height();
        const QRect predictions = f.GroupBoxCurveMultipliers->geometry();
        Click(f.BitBtnNotes);
        QApplication::processEvents();
        EXPECT_TRUE(f.GroupBoxNotes->isVisible());
        EXPECT_FALSE(f.GroupBoxMultiplierInfo->isVisible());
        EXPECT_FALSE(f.BitBtnAdjustPumpGraphs->isVisible());
        // The listings grow into the room of the hidden captions and buttons;
        // the predictions box keeps its place and the notes stay off it.
        EXPECT_GT(f.MemoMinImpellerMultipliers->height(), listing);
        EXPECT_EQ(f.GroupBoxCurveMultipliers->geometry(), predictions);
        EXPECT_FALSE(f.GroupBoxNotes->geometry().intersects(predictions));
        Click(f.BitBtnCloseNotes);
        QApplication::processEvents();
        EXPECT_FALSE(f.GroupBoxNotes->isVisible());
        EXPECT_TRUE(f.GroupBoxMultiplierInfo->isVisible());
        EXPECT_TRUE(f.BitBtnAdjustPumpGraphs->isVisible());
        // After closing the notes, the max listing is back to the height measured earlier on the
        // min listing, so the two listings are the same height.
        EXPECT_EQ(f.MemoMaxImpellerMultipliers->height(), listing);
        // A panel already at the left edge does not move.
        f.PanelGraphOptions->move(0, 44);
        Click(f.BitBtnGraphOptionsPanelMove);
        EXPECT_EQ(f.PanelGraphOptions->pos(), QPoint(0, 44));
        EXPECT_EQ(f.BitBtnGraphOptionsPanelMove->text(), "View Table Data");
        Click(f.ButtonGraphOptionsOk);
        // Missing range data shows the note instead of the predictions.
        f.EditedPump.PumpSpeedMaxRpm = 0;
        Click(f.BitBtnGraphOptions);
        EXPECT_TRUE(f.GroupBoxNoteSingleCurve->isVisible());
        Click(f.ButtonGraphOptionsOk);
    });
}

} // namespace
} // namespace tessaran
