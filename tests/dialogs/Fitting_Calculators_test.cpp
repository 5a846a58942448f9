/*
 * Tests the fitting K-value calculator forms. A table of cases builds each form type, fills in its
 * boxes, calls Calculate, and checks KResultText, CalculationValid and the form's second readout.
 * Each case has its own test::TScriptedDialogs, which holds the message boxes the case expects.
 * Further tests cover the sudden contraction's question about large ratios, stepping the gradual
 * included angle, window titles and defaults, leaving a bad box, and entries typed or pasted into
 * the sudden-change boxes.
 */
#include <functional>
#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/Fitting_Gradual_Forms.h"
#include "dialogs/Fitting_LongBendCalculation_Form.h"
#include "dialogs/Fitting_PipeEntranceCalculation_Form.h"
#include "dialogs/Fitting_Sudden_Forms.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// The messages are compared word for word, with the \r line breaks the boxes use.
const QString TooSmall = "The radius is too small to be classed as a long bend\rConsider use of a Standard Bend.";
const QString InvalidEntry = "Numeric entry is not valid";
const QString LargeRatio = "The sudden contraction ratio is greater than normally experienced and this may produce a "
                           "large head loss.\r\rDo you wish to continue?";

TEST(FittingCalculators, ResultsOfTheCalculators)
{
    // One row of the table: `make` builds the form, `enter` fills its boxes, and `messages` lists
    // the boxes the case expects to see.
    struct Case {
        const char *what;
        std::function<TFittingCalculationForm *()> make;
        std::function<void(TFittingCalculationForm &)> enter;
        QString k;      // empty: no valid result
        QString second; // r/d or the angle
        std::vector<QString> messages;
    };
    // This returns an enter step for the long-bend form. `inch` checks the inch radio button;
    // otherwise the mm button is checked.
    auto bend = [](const char *r, const char *d, bool inch = false) {
        return [=](TFittingCalculationForm &f) {
            // The cast assumes the form from `make` is a TLongPipeBendCalculationForm, so a bend
            // step must be paired only with a Bend maker. The contraction and entrance steps below
            // follow the same rule.
            auto &b = static_cast<TLongPipeBendCalculationForm &>(f);
            b.RadiusEdit->setText(r);
            b.DiameterEdit->setText(d);
            (inch ? b.InchRadioButton : b.MmRadioButton)->setChecked(true);
        };
    };
    using Bend = TLongPipeBendCalculationForm;
    using Contraction = TSuddenContractionCalculationForm;
    using Enlargement = TSuddenEnlargementCalculationForm;
    using Entrance = TPipeEntranceCalculationForm;
    const auto contraction = [](const char *D, const char *d) {
        return [=](TFittingCalculationForm &f) {
            static_cast<Contraction &>(f).LargeDiameterEdit->setText(D);
            static_cast<Contraction &>(f).SmallDiameterEdit->setText(d);
        };
    };
    const auto entrance = [](const char *r, const char *d) {
        return [=](TFittingCalculationForm &f) {
            static_cast<Entrance &>(f).RadiusEdit->setText(r);
            static_cast<Entrance &>(f).DiameterEdit->setText(d);
        };
    };
    // This step is for cases that calculate from the form's default entries.
    auto none = [](TFittingCalculationForm &) {};
    // Worked values: a bend of 200 over 60 gives r/d = 3.33, 10 over 2.5 inch gives 4.00, and 24
    // over 8 gives 3.00. A 59.4 over 60 bend (0.99) is below 1 and draws TooSmall with no result.
    // A blank radius first draws InvalidEntry and then TooSmall. An entrance of 0.02 over 4 gives
    // r/d = 0.005, which shows as 0.01 at two decimals.
    const Case cases[] = {
        {"bend 200/60 mm", [] { return new Bend; }, bend("200", "60"), "0.27", "3.33", {}},
        {"bend r/d 1.00, column 1", [] { return new Bend; }, bend("60", "60"), "0.38", "1.00", {}},
        {"bend r/d 0.99", [] { return new Bend; }, bend("59.4", "60"), "", "", {TooSmall}},
        {"bend 2.5 inch: 50 mm row", [] { return new Bend; }, bend("10", "2.5", true), "0.27", "4.00", {}},
        {"bend r/d 25 extrapolated", [] { return new Bend; }, bend("1500", "60"), "1.14", "25.00", {}},
        {"bend below 10 mm: 10 mm row", [] { return new Bend; }, bend("24", "8"), "0.36", "3.00", {}},
        {"bend blank radius", [] { return new Bend; }, bend("", "60"), "", "", {InvalidEntry, TooSmall}},
        {"contraction 4/1", [] { return new Contraction; }, contraction("4", "1"), "120.00", "", {}},
        {"contraction 2/1", [] { return new Contraction; }, contraction("2", "1"), "6.00", "", {}},
        {"contraction reversed",
         [] { return new Contraction; },
         contraction("1", "2"),
         "",
         "",
         {"The large diameter value cannot\rbe less than the small diameter"}},
        {"enlargement 1/4", [] { return new Enlargement; }, none, "0.88", "", {}},
        {"gradual contraction defaults",
         [] { return new TGradualContractionCalculationForm; },
         none,
         "2.48",
         "30.0°",
         {}},
        {"gradual enlargement defaults",
         [] { return new TGradualEnlargementCalculationForm; },
         none,
         "0.38",
         "30.0°",
         {}},
        {"gradual D = d",
         [] { return new TGradualEnlargementCalculationForm; },
         [](TFittingCalculationForm &f) { static_cast<TGradualCalculationForm &>(f).LargeDiameterEdit->setText("1"); },
         "0.00",
         "0.0°",
         {}},
        {"entrance 0.24/4", [] { return new Entrance; }, none, "0.15", "0.06", {}},
        // Nearly sharp: the sharp edge's loss, not none.
        {"entrance r/d 0.005", [] { return new Entrance; }, entrance("0.02", "4"), "0.50", "0.01", {}},
        {"entrance r/d 0.0001", [] { return new Entrance; }, entrance("0.001", "10"), "0.50", "0.00", {}},
        {"entrance r/d 0.01", [] { return new Entrance; }, entrance("0.04", "4"), "0.45", "0.01", {}},
        {"entrance r/d 0.5", [] { return new Entrance; }, entrance("2", "4"), "0.04", "0.50", {}},
    };
    // SCOPED_TRACE names the case in any failure. Building the dialogs object inside the loop
    // keeps one case's expected boxes from reaching the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TScriptedDialogs dialogs;
        for (const QString &message : c.messages)
            dialogs.Expect(message == TooSmall ? TDialogKind::Information : TDialogKind::Warning, message);
        std::unique_ptr<TFittingCalculationForm> form(c.make());
        c.enter(*form);
        // Calculate is called directly here, so no focus change commits an entry first. The
        // typed-entry test below clicks the button instead.
        form->Calculate();
        // test::Localised gives the expected number in the form the current locale shows it.
        EXPECT_EQ(form->KResultText(), test::Localised(c.k));
        // A case with an empty `k` must leave the calculation invalid, and any other case must
        // leave it valid.
        EXPECT_EQ(form->CalculationValid(), !c.k.isEmpty());
        QString second;
        // The second readout is picked by the form's dynamic type. The sudden forms have none, so
        // `second` stays empty and their cases must give "".
        if (auto *b = dynamic_cast<Bend *>(form.get()))
            second = b->RatioLabel->text();
        else if (auto *e = dynamic_cast<Entrance *>(form.get()))
            second = e->RatioLabel->text();
        else if (auto *g = dynamic_cast<TGradualCalculationForm *>(form.get()))
            second = g->AngleLabel->text();
        EXPECT_EQ(second, test::Localised(c.second));
    }
}

TEST(FittingCalculators, SuddenContractionAsksAboutLargeRatiosAndRefusesAZeroK)
{
    test::TScriptedDialogs dialogs;
    TSuddenContractionCalculationForm form;
    // When the large-ratio question is answered No, the defaults give no new fitting and no K is
    // shown.
    dialogs.Expect(TDialogKind::Confirmation, LargeRatio, DialogNo);
    form.CreateNewFitting();
    EXPECT_FALSE(form.UseAsNewFitting());
    EXPECT_EQ(form.KResultText(), "");

    // Answered Yes, the same default 4/1 contraction is taken, with its K of 120.00.
    dialogs.Expect(TDialogKind::Confirmation, LargeRatio, DialogYes);
    form.CreateNewFitting();
    EXPECT_TRUE(form.UseAsNewFitting());
    EXPECT_EQ(form.KResultText(), test::Localised("120.00"));

    // The 4/1 result above shows that the default small diameter is 1. A large diameter of 1 makes
    // the ratio 1, and the form refuses that K as invalid.
    form.LargeDiameterEdit->setText("1");
    dialogs.Expect(TDialogKind::Warning,
                   "The K value is not valid.\r\rThe ratio of contraction values may be too large.");
    form.CreateNewFitting();
    EXPECT_FALSE(form.UseAsNewFitting());
    EXPECT_EQ(form.KResultText(), "");

    // A 2/1 contraction gives 6.00 with no question, so a ratio of 2 does not trigger the
    // large-ratio box.
    form.LargeDiameterEdit->setText("2");
    form.CreateNewFitting();
    EXPECT_TRUE(form.UseAsNewFitting());
    EXPECT_EQ(form.KResultText(), test::Localised("6.00"));
}

TEST(FittingCalculators, SteppingTheIncludedAngleWorksOutTheLength)
{
    test::TScriptedDialogs dialogs;
    TGradualContractionCalculationForm form;
    // Each step moves the included angle by one degree from the default of 30.0° and works out a
    // new length. 31° gives 1.803, and two steps down give 29° and 1.933.
    form.StepAngle(true);
    EXPECT_EQ(form.AngleLabel->text(), test::Localised("31.0°"));
    EXPECT_EQ(form.LengthEdit->text(), test::Localised("1.803"));
    form.StepAngle(false);
    form.StepAngle(false);
    EXPECT_EQ(form.AngleLabel->text(), test::Localised("29.0°"));
    EXPECT_EQ(form.LengthEdit->text(), test::Localised("1.933"));

    // Up to 180°: the length becomes 0.000, which the calculation refuses.
    form.LengthEdit->setText("0.001");
    // Stepping up also recalculates; with the length at 0.000 that calculation draws this warning
    // and leaves no K.
    dialogs.Expect(TDialogKind::Warning, InvalidEntry);
    form.StepAngle(true);
    EXPECT_EQ(form.LengthEdit->text(), test::Localised("0.000"));
    EXPECT_EQ(form.KResultText(), "");
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// The titles are compared exactly, including their differing capitals ("K Value", "k Value").
TEST(FittingCalculators, CaptionsAndDefaults)
{
    test::TScriptedDialogs dialogs;
    TLongPipeBendCalculationForm bend;
    TSuddenContractionCalculationForm contraction;
    TSuddenEnlargementCalculationForm enlargement;
    TGradualContractionCalculationForm gradualContraction;
    TGradualEnlargementCalculationForm gradualEnlargement;
    TPipeEntranceCalculationForm entrance;
    EXPECT_EQ(bend.windowTitle(), "Long pipe bend K value");
    EXPECT_EQ(contraction.windowTitle(), "Sudden contraction K value");
    EXPECT_EQ(enlargement.windowTitle(), "Sudden enlargement K value");
    EXPECT_EQ(gradualContraction.windowTitle(), "Gradual contraction K value");
    EXPECT_EQ(gradualEnlargement.windowTitle(), "Gradual enlargement K Value");
    EXPECT_EQ(entrance.windowTitle(), "Pipe entrance k Value");
    EXPECT_EQ(bend.RadiusEdit->text(), "200.00");
    EXPECT_EQ(gradualEnlargement.LengthEdit->text(), "1.866");
    EXPECT_EQ(entrance.RadiusEdit->text(), "0.24");
    EXPECT_TRUE(bend.MmRadioButton->isChecked());
}

TEST(FittingCalculators, LeavingABadBoxPutsZeroInItAndWarnsBesideIt)
{
    test::TScriptedDialogs dialogs;
    TPipeEntranceCalculationForm form;
    // The timer runs inside exec below, so these steps act on the form while it is open. The final
    // reject ends exec.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(form.KResultText(), "");
        form.Calculate();
        EXPECT_EQ(form.KResultText(), test::Localised("0.15"));
        // Any change takes the result back.
        form.DiameterEdit->setText("4.0");
        EXPECT_EQ(form.KResultText(), "");
        EXPECT_EQ(form.RatioLabel->text(), "");

        // The form must be the active window for focus changes to reach the edits and run their
        // leave checks.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.RadiusEdit->setFocus();
        form.RadiusEdit->setText("abc");
        dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid");
        // Moving the focus to another box commits "abc": the box refuses it, resets itself to
        // 0.00, and shows one warning.
        form.DiameterEdit->setFocus();
        EXPECT_EQ(form.RadiusEdit->text(), "0.00");
        ASSERT_EQ(dialogs.Boxes.size(), 1u);
        // The warning is placed at the edit's top-left corner within the form, moved by the form's
        // own position, less 60 across and 120 down.
        const QPoint expected = form.RadiusEdit->mapTo(&form, QPoint(0, 0)) + QPoint(form.x() - 60, form.y() - 120);
        // value_or makes a box with no position fail the comparison instead of throwing.
        EXPECT_EQ(dialogs.Boxes[0].Request.Position.value_or(QPoint(-1, -1)), expected);

        // Leaving towards Cancel says nothing.
        form.RadiusEdit->setFocus();
        form.RadiusEdit->setText("");
        form.CancelBitBtn->setFocus();
        EXPECT_EQ(dialogs.Boxes.size(), 1u);
        // Leaving towards Cancel does not check the box, so it keeps the empty text and is not
        // reset to 0.00.
        EXPECT_EQ(form.RadiusEdit->text(), "");
        form.reject();
    });
    form.exec();
    // A form closed by reject, with nothing created, offers no new fitting.
    EXPECT_FALSE(form.UseAsNewFitting());
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// What is typed or pasted into a sudden-change box is read as the box shows
// it, or refused whole. Typed, a key the filter refuses never reaches the
// box ("-5" shows 5 and is read as 5); pasted, the whole text is judged
// ("-5" is refused naming the box).
TEST(FittingCalculators, SuddenFormsReadTypedEntriesAsMeantOrRefuseThem)
{
    const QString largeBelowSmall = "The large diameter value cannot\rbe less than the small diameter";
    struct Case {
        // Worked values: a contraction with a large diameter of 1000 over a small of 100 gives K
        // 4950.00. An enlargement with a small diameter of 500 (typed "-500", whose minus is
        // dropped) under a large of 2000 gives 0.88, and a small of 0.015 gives 1.00.
        bool contraction; // typed into the large box, small "100"; else the small box, large "2000"
        QString typed;
        QString k;
        QStringList messages;
    };
    // Entries starting with "^" are the pasted cases, and each one is judged as a whole text.
    const std::vector<Case> cases = {
        {true, "1000", "4950.00", {}},
        {true, "0.015", "", {largeBelowSmall}},
        // Exponent notation is not a plain number: refused whole like a pasted
        // "-5".
        // The click on Calculate commits the entry first; the box refuses it,
        // shows what it held (nothing), and the click is spent.
        {true, "1e3", "", {InvalidEntry + ": LargeDiameterEdit"}},
        {true, "1.5E-2", "", {InvalidEntry + ": LargeDiameterEdit"}},
        // The minus never reaches the box: 5, below the small diameter.
        {true, "-5", "", {largeBelowSmall}},
        {true, "^-5", "", {InvalidEntry + ": LargeDiameterEdit"}},
        {true, "^1e3", "", {InvalidEntry + ": LargeDiameterEdit"}},
        {true, "^ 1000 ", "4950.00", {}},
        {true, "", "", {InvalidEntry, largeBelowSmall}},
        {true, "abc", "", {InvalidEntry, largeBelowSmall}},
        {false, "1000", "0.56", {}},
        {false, "0.015", "1.00", {}},
        {false, "1e3", "", {InvalidEntry + ": SmallDiameterEdit"}},
        {false, "1.5E-2", "", {InvalidEntry + ": SmallDiameterEdit"}},
        {false, "-500", "0.88", {}},
        {false, "^-5", "", {InvalidEntry + ": SmallDiameterEdit"}},
        {false, "^5 mm", "", {InvalidEntry + ": SmallDiameterEdit"}},
        {false, "", "", {InvalidEntry}},
        {false, "abc", "", {InvalidEntry}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.contraction ? "contraction, large box " : "enlargement, small box ") + c.typed.toStdString());
        test::TScriptedDialogs dialogs;
        for (const QString &message : c.messages)
            dialogs.Expect(TDialogKind::Warning, message);
        std::unique_ptr<TFittingCalculationForm> form;
        // The box under test: the large box of a contraction or the small box of an enlargement.
        // The form's other diameter is set before this.
        TRightEdit *box = nullptr;
        if (c.contraction) {
            auto *contraction = new TSuddenContractionCalculationForm;
            contraction->SmallDiameterEdit->setText("100");
            box = contraction->LargeDiameterEdit;
            form.reset(contraction);
        } else {
            auto *enlargement = new TSuddenEnlargementCalculationForm;
            enlargement->LargeDiameterEdit->setText("2000");
            box = enlargement->SmallDiameterEdit;
            form.reset(enlargement);
        }
        // The box is cleared so that what is typed is all it holds.
        box->clear();
        test::TypeOrPaste(box, test::Localised(c.typed));
        // What the box shows is read before the click, because committing the entry on the click
        // may change it.
        const QString shown = box->text();
        // Clicking the button, and not calling Calculate, moves the focus, which commits the entry
        // before the calculation runs.
        QTest::mouseClick(form->CalculateBitBtn, Qt::LeftButton);
        // A result is worked from what the box showed.
        if (!c.k.isEmpty()) {
            // For an accepted entry, the committed box shows its text trimmed; for example, a
            // paste of " 1000 " becomes "1000".
            EXPECT_EQ(box->text(), shown.trimmed());
        }
        EXPECT_EQ(form->KResultText(), test::Localised(c.k));
        EXPECT_EQ(form->CalculationValid(), !c.k.isEmpty());
        // This check applies only to cases where the box refused the entry.
        if (!c.messages.filter(InvalidEntry).isEmpty()) {
            // Nothing of the refused entry is left to be read at the next try.
            EXPECT_NE(box->text(), "5");
        }
    }
}

} // namespace
} // namespace tessaran
