/*
 * Tests drive the pipe diameter dialog through its own widgets. The fixture writes four small pipe
 * tables into a temporary folder, loads them into a nominal size set and builds the form over that
 * folder. Each test then opens the form through Open, which queues its checks to run while the
 * form is open. Message boxes go through scripted dialogs: a test declares each box it expects,
 * with the button to answer. After the form closes, the tests check the pipe record, the size set
 * and the files left in the folder.
 */
#include "dialogs/Pipe_Diameter_Data_Form.h"

#include <functional>
#include <memory>

#include <QLocale>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/String_Grid_Procedures.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/Stream.h"
#include "support/Recording_Main_Window.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Typed_Entry.h"
#include "support/qt/Stored_Text_Typing.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// QTest delivers a real left press and release, so the button's clicked signal fires as it would
// for a user.
void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Table rows in inches: material, schedule, roughness, nominal mm, texts, wall, OD, weight lb/ft.
const char *const DefaultSizes = "1.05~|~~|~\n"
                                 "Steel ANSI~|~STD~|~0.001771654~|~80~|~80 mm~|~3\"~|~0.216~|~3.5~|~7.58\n"
                                 "Steel ANSI~|~STD~|~0.001771654~|~100~|~100 mm~|~4\"~|~0.237~|~4.5~|~10.79\n"
                                 "Steel ANSI~|~STD~|~0.001771654~|~150~|~150 mm~|~6\"~|~0.280~|~6.625~|~18.97\n";
// Its material and schedule match the fixture's pipe, so a normal opening loads this table. Its
// sizes are 3", 4" and 6" (80, 100 and 150 mm).
const char *const Sch40 = "1.05~|~~|~\n"
                          "Steel ANSI~|~Sch 40~|~0.001771654~|~80~|~80 mm~|~3\"~|~0.216~|~3.5~|~7.58\n"
                          "Steel ANSI~|~Sch 40~|~0.001771654~|~100~|~100 mm~|~4\"~|~0.237~|~4.5~|~10.79\n"
                          "Steel ANSI~|~Sch 40~|~0.001771654~|~150~|~150 mm~|~6\"~|~0.280~|~6.625~|~18.97\n";
// Only 125 and 150 sizes. The 125 row's outside diameter, 5.563 inch, is 141.3 mm, which
// SavePipe's look-up test types in.
const char *const Sch80 = "1.05~|~~|~\n"
                          "Steel ANSI~|~Sch 80~|~0.001771654~|~125~|~125 mm~|~5\"~|~0.375~|~5.563~|~20.78\n"
                          "Steel ANSI~|~Sch 80~|~0.001771654~|~150~|~150 mm~|~6\"~|~0.432~|~6.625~|~28.57\n";
// One row with a much smaller roughness: 0.000005 inch is 0.000127 mm, shown as "0.0001 (mm)" at
// four places.
const char *const Pvc = "1.05~|~~|~\n"
                        "PVC~|~Sch 40~|~0.000005000~|~50~|~50 mm~|~2\"~|~0.154~|~2.375~|~0.7\n";

// Each test gets a fresh folder, size set, form and pipe, so files written by one test never reach
// another.
class PipeDiameterDataForm : public ::testing::Test {
protected:
    // The tables are written before the size set loads them, and both happen before the form is
    // built over the same folder.
    PipeDiameterDataForm()
    {
        folder = root.filePath("PipeTables");
        QDir().mkpath(folder);
        Write("Default_Nominal_Sizes.trpin", DefaultSizes);
        Write("Steel_ANSI_Sch40.trpi", Sch40);
        Write("Steel_ANSI_Sch80.trpi", Sch80);
        Write("PVC_Sch40.trpi", Pvc);
        sizes.LoadFromPipeDiameterSetData(folder.toStdString(), nullptr, nullptr);
        // The recording main window is passed to the form; the add-size test later reads its
        // recorded splash texts.
        form = std::make_unique<TPipeDiameterDataForm>(folder.toStdString(), &mainWindow);
        pipe.Name = "P1";
        pipe.Material = "Steel ANSI";
        pipe.ScheduleClass = "Sch 40";
        // 0.1 m is 100 mm, or 3.937 inch at three places (0.1 / 0.0254 = 3.93701) when the form
        // opens in inches.
        pipe.InnerDiameter_m = 0.1;
        // 0.045 mm, or 0.001772 inch (0.045 / 25.4 = 0.0017717), the value the imperial roughness
        // label shows.
        pipe.InnerRoughness_m = 0.000045;
    }
    // An ASSERT inside a void helper ends only this helper on failure; the test that called it
    // carries on with the failure recorded.
    void Write(const QString &name, const QByteArray &text)
    {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Gives an empty array when the file cannot be opened, so a missing file compares unequal to
    // any real contents.
    QByteArray Read(const QString &name)
    {
        QFile file(folder + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The zero-delay timer runs user once event processing starts, whether inside the opening call
    // or in the processEvents that follows. Either way it runs before Open returns, which keeps
    // the by-reference capture of user valid.
    void Open(const std::function<void(TPipeDiameterDataForm &)> &user, bool metric = true, bool chooseMaterial = false)
    {
        QTimer::singleShot(0, [&] {
            user(*form);
            // A callback that leaves the form open gets it rejected, so the opening call can
            // return and the test goes on.
            if (form->isVisible())
                form->reject();
        });
        // 7 is the pipe id the title shows as "( Pipe Id: 7 )". metric picks the units the form
        // opens in, and chooseMaterial asks for the material screen straight away.
        form->OpenPipeDiameterManager(sizes, pipe, 7, metric, chooseMaterial);
        // Flushes events still queued after the form closes, such as a timer that never fired
        // because the call did not wait.
        QApplication::processEvents();
    }
    // Makes row r of a grid current.
    static void PickRow(TStringGridWidget *grid, int r) { grid->setCurrentCell(r - 1, 0); }
    // Data rows start at 1 because row 0 of Cells holds the column titles. 0 means "not found",
    // which is why callers assert a result above 0.
    static int MaterialRow(TPipeDiameterDataForm &f, const QString &material)
    {
        for (int r = 1; r < f.FileListStringGrid->RowCount(); ++r)
            if (f.FileListStringGrid->Cells(0, r) == material)
                return r;
        return 0;
    }

    // Deleting the temporary directory at teardown removes every table the test wrote or changed.
    QTemporaryDir root;
    QString folder;
    // Each Expect queues one message box with the button it is answered with. AllShown tells
    // whether every queued box was shown.
    test::TScriptedDialogs dialogs;
    test::TRecordingMainWindow mainWindow;
    TPipeNominalSizeSet sizes{500, 5000};
    // Members are destroyed in reverse order, so the form goes before the size set and the main
    // window it was given.
    std::unique_ptr<TPipeDiameterDataForm> form;
    TPipe pipe;
};

// CompleteDiameterData fills the one missing or disagreeing value of bore, wall and outside
// diameter, once the user confirms. Example: bore 100 plus two walls of 5 gives outside diameter
// 110.000. With two values missing it asks nothing and returns false.
TEST_F(PipeDiameterDataForm, CompleteDiameterDataOffersWhatIsMissing)
{
    // The texts use \r as line breaks. Localised turns the decimal points into the current
    // locale's separator.
    const QString askOutside = test::Localised("Outside Diameter is not set.\rSet Outside Diameter to: 110.000\rbased on Internal "
                               "Diameter and Wall Thickness?");
    const QString askInside = test::Localised("Internal Diameter is not set.\rSet Internal Diameter to:100.000\rbased on Outside "
                              "Diameter and Wall Thickness?");
    const QString askWall = test::Localised("Wall Thickness is not set.\rSet Wall Thickness to:5.000\rbased on Internal Diameter and "
                            "Outside Diameter?");
    const QString askConsistent = test::Localised("Outside Diameter does not equate with other data.\rSet Outside Diameter "
                                  "to:110.000\rbased on Internal Diameter and Wall Thickness?");
    struct Case {
        QString i, w, o;
        const QString *question;
        TDialogButton answer;
        bool result;
        QString iAfter, wAfter, oAfter;
    };
    // 110.05 passes without a question while 110.1 is asked about, so the agreement tolerance lies
    // between 0.05 and 0.1 mm. The inside case gives 110 − 2×5 = 100.000, and the wall case gives
    // (110 − 100) / 2 = 5.000.
    const Case cases[] = {
        {"100", "5", "", &askOutside, DialogYes, true, "100", "5", "110.000"},
        {"100", "5", "", &askOutside, DialogNo, false, "100", "5", ""},
        {"100", "5", "110.1", &askConsistent, DialogNo, false, "100", "5", "110.1"},
        {"100", "5", "110.1", &askConsistent, DialogYes, true, "100", "5", "110.000"},
        {"100", "5", "110.05", nullptr, DialogOk, true, "100", "5", "110.05"},
        {"", "5", "110", &askInside, DialogYes, true, "100.000", "5", "110"},
        {"100", "", "110", &askWall, DialogYes, true, "100", "5.000", "110"},
        {"100", "", "", nullptr, DialogOk, false, "100", "", ""},
    };
    TPipeDiameterDataForm &f = *form;
    // The cases run one after another on the same unopened form; each sets all three boxes, so no
    // case inherits another's text.
    for (const Case &c : cases) {
        if (c.question)
            dialogs.Expect(TDialogKind::Confirmation, *c.question, c.answer);
        // Typed gives the text with the locale's separator, as a user would type it.
        f.NewInternalDiameterEdit->setText(test::Typed(c.i));
        f.NewWallThicknessEdit->setText(test::Typed(c.w));
        f.NewOutsideDiameterEdit->setText(test::Typed(c.o));
        EXPECT_EQ(f.CompleteDiameterData(f.NewInternalDiameterEdit, f.NewWallThicknessEdit, f.NewOutsideDiameterEdit),
                  c.result)
            << c.i.toStdString() << "/" << c.w.toStdString() << "/" << c.o.toStdString();
        EXPECT_EQ(f.NewInternalDiameterEdit->text(), test::Localised(c.iAfter));
        EXPECT_EQ(f.NewWallThicknessEdit->text(), test::Localised(c.wAfter));
        EXPECT_EQ(f.NewOutsideDiameterEdit->text(), test::Localised(c.oAfter));
        // Checked after each case, so an unshown or extra question is pinned to the case that
        // caused it.
        EXPECT_TRUE(dialogs.AllShown());
    }
}

// Opens in inches, then switches to millimetres and checks that the boxes, the grid and the
// roughness label are all converted.
TEST_F(PipeDiameterDataForm, OpensOnThePipesTableAndSwitchesUnits)
{
    Open(
        [](TPipeDiameterDataForm &f) {
            EXPECT_FALSE(f.ChooseMaterialScreenShown());
            EXPECT_EQ(f.PipeIdLabel->text(), "( Pipe Id: 7 )");
            EXPECT_EQ(f.LoadedFileName(), "Steel_ANSI_Sch40.trpi");
            EXPECT_EQ(f.PipeDiameterTitleLabel->text(), "Steel ANSI Sch 40");
            EXPECT_EQ(f.RoughnessLabel->text(), test::Localised(", IR= 0.001772 inch"));
            EXPECT_EQ(f.PipeDiameterDataStringGrid->Cells(0, 2), "4\"");
            EXPECT_EQ(f.PipeDiameterDataStringGrid->Cells(3, 2), test::Localised("4.500"));
            EXPECT_EQ(f.PipeDiameterDataStringGrid->Cells(2, 0), "Wall Thick.\ninch");
            // formatFixed(3, …) gives the bore in inches to three places, the same way the form
            // formats it.
            EXPECT_EQ(f.InternalDiameterEdit->text(), QString::fromStdString(formatFixed(3, 0.1 / 0.0254)));

            // These values are written straight into the boxes with setText, so they are not typed
            // in the locale's format.
            f.InternalDiameterEdit->setText("4");
            f.WeightEdit->setText("10");
            f.WallThicknessEdit->setText("");
            f.OutsideDiameterEdit->setText("x");
            Click(f.MetricRadioButton);
            // 4 inch × 25.4 = 101.600 mm. 10 lb/ft becomes 14.8816 kg/m, and the empty and
            // non-numeric boxes stay as they were.
            EXPECT_EQ(f.InternalDiameterEdit->text(), test::Localised("101.600"));
            EXPECT_EQ(f.WeightEdit->text(), test::Localised("14.8816"));
            EXPECT_EQ(f.WallThicknessEdit->text(), "");
            EXPECT_EQ(f.OutsideDiameterEdit->text(), "x");
            EXPECT_EQ(f.PipeDiameterDataStringGrid->Cells(3, 2), test::Localised("114.300"));
            EXPECT_EQ(f.PipeDiameterDataStringGrid->Cells(0, 2), "100 mm");
            EXPECT_EQ(f.PipeDiameterDataStringGrid->Cells(2, 0), "Wall Thick.\nmm");
            EXPECT_EQ(f.RoughnessLabel->text(), test::Localised(", IR= 0.0450 mm"));

            // A typed diameter reaches the form when the entry is committed:
            // until then the volume shown stands; leaving the box fills it.
            const QString volume = f.ChosenSizeStringGrid->Cells(5, 1);
            // keyClicks only edits the box. The volume cell keeps its old value until the entry is
            // committed.
            f.InternalDiameterEdit->setFocus();
            f.InternalDiameterEdit->selectAll();
            QTest::keyClicks(f.InternalDiameterEdit, "100");
            EXPECT_EQ(f.ChosenSizeStringGrid->Cells(5, 1), volume);
            // Leaving the box (the window is not active here, so the focus
            // change is not delivered): its commit, then its signal.
            f.WallThicknessEdit->setFocus();
            CommitNumericEntry(f.InternalDiameterEdit);
            emit f.InternalDiameterEdit->editingFinished();
            // 0.7854 is π/4 to four places, the value the 100 mm bore gives here.
            EXPECT_EQ(f.ChosenSizeStringGrid->Cells(5, 1), test::Localised("0.7854"));

            // Transfer flashes the band silver for half a second.
            PickRow(f.PipeDiameterDataStringGrid, 3);
            // Row 3 is the 6" size. Its 6.625 inch outside diameter becomes 168.275 mm.
            Click(f.TransferSelectedSizeButton);
            EXPECT_EQ(f.OutsideDiameterEdit->text(), test::Localised("168.275"));
            EXPECT_EQ(f.SelectedPipeDataPanel->palette().color(QPalette::Window), QColor(192, 192, 192));
            // 700 ms is more than the half-second flash, so the panel is back to its light blue
            // colour.
            QTest::qWait(700);
            EXPECT_EQ(f.SelectedPipeDataPanel->palette().color(QPalette::Window), QColor(227, 243, 255));
        },
        false);
}

// A pipe whose material and schedule match no table gets a warning. The form opens on the material
// screen, but the Sch 40 sizes stay loaded behind it.
TEST_F(PipeDiameterDataForm, AnUnknownMaterialOpensOnTheChooseMaterialScreen)
{
    pipe.Material = "Unobtainium";
    pipe.ScheduleClass = "X";
    dialogs.Expect(TDialogKind::Warning,
                   "Material 'Unobtainium/X' not found in pipe database.\r\rPipe Database will open on 'Choose "
                   "Material' screen.\rYou can then select a new material or click on 'Cancel' in order to keep "
                   "existing pipe data.\r");
    Open([](TPipeDiameterDataForm &f) {
        EXPECT_TRUE(f.ChooseMaterialScreenShown());
        EXPECT_EQ(f.LoadedFileName(), "Steel_ANSI_Sch40.trpi");
        // Three pipes: the fallback is the full Sch 40 table even though the material was not
        // found.
        EXPECT_EQ(f.SizeSet().PipeCount, 3);
        EXPECT_FALSE(f.SavePipeButton->isEnabled());
        EXPECT_EQ(f.FileListStringGrid->width(), 521);
        // Three materials, one per .trpi file. The default sizes file, with its .trpin extension,
        // is not listed.
        EXPECT_EQ(f.MaterialList().size(), 3);
        EXPECT_EQ(f.FileListStringGrid->Cells(0, 1), "PVC");
        // The roughness in the opening's units (the tables hold inches).
        EXPECT_EQ(f.FileListStringGrid->Cells(2, 1), test::Localised("0.0001 (mm)"));
        // Ranges in the units of the opening.
        EXPECT_EQ(f.FileListStringGrid->Cells(3, 2), "80 mm - 150 mm");
        // Cancel: the sizes screen over the fallback sizes.
        Click(f.ChooseMaterialCancelButton);
        // Cancelling leaves the material screen and lets Save be used again on the fallback sizes.
        EXPECT_FALSE(f.ChooseMaterialScreenShown());
        EXPECT_TRUE(f.SavePipeButton->isEnabled());
    });
    // Asked for the screen: no warning.
    Open([](TPipeDiameterDataForm &f) { EXPECT_TRUE(f.ChooseMaterialScreenShown()); }, true, true);
}

// The material list shows each table's roughness in the units the dialog
// opened in, each time the list is shown and after a material is added,
// as the size list and the pipe band do.
TEST_F(PipeDiameterDataForm, TheMaterialListShowsRoughnessInTheOpeningsUnits)
{
    // The same 0.02 is typed in each unit. Millimetres show four places and inches six: 0.045 mm
    // shows as 0.001772 inch.
    const struct {
        bool Metric;
        const char *Steel, *Pvc, *NewMaterial;
    } cases[] = {{true, "0.0450 (mm)", "0.0001 (mm)", "0.0200 (mm)"},
                 {false, "0.001772 (inch)", "0.000005 (inch)", "0.020000 (inch)"}};
    // The folder is kept across both cases, so each case adds a different name; a second "Copper"
    // would be refused as already existing.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Metric ? "metric" : "imperial");
        Open(
            [&](TPipeDiameterDataForm &f) {
                // The list is reached from the sizes screen here, so it is built again for each
                // opening's units.
                Click(f.ChangeMaterialButton);
                ASSERT_TRUE(f.ChooseMaterialScreenShown());
                EXPECT_EQ(f.FileListStringGrid->Cells(2, MaterialRow(f, "PVC")), test::Localised(c.Pvc));
                EXPECT_EQ(f.FileListStringGrid->Cells(2, MaterialRow(f, "Steel ANSI")), test::Localised(c.Steel));
                // Typed in the same units, a new material is listed in them.
                Click(f.AddNewMaterialButton);
                QTest::keyClicks(f.NewMaterialEdit, c.Metric ? "Copper" : "Brass");
                QTest::keyClicks(f.NewScheduleEdit, "K");
                QTest::keyClicks(f.NewRoughnessEdit, test::Localised("0.02"));
                Click(f.SaveNewMaterialButton);
                // ASSERT_GT stops the case if the new material is missing, because row 0 would be
                // the title row.
                const int added = MaterialRow(f, c.Metric ? "Copper" : "Brass");
                ASSERT_GT(added, 0);
                EXPECT_EQ(f.FileListStringGrid->Cells(2, added), test::Localised(c.NewMaterial));
                Click(f.ChooseMaterialCancelButton);
            },
            c.Metric);
    }
}

// Both refusals keep the form open, and Cancel then leaves the pipe as it was.
TEST_F(PipeDiameterDataForm, SavePipeChecksAndLooksUpTheNominalSize)
{
    dialogs.Expect(TDialogKind::Information, "The Internal Roughness must be set.");
    dialogs.Expect(TDialogKind::Information, "The Internal Diameter must be set.");
    Open([](TPipeDiameterDataForm &f) {
        f.RoughnessEdit->clear();
        Click(f.SavePipeButton);
        EXPECT_TRUE(f.isVisible());
        f.RoughnessEdit->setText("0.05");
        // A bore of 0 counts as not set, just like an empty box.
        f.InternalDiameterEdit->setText("0");
        Click(f.SavePipeButton);
        EXPECT_TRUE(f.isVisible());
        f.InternalDiameterEdit->setText("120");
        Click(f.CancelButton);
    });
    EXPECT_DOUBLE_EQ(pipe.InnerDiameter_m, 0.1);
    EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, 0.000045);

    // The schedule box enters the look-up: 120 mm in Sch 80 is the 125 size,
    // the first whose outside diameter exceeds it.
    dialogs.Expect(TDialogKind::Confirmation,
                   test::Localised("Outside Diameter does not equate with other data.\rSet Outside Diameter to:130.000\rbased on "
                                   "Internal Diameter and Wall Thickness?"),
                   DialogNo);
    dialogs.Expect(TDialogKind::Confirmation,
                   "The data may be incomplete or may not be correct.\rDo you wish to continue with the save "
                   "operation?",
                   DialogYes);
    // Bore 120 plus two walls of 5 is 130, which disagrees with 141.3. That question is answered
    // No, and the empty weight then brings up the incomplete-data question.
    Open([](TPipeDiameterDataForm &f) {
        f.ScheduleEdit->setText("Sch 80");
        f.InternalDiameterEdit->setText("120");
        f.WallThicknessEdit->setText("5");
        f.OutsideDiameterEdit->setText("141.3");
        f.WeightEdit->setText("");
        Click(f.SavePipeButton);
        EXPECT_FALSE(f.isVisible());
    });
    // The typed 141.3 outside diameter is kept because the correction was declined. The empty
    // weight is saved as 0.
    EXPECT_DOUBLE_EQ(pipe.InnerDiameter_m, 0.12);
    EXPECT_EQ(pipe.ScheduleClass, "Sch 80");
    EXPECT_EQ(pipe.NominalDiameterMetric, 125);
    EXPECT_EQ(pipe.NominalDiameterImperialString, "5\"");
    EXPECT_DOUBLE_EQ(pipe.WeightPerMetre_kg, 0);
    EXPECT_NEAR(pipe.OuterDiameter_m, 0.1413, 1e-12);
}

// This test covers the material and size editing screens and checks the results on disk. A blank
// name, then a blank roughness, are refused first. A name that leads out of the folder cannot be
// created. A second "Cu" is refused as a duplicate.
TEST_F(PipeDiameterDataForm, MaterialAndSizeEditsReachTheirFiles)
{
    // Kept so the test can later show that adding a user size leaves the standard table
    // byte-for-byte unchanged.
    const QByteArray sch40 = Read("Steel_ANSI_Sch40.trpi");
    dialogs.Expect(TDialogKind::Information, "The new material type cannot be blank.");
    dialogs.Expect(TDialogKind::Information, "The Internal Roughness cannot be blank.");
    dialogs.Expect(TDialogKind::Warning,
                   "Cannot create new material file.\r\rIt may be that the filename contains invalid characters or "
                   "\rit could be related to a file permissions problem.");
    dialogs.Expect(TDialogKind::Warning,
                   "This material already exists.\rCannot create another material with the same name.");
    dialogs.Expect(TDialogKind::Confirmation,
                   "Add new pipe data to Pipe diameter database.\rProceed with this operation?", DialogYes);
    Open([&](TPipeDiameterDataForm &f) {
        Click(f.ChangeMaterialButton);
        Click(f.AddNewMaterialButton);
        EXPECT_TRUE(f.NewMaterialPanel->isVisible());
        EXPECT_EQ(f.FileListStringGrid->height(), 251);
        // The boxes are still empty here, so this click brings up the blank-name message.
        Click(f.SaveNewMaterialButton);
        f.NewMaterialEdit->setText("Cu");
        Click(f.SaveNewMaterialButton);
        f.NewRoughnessEdit->setText("0.0015");
        // A name that would lead out of the folder is refused.
        f.NewMaterialEdit->setText("../Cu");
        Click(f.SaveNewMaterialButton);
        f.NewMaterialEdit->setText("Cu");
        f.NewScheduleEdit->setText("Type K");
        // The fields keep "Cu" after this save, which is why the next Add and Save bring up the
        // duplicate warning.
        Click(f.SaveNewMaterialButton);
        EXPECT_FALSE(f.NewMaterialPanel->isVisible());
        EXPECT_EQ(f.FileListStringGrid->Row(), MaterialRow(f, "Cu"));
        EXPECT_EQ(f.FileListStringGrid->Cells(3, MaterialRow(f, "Cu")), " - ");
        Click(f.AddNewMaterialButton);
        Click(f.SaveNewMaterialButton);
        Click(f.NewMaterialCancelButton);
        // Back on the sizes still shown: a size added now belongs to their
        // table, not to the material just created.
        Click(f.ChooseMaterialCancelButton);
        EXPECT_EQ(f.LoadedFileName(), "Steel_ANSI_Sch40.trpi");
        Click(f.AddNewSizeButton);
        // Changing material is blocked while a new size is being entered and allowed again once it
        // is added.
        EXPECT_FALSE(f.ChangeMaterialButton->isEnabled());
        f.NewOutsideDiameterEdit->setText("200");
        f.NewWallThicknessEdit->setText("8");
        // The typed bore, 184.05, disagrees slightly with 200 − 2×8 = 184, yet no question is
        // expected; the stored bore is 184.
        f.NewInternalDiameterEdit->setText("184.05");
        f.NewWeightEdit->setText("40");
        Click(f.AddNewEntryButton);
        EXPECT_TRUE(f.ChangeMaterialButton->isEnabled());
        ASSERT_EQ(f.SizeSet().PipeCount, 4);
        EXPECT_EQ(f.SizeSet().GetPipeDiameterFileType(4), PipeFileUser);
        // The stored bore is the outside diameter less two walls.
        EXPECT_NEAR(f.SizeSet().GetPipeDiameterData(4).InnerDiameter_m, 0.184, 1e-12);
    });
    // The created material's file name is "UserMaterial" followed by the material name.
    EXPECT_EQ(QDir(folder).entryList({"UserMaterial*"}), QStringList{"UserMaterialCu.trpi"});
    const QList<QByteArray> lines = Read("UserMaterialCu.trpi").split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("1.05~|~UserMaterialCu.trpi~|~")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Cu~|~Type K~|~")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("~|~-1~|~")) << lines[1].toStdString();
    EXPECT_EQ(Read("Steel_ANSI_Sch40.trpi"), sch40);
    // The added size goes into a .trpiu file next to the table: one header line and one size row.
    const QByteArray user = Read("Steel_ANSI_Sch40.trpiu");
    EXPECT_EQ(user.count('\n'), 2);
    // 200 mm / 25.4 = 7.874016 inch.
    EXPECT_TRUE(user.contains("~|~7.874016")) << user.toStdString(); // 200 mm in inches
    EXPECT_FALSE(mainWindow.SplashTexts.empty());

    // A standard size removed: only the ".trpi" file changes.
    dialogs.Expect(TDialogKind::Confirmation,
                   "This is a standard pipe size it will be permanently removed.\rThis action cannot be "
                   "reversed.\r\rContinue with removal?",
                   DialogYes);
    // This reopening shows Sch 40 again. Row 1 is its 80 mm size, which is a standard size, so
    // removing it rewrites the .trpi.
    Open([&](TPipeDiameterDataForm &f) {
        PickRow(f.PipeDiameterDataStringGrid, 1);
        Click(f.RemoveEntryButton);
        EXPECT_EQ(f.SizeSet().PipeCount, 3);
        // After the removal, the current row stays on row 1, now the 100 mm size.
        EXPECT_EQ(f.PipeDiameterDataStringGrid->Row(), 1);
    });
    const QByteArray trimmed = Read("Steel_ANSI_Sch40.trpi");
    EXPECT_NE(trimmed, sch40);
    EXPECT_FALSE(trimmed.contains("~|~80~|~"));
    EXPECT_TRUE(trimmed.contains("~|~100~|~"));
    EXPECT_EQ(Read("Steel_ANSI_Sch40.trpiu"), user);

    // Removing a material: the question begins with an empty line unless the
    // file is a user material; row 0 removes nothing.
    dialogs.Expect(TDialogKind::Confirmation,
                   "ALL pipe size data for this material will be permanently removed.\rThis action cannot be "
                   "reversed.\r\rDo you wish to continue with removal?",
                   DialogYes);
    dialogs.Expect(TDialogKind::Confirmation,
                   "\rALL pipe size data for this material will be permanently removed.\rThis action cannot be "
                   "reversed.\r\rDo you wish to continue with removal?",
                   DialogYes);
    // Clearing the selection first makes the first removal click ask nothing. Then Cu, a user
    // material, is removed without the leading empty line, and the first "Steel ANSI" row, the Sch
    // 40 table, is removed with it.
    Open(
        [&](TPipeDiameterDataForm &f) {
            StringGridClearSelection(f.FileListStringGrid);
            f.FileListStringGrid->setCurrentItem(nullptr);
            Click(f.RemoveMaterialButton);
            PickRow(f.FileListStringGrid, MaterialRow(f, "Cu"));
            Click(f.RemoveMaterialButton);
            PickRow(f.FileListStringGrid, MaterialRow(f, "Steel ANSI"));
            Click(f.RemoveMaterialButton);
        },
        true, true);
    // Removing Sch 40 also deletes its .trpiu user sizes, while the Sch 80 table of the same
    // material stays.
    EXPECT_FALSE(QFile::exists(folder + "/UserMaterialCu.trpi"));
    EXPECT_FALSE(QFile::exists(folder + "/Steel_ANSI_Sch40.trpi"));
    EXPECT_FALSE(QFile::exists(folder + "/Steel_ANSI_Sch40.trpiu"));
    EXPECT_TRUE(QFile::exists(folder + "/Steel_ANSI_Sch80.trpi"));
}

// One bad field in the user sizes file makes the whole table fail. The standard Sch 40 rows are
// not loaded either.
TEST_F(PipeDiameterDataForm, TablesLoadWholeOrNotAtAll)
{
    Write("Steel_ANSI_Sch40.trpiu", "1.05~|~~|~\nSteel ANSI~|~Sch 40~|~not a number~|~\n");
    dialogs.Expect(TDialogKind::Warning, "Cannot load pipe and diameter data. File is not valid.\r");
    Open([](TPipeDiameterDataForm &f) {
        EXPECT_EQ(f.SizeSet().PipeCount, 0);
        // Row 0 is hidden when the table has no sizes.
        EXPECT_TRUE(f.PipeDiameterDataStringGrid->isRowHidden(0));
        // Nothing on show: no size can be written anywhere.
        Click(f.RemoveEntryButton);
    });
}

// A new user material's roughness has no confirmation, while each size added to it asks once. The
// first size is 110 − 2×10 = 90 and the second 160 − 2×14.6 = 130.8.
TEST_F(PipeDiameterDataForm, UserMaterialFromCreationToAPipe)
{
    dialogs.Expect(TDialogKind::Confirmation,
                   "Add new pipe data to Pipe diameter database.\rProceed with this operation?", DialogYes);
    dialogs.Expect(TDialogKind::Confirmation,
                   "Add new pipe data to Pipe diameter database.\rProceed with this operation?", DialogYes);
    Open([&](TPipeDiameterDataForm &f) {
        Click(f.ChangeMaterialButton);
        Click(f.AddNewMaterialButton);
        f.NewMaterialEdit->setText("HDPE");
        f.NewScheduleEdit->setText("PN10");
        f.NewRoughnessEdit->setText("0.007");
        Click(f.SaveNewMaterialButton);
        // Choosing the new material loads its empty table and copies its name and roughness into
        // the pipe boxes.
        Click(f.SelectMaterialButton);
        EXPECT_FALSE(f.ChooseMaterialScreenShown());
        EXPECT_EQ(f.LoadedFileName(), "UserMaterialHDPE.trpi");
        EXPECT_EQ(f.MaterialEdit->text(), "HDPE");
        EXPECT_EQ(f.RoughnessEdit->text(), test::Localised("0.007000"));
        EXPECT_TRUE(f.PipeDiameterDataStringGrid->isRowHidden(0));
        for (const auto &[od, wall] : {std::pair{"110", "10"}, std::pair{"160", "14.6"}}) {
            Click(f.AddNewSizeButton);
            f.NewOutsideDiameterEdit->setText(od);
            f.NewWallThicknessEdit->setText(wall);
            // QLocale formats the bore with the locale's separator, so it reads back as the same
            // number.
            f.NewInternalDiameterEdit->setText(QLocale().toString(QString(od).toDouble() - 2 * QString(wall).toDouble()));
            f.NewWeightEdit->setText("3");
            Click(f.AddNewEntryButton);
        }
        ASSERT_EQ(f.SizeSet().PipeCount, 2);
        EXPECT_EQ(f.SizeSet().GetPipeDiameterData(1).Material, "HDPE");
        PickRow(f.PipeDiameterDataStringGrid, 2);
        // Row 2 is the 160 size, whose bore is 130.800 mm.
        Click(f.TransferSelectedSizeButton);
        EXPECT_EQ(f.InternalDiameterEdit->text(), test::Localised("130.800"));
        Click(f.SavePipeButton);
    });
    // The new material's name, schedule and roughness reach the pipe together with the bore.
    EXPECT_NEAR(pipe.InnerDiameter_m, 0.1308, 1e-12);
    EXPECT_EQ(pipe.Material, "HDPE");
    EXPECT_EQ(pipe.ScheduleClass, "PN10");
    EXPECT_NEAR(pipe.InnerRoughness_m, 0.000007, 1e-12);
    EXPECT_TRUE(QFile::exists(folder + "/UserMaterialHDPE.trpiu"));
    // The program's size set was reloaded with the new rows.
    bool found = false;
    // Row indices run from 1 to PipeCount inclusive.
    for (int i = 1; i <= sizes.PipeCount; ++i) {
        const TPipeNominalSizeData row = sizes.getPipeNominalSizeData(i);
        // The tables hold inches to 7 significant digits.
        if (std::abs(row.OuterDiameter_m - 0.16) < 1e-6 && std::abs(row.InnerRoughness_m - 0.000007) < 1e-9)
            found = true;
    }
    // Stored in inches, 160 mm is 6.299213 inch, which comes back as 0.16 m within 1e-6.
    EXPECT_TRUE(found);
}

// Pipe tables hold materials and schedules in code page 1252: the first
// character they cannot hold is named as it is typed, for the chosen
// material and for a new one.
TEST_F(PipeDiameterDataForm, MaterialsAndSchedulesNameACharacterTheFileCannotHold)
{
    Open([&](TPipeDiameterDataForm &f) {
        // In every case here, the named character is the first character of the typed text.
        test::ExpectCharacterNamedWhenTyped(f.MaterialEdit, QStringLiteral("\u03a7\u03ac\u03bb\u03c5\u03b2\u03b1\u03c2"),
                                            QStringLiteral("\u03a7"));
        test::ExpectCharacterNamedWhenTyped(f.ScheduleEdit, QStringLiteral("\u7b2c40"), QStringLiteral("\u7b2c"));
        Click(f.ChangeMaterialButton);
        Click(f.AddNewMaterialButton);
        test::ExpectCharacterNamedWhenTyped(f.NewMaterialEdit, QStringLiteral("\u9285"), QStringLiteral("\u9285"));
        test::ExpectCharacterNamedWhenTyped(f.NewScheduleEdit, QStringLiteral("\u03a4\u03cd\u03c0\u03bf\u03c2 K"),
                                            QStringLiteral("\u03a4"));
    });
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

// The roughness saved is what the box shows once its entry is committed:
// refused keys never reach the box ("-5" shows and is saved as 5), a text
// that is no plain number (exponents, pasted signs or separators) is
// refused whole by the box when Save takes the focus, and a box left empty
// is refused by the form: never saved as 0.
TEST_F(PipeDiameterDataForm, SavePipeReadsTypedRoughnessAsMeantOrRefusesIt)
{
    // None means the save goes through. ByTheBox is the box's own numeric warning when Save takes
    // the focus. ByTheForm is the form's "must be set" message for a box left empty.
    enum class TRefusal { None, ByTheBox, ByTheForm };
    struct Case {
        QString typed; // into the emptied box
        TRefusal refusal;
        double roughness_m; // when saved
    };
    // A leading "^" marks a pasted entry. Typed keys that are refused are dropped one by one, so
    // "1#5" is left as 15 mm, or 0.015 m. A pasted text that is not a plain number is refused
    // whole.
    const std::vector<Case> cases = {
        {"2", TRefusal::None, 0.002},
        {"0.015", TRefusal::None, 1.5e-5},
        {"-5", TRefusal::None, 0.005},
        {"5-", TRefusal::None, 0.005},
        {"1#5", TRefusal::None, 0.015},
        {"^ 2 ", TRefusal::None, 0.002},
        {"1e3", TRefusal::ByTheBox, 0},
        {"1.5E-2", TRefusal::ByTheBox, 0},
        {"^-5", TRefusal::ByTheBox, 0},
        {"^5-", TRefusal::ByTheBox, 0},
        {"^abc", TRefusal::ByTheBox, 0},
        {"^1#5", TRefusal::ByTheBox, 0},
        {"^2#000", TRefusal::ByTheBox, 0},
        {"", TRefusal::ByTheForm, 0},
        // Letters alone are refused keys: the box stays empty.
        {"abc", TRefusal::ByTheForm, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The pipe is shared by every case, so its roughness is put back to 0.045 mm before each
        // case.
        pipe.InnerRoughness_m = 0.000045;
        // An entry the box refuses is refused when Save takes the focus, and
        // that click does nothing more.
        if (c.refusal == TRefusal::ByTheBox)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Internal Roughness (mm)");
        else if (c.refusal == TRefusal::ByTheForm)
            dialogs.Expect(TDialogKind::Information, "The Internal Roughness must be set.");
        // Filled in while the form is open and checked after it closes.
        QString shown;
        Open([&](TPipeDiameterDataForm &f) {
            f.InternalDiameterEdit->setText(test::Localised("100"));
            f.WallThicknessEdit->setText(test::Localised("5"));
            f.OutsideDiameterEdit->setText(test::Localised("110"));
            f.RoughnessEdit->setFocus();
            f.RoughnessEdit->clear();
            // The box was emptied just before, so only the typed or pasted text decides what it
            // holds.
            test::TypeOrPaste(f.RoughnessEdit, test::Localised(c.typed));
            Click(f.SavePipeButton);
            // A refusal of either kind keeps the form open. A save closes it.
            EXPECT_EQ(f.isVisible(), c.refusal != TRefusal::None);
            shown = f.RoughnessEdit->text();
        });
        EXPECT_TRUE(dialogs.AllShown());
        if (c.refusal != TRefusal::None) {
            // The emptied box is what is put back, so a refusal leaves the text empty.
            EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, 0.000045);
            // A refusal puts back what the box held.
            EXPECT_EQ(shown, "");
            continue;
        }
        // Example: "-5" keeps only the 5, saved as 5 mm, or 0.005 m.
        EXPECT_DOUBLE_EQ(pipe.InnerRoughness_m, c.roughness_m);
        // What is saved is what the box showed, in mm.
        EXPECT_NEAR(test::PointNumber(shown.replace(',', '.')) / 1000, c.roughness_m, 1e-15);
    }
}

// A refused roughness belongs to the entry it was typed in: a size
// transferred afterwards fills the box anew and is saved without retyping.
TEST_F(PipeDiameterDataForm, ARefusedRoughnessDoesNotOutliveItsEntry)
{
    // The box refuses a pasted "-5" itself when Save takes the focus, and
    // that click is spent.
    dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Internal Roughness (mm)");
    // The first Save click is used up by the box's refusal. The transfer then fills the roughness
    // again from the table, so the second Save succeeds.
    Open([](TPipeDiameterDataForm &f) {
        f.RoughnessEdit->setFocus();
        f.RoughnessEdit->selectAll();
        // The "^" marks this as a pasted entry.
        test::TypeOrPaste(f.RoughnessEdit, "^-5");
        Click(f.SavePipeButton);
        ASSERT_TRUE(f.isVisible());
        // Row 2 is the 4" size: 4.5 − 2×0.237 = 4.026 inch, or 102.260 mm.
        PickRow(f.PipeDiameterDataStringGrid, 2);
        Click(f.TransferSelectedSizeButton);
        Click(f.SavePipeButton);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_NEAR(pipe.InnerDiameter_m, 0.10226, 1e-9); // 102.260 mm, as the band shows it
    // The table's roughness, 0.001771654 inch, is 0.045 mm, the value the transfer put in the box.
    EXPECT_NEAR(pipe.InnerRoughness_m, 0.000045, 1e-9);
}

} // namespace
} // namespace tessaran
