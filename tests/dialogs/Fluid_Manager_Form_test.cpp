/*
 * Drives TFluidDataManagerForm with QTest in a temporary program folder, checking both what the
 * form shows and the bytes it leaves in the four fluid table files. The fixture writes those files
 * under FluidTables and then calls OpenFluidDataManager, which runs the form modally. A zero-delay
 * timer queued just before runs the test body inside that loop and clicks RevertToOriginalBitBtn
 * if the body left the form open, so the call returns. Message boxes the form raises are queued in
 * order with dialogs.Expect before the action that raises them. After the form closes, tests read
 * the TFluid handed in, the saved flag and the files; some open a second form on the same folder
 * to see what the next opening reads.
 */
#include "dialogs/Fluid_Manager_Form.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeySequence>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt/Locale_Numbers.h"

#include "dialogs/GasDataCalc_Form.h"
#include "dialogs/Gravity_Helper_Form.h"
#include "dialogs/String_Grid_Procedures.h"
#include "support/Not_Regular_Files.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/qt/Stored_Text_Typing.h"
#include "support/qt/Typed_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// Box texts must match exactly; lines within a box are separated by carriage returns.
const QString NameBlank = "The fluid name cannot be blank.";
const QString DataIncomplete = "The fluid data is not complete.\rPlease enter missing data.";
const QString AddQuestion = "Add new fluid data to Fluid database.\rProceed with this operation?";
const QString RemoveQuestion =
    "The selected fluid data will be permanently removed.\rThis action cannot be reversed.\r\rContinue with removal?";

void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
void Click(QRadioButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2)); }

std::string Line(const std::string &name, double kelvin, bool gas, const char *density = "998.000")
{
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(3);
    line << name << "~|~F~|~" << kelvin << "~|~0.000~|~" << density << "~|~1.002~|~" << (gas ? "1.400000" : "2.400000")
         << "~|~" << (gas ? "1" : "0");
    return line.str();
}

class FluidManagerForm : public ::testing::Test {
protected:
    // ProgramFolder ends in a slash; the form reads its tables from the FluidTables folder made
    // here, and Path builds the same names.
    FluidManagerForm()
    {
        QDir(dir.path()).mkdir("FluidTables");
        form.ProgramFolder = dir.path().toStdString() + "/";
    }
    std::string Path(const char *file) const { return dir.path().toStdString() + "/FluidTables/" + file; }
    // Written in binary so the CRLF line ends reach the file unchanged, with the "1.03~|~~|~"
    // header line first as in the form's own files.
    void Write(const char *file, const std::vector<std::string> &lines, bool header = true)
    {
        std::ofstream out(Path(file), std::ios::binary);
        if (header)
            out << "1.03~|~~|~\r\n";
        for (const std::string &line : lines)
            out << line << "\r\n";
    }
    // The file's bytes as they are, or "<missing>" when it cannot be opened, so a file never
    // written or moved away compares to that text.
    std::string Read(const char *file) const
    {
        std::ifstream in(Path(file), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return in ? text.str() : std::string("<missing>");
    }
    // A snapshot of the four table files, used to show which of them an action rewrote.
    std::map<std::string, std::string> AllFiles() const
    {
        std::map<std::string, std::string> files;
        for (const char *file : {"trn_Liquids.trli", "trn_Liquids.trliu", "trn_Gases.trga", "trn_Gases.trgau"})
            files[file] = Read(file);
        return files;
    }
    // OpenFluidDataManager returns only after the form closes, so the locals the timer captures by
    // reference outlive it. The Revert click ends a form the body left open, and later tests show
    // it leaves saved false.
    void Open(TFluid &fluid, bool metric, const std::function<void(TFluidDataManagerForm &)> &user,
              bool resultsMode = false)
    {
        QTimer::singleShot(0, [&] {
            user(form);
            if (form.isVisible())
                Click(form.RevertToOriginalBitBtn);
        });
        // saved is the fixture's flag, written by the form; metric picks the units of the boxes.
        form.OpenFluidDataManager(fluid, saved, metric, resultsMode);
    }
    // The entry ids of the list's rows not hidden.
    std::vector<std::string> ShownNames() const
    {
        std::vector<std::string> names;
        for (int row = 1; row <= form.FluidDataSet.FluidCount; ++row)
            if (!form.FluidDataStringGrid->isRowHidden(row - 1))
                names.push_back(form.FluidDataStringGrid->Cells(0, row).toStdString());
        return names;
    }
    // Texts go to the boxes in this order, so index 4 is density and 6 the last value; boxes past
    // the list's length keep their text.
    static void Fill(const TFluidDataManagerForm::TFluidBoxes &boxes, const QStringList &texts)
    {
        QLineEdit *all[] = {boxes.Name,    boxes.Formula,   boxes.Temperature, boxes.Pressure,
                            boxes.Density, boxes.Viscosity, boxes.LastValue};
        for (int i = 0; i < texts.size(); ++i)
            all[i]->setText(texts[i]);
    }

    // Declared first, so the folder exists before the form and is removed after it.
    QTemporaryDir dir;
    // Receives the form's message boxes; Expect queues each box's kind, text and answer.
    test::TScriptedDialogs dialogs;
    TFluidDataManagerForm form;
    bool saved = false;
};

TEST_F(FluidManagerForm, WithoutFilesTheListIsEmptyAndSaveStillWorks)
{
    // An air zone opens on the gases, where the specific gravity helper is offered.
    TFluid zone;
    zone.SetToAir();
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        EXPECT_EQ(f.FluidDataSet.FluidCount, 0);
        // With no fluids the grid keeps the title row and one hidden empty row.
        EXPECT_EQ(f.FluidDataStringGrid->RowCount(), 2);
        EXPECT_TRUE(f.FluidDataStringGrid->isRowHidden(0));
        EXPECT_TRUE(f.NextPageBitBtn->isHidden());
        EXPECT_TRUE(f.PreviousPageBitBtn->isHidden());
        EXPECT_EQ(f.Fm.Name->text(), "Air");
        EXPECT_TRUE(f.ShowingGases());
        EXPECT_TRUE(f.BitBtnSpecificGravity->isVisible());
        EXPECT_EQ(f.windowTitle(), "Fluid data");
        // Leading spaces are dropped when saving, so the zone gets "Dry air".
        f.Fm.Name->setText("  Dry air");
        Click(f.CloseWindowBitBtn);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(zone.name, "Dry air");
    EXPECT_TRUE(zone.FluidIsGas);
    EXPECT_DOUBLE_EQ(zone.density_kgs_m3, 1.204);
    // Centistokes follows from air's viscosity and density: 0.018 / 1.204 × 1000 ≈ 14.95.
    EXPECT_DOUBLE_EQ(zone.centistokes, 0.018 / 1.204 * 1000.0);
}

TEST_F(FluidManagerForm, SaveChecksTheTopRow)
{
    struct Case {
        QStringList texts; // name, formula, temperature, pressure, density, viscosity, last
        QString message;
        double vapour_bar_a;
    };
    // A name of spaces counts as blank. A missing or non-numeric value, a negative pressure or a
    // zero viscosity counts as incomplete. A temperature below zero and an empty last value are
    // accepted.
    const Case cases[] = {
        {{"", "H2O", "20", "0", "998", "1", "2.4"}, NameBlank, 0},
        {{"   ", "H2O", "20", "0", "998", "1", "2.4"}, NameBlank, 0},
        {{"Water", "H2O", "20", "0", "", "1", "2.4"}, DataIncomplete, 0},
        {{"Water", "H2O", "20", "-1", "998", "1", "2.4"}, DataIncomplete, 0},
        {{"Water", "H2O", "x", "0", "998", "1", "2.4"}, DataIncomplete, 0},
        {{"Water", "H2O", "20", "0", "998", "0", "2.4"}, DataIncomplete, 0},
        {{"Water", "H2O", "-5", "0", "998", "1", ""}, QString(), 0},
        {{"Water", "H2O", "20", "0", "998", "1", "2.4"}, QString(), 0.024},
    };
    for (const Case &c : cases) {
        TFluid zone;
        zone.name = "Before";
        // Queued before Open because the warning appears inside the form's loop.
        if (!c.message.isEmpty())
            dialogs.Expect(TDialogKind::Warning, c.message);
        Open(zone, true, [&](TFluidDataManagerForm &f) {
            Fill(f.Fm, c.texts);
            Click(f.CloseWindowBitBtn);
        });
        EXPECT_EQ(saved, c.message.isEmpty()) << c.texts.join('|').toStdString();
        if (c.message.isEmpty()) {
            EXPECT_EQ(zone.name, "Water");
            // An empty last value saves as vapour pressure 0, and 2.4 kPa saves as 0.024 bar.
            EXPECT_DOUBLE_EQ(zone.vapourPressure_bar_a, c.vapour_bar_a);
        } else {
            // A refused save leaves the zone's name as it was.
            EXPECT_EQ(zone.name, "Before");
        }
    }
}

TEST_F(FluidManagerForm, UnitChoiceConvertsTheBoxesThatRead)
{
    TFluid zone;
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        // Column titles carry the unit on a second line.
        EXPECT_EQ(f.FluidDataStringGrid->Cells(2, 0), "Temperature\n°C");
        // Metric input: 20 °C, 1000 kg/m³ and 101.325 kPa.
        Fill(f.Fm, {"Water", "H2O", "20", "0", "1000", "1", "101.325"});
        Click(f.ImperialRadioButton);
        // Switching to imperial converts the boxes: 20 °C is 68 °F, 1000 kg/m³ is 62.427961 lb/ft³
        // and 101.325 kPa is 14.695949 psi.
        EXPECT_EQ(f.Fm.Temperature->text(), test::Localised("68.000"));
        EXPECT_EQ(f.Fm.Pressure->text(), "0");
        EXPECT_EQ(f.Fm.Density->text(), test::Localised("62.427961"));
        EXPECT_EQ(f.Fm.LastValue->text(), test::Localised("14.695949"));
        EXPECT_EQ(f.FluidDataStringGrid->Cells(2, 0), "Temperature\n°F");
        EXPECT_EQ(f.FluidDataStringGrid->Cells(6, 0), "Vapour Press.\npsi (abs)");
    });
}

TEST_F(FluidManagerForm, AddingAndRemovingRewriteOnlyTheirCategorysFile)
{
    // Each of the four files holds fluids, so a rewrite of any file other than the one changed
    // shows.
    Write("trn_Liquids.trli", {Line("Water", 293.15, false), Line("Benzene", 293.15, false)});
    Write("trn_Liquids.trliu", {Line("Brine", 293.15, false)});
    Write("trn_Gases.trga", {Line("Air", 293.15, true, "1.204")});
    Write("trn_Gases.trgau", {Line("Biogas", 293.15, true, "1.100")});
    TFluid zone;
    zone.SetToAir();
    const auto before = AllFiles();

    dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        // An air zone shows the gases only: the standard Air and the user Biogas.
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Air", "Biogas"}));
        Click(f.CreateNewEntryBitBtn);
        EXPECT_TRUE(f.AddFluidPanel->isVisible());
        // The new-entry panel starts on the state being shown.
        EXPECT_EQ(f.User.State->currentText(), "Gas");
        Fill(f.User, {"Argon", "Ar", "20", "-0.5", "1.66", "0.022", "1.67"});
        Click(f.AddNewEntryBitBtn);
        EXPECT_FALSE(f.AddFluidPanel->isVisible());
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Air", "Argon", "Biogas"}));
        // After the re-sort come three hidden liquid rows, then Air, then Argon at row 5, which is
        // selected.
        EXPECT_EQ(f.FluidDataStringGrid->Row(), 1 + 3 + 1);
    });
    auto after = AllFiles();
    EXPECT_EQ(after["trn_Liquids.trli"], before.at("trn_Liquids.trli"));
    EXPECT_EQ(after["trn_Liquids.trliu"], before.at("trn_Liquids.trliu"));
    EXPECT_EQ(after["trn_Gases.trga"], before.at("trn_Gases.trga"));
    // Written before the set is sorted again: the new entry last.
    EXPECT_EQ(test::WithPoints(after["trn_Gases.trgau"]), "1.03~|~~|~\r\n" + Line("Biogas", 293.15, true, "1.100") + "\r\n" +
                                            "Argon~|~Ar~|~293.150~|~-0.500~|~1.660~|~0.022~|~1.670000~|~1\r\n");

    // A standard liquid removed: its file alone is rewritten.
    zone.SetToWater();
    dialogs.Expect(TDialogKind::Confirmation, RemoveQuestion, DialogYes);
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Benzene", "Brine", "Water"}));
        // Row 1 is Benzene, the first of the liquids in ascending order.
        f.FluidDataStringGrid->SetRow(1);
        Click(f.RemoveEntryBitBtn);
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Brine", "Water"}));
        // The selection stays on row 1, now Brine.
        EXPECT_EQ(f.FluidDataStringGrid->Row(), 1);
    });
    const auto last = AllFiles();
    EXPECT_EQ(test::WithPoints(last.at("trn_Liquids.trli")), "1.03~|~~|~\r\n" + Line("Water", 293.15, false) + "\r\n");
    EXPECT_EQ(last.at("trn_Liquids.trliu"), before.at("trn_Liquids.trliu"));
    EXPECT_EQ(last.at("trn_Gases.trga"), before.at("trn_Gases.trga"));
    // The user gases file keeps what the add wrote.
    EXPECT_EQ(last.at("trn_Gases.trgau"), after["trn_Gases.trgau"]);
}

TEST_F(FluidManagerForm, WithAUserFolderTheShippedTablesAreOnlyReadAndTheUsersCopiesWin)
{
    Write("trn_Liquids.trli", {Line("Water", 293.15, false), Line("Benzene", 293.15, false)});
    Write("trn_Gases.trga", {Line("Air", 293.15, true, "1.204")});
    const auto shipped = AllFiles();
    QTemporaryDir user;
    const std::string own = user.path().toStdString() + "/FluidTables/";
    // With UserFolder set, writes go to a FluidTables folder under it, which the form creates.
    form.UserFolder = user.path().toStdString() + "/";
    TFluid zone;
    zone.SetToAir();
    dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        Click(f.CreateNewEntryBitBtn);
        Fill(f.User, {"Argon", "Ar", "20", "-0.5", "1.66", "0.022", "1.67"});
        Click(f.AddNewEntryBitBtn);
    });
    zone.SetToWater();
    dialogs.Expect(TDialogKind::Confirmation, RemoveQuestion, DialogYes);
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Benzene", "Water"}));
        f.FluidDataStringGrid->SetRow(1);
        Click(f.RemoveEntryBitBtn);
    });
    // The shipped tables stay as written. The user folder gets copies of just the two files
    // changed: the user gases file after the add, and the standard liquids file after Benzene's
    // removal.
    EXPECT_EQ(AllFiles(), shipped);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(own + "trn_Gases.trgau")));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(own + "trn_Liquids.trli")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(own + "trn_Gases.trga")));

    // A new start reads the user's copies in place of the shipped tables.
    TFluidDataManagerForm fresh;
    fresh.ProgramFolder = form.ProgramFolder;
    fresh.UserFolder = form.UserFolder;
    TFluid other;
    QTimer::singleShot(0, [&] {
        EXPECT_GE(fresh.FluidDataSet.FindEntryNameId("Argon"), 1);
        EXPECT_GE(fresh.FluidDataSet.FindEntryNameId("Water"), 1);
        EXPECT_LT(fresh.FluidDataSet.FindEntryNameId("Benzene"), 1);
        Click(fresh.RevertToOriginalBitBtn);
    });
    bool freshSaved = false;
    fresh.OpenFluidDataManager(other, freshSaved, true, false);
}

TEST_F(FluidManagerForm, AddRefusesBadEntriesWithTheirReason)
{
    struct Case {
        QStringList texts;
        QString reason;
    };
    // One wrong box per case; an empty formula and an empty last value are not faults for a
    // liquid.
    const Case cases[] = {
        {{"Oil", "", "x", "0", "900", "5", ""}, "Temperature value is incorrect"},
        {{"Oil", "", "20", "", "900", "5", ""}, "Pressure value is incorrect"},
        {{"Oil", "", "20", "0", "0", "5", ""}, "Density value is incorrect"},
        {{"Oil", "", "20", "0", "900", "", ""}, "Viscosity value is incorrect"},
        {{"Oil~|~Gas", "", "20", "0", "900", "5", ""}, "Name and formula cannot hold \"~|~\" or a line break"},
    };
    TFluid zone;
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        Click(f.CreateNewEntryBitBtn);
        for (const Case &c : cases) {
            dialogs.Expect(TDialogKind::Warning,
                           "The fluid data cannot be added.\r" + c.reason + "\rPlease correct the data.");
            Fill(f.User, c.texts);
            Click(f.AddNewEntryBitBtn);
        }
        // Answering No to the add question adds nothing, and the user liquids file is never
        // created.
        dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogNo);
        Fill(f.User, {"Oil", "", "20", "0", "900", "5", ""});
        Click(f.AddNewEntryBitBtn);
        EXPECT_EQ(f.FluidDataSet.FluidCount, 0);
    });
    EXPECT_EQ(test::WithPoints(Read("trn_Liquids.trliu")), "<missing>");
}

// A new fluid's numbers are stored as typed or refused whole with the
// box's reason: "-5" is not stored as 5, nor "1,5" as 15 or "2,000" as 2
// where the point is the separator. An empty vapour pressure is no value.
TEST_F(FluidManagerForm, TypedNumbersOfANewFluidAreStoredAsMeantOrRefusedWhole)
{
    // Who refuses the entry: nobody, the box itself when Add takes the
    // focus (that click then adds nothing), or the form's own check.
    enum class TRefusal { None, ByTheBox, ByTheForm };
    // Each case empties box 4 or 6, types or pastes into it, and checks the box's final text and
    // the stored field against each other.
    const struct {
        int box; // 4: density, 6: vapour pressure; also the field the file holds it in
        QString typed;
        TRefusal refusal;
        const char *stored; // the typed box's field as the file holds it
    } cases[] = {
        // Typed, refused keys never reach the box: it shows, and Add
        // stores, what the filter left.
        {4, "-5", TRefusal::None, "5.000"},
        {4, "1.5", TRefusal::None, "1.500"},
        {4, "1#5", TRefusal::None, "15.000"},
        {4, "2#000", TRefusal::None, "2000.000"},
        {6, "-5", TRefusal::None, "5.000000"},
        {6, "1#5", TRefusal::None, "15.000000"},
        // Exponents pass the key filter; the whole text is no plain number.
        {4, "1e3", TRefusal::ByTheBox, nullptr},
        {6, "1e1", TRefusal::ByTheBox, nullptr},
        // Pasted texts are judged whole.
        {4, "^-5", TRefusal::ByTheBox, nullptr},
        {4, "^1#5", TRefusal::ByTheBox, nullptr},
        {4, "^2#000", TRefusal::ByTheBox, nullptr},
        {6, "^-5", TRefusal::ByTheBox, nullptr},
        {6, "^1#5", TRefusal::ByTheBox, nullptr},
        // Left empty: the density is required; no vapour pressure is 0.
        {4, "", TRefusal::ByTheForm, nullptr},
        {6, "", TRefusal::None, "0.000000"},
    };
    TFluid zone;
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " " + c.typed.toStdString());
        // The file before this case, to show that a refused entry leaves it unchanged.
        const std::string before = test::WithPoints(Read("trn_Liquids.trliu"));
        // Only stored cases raise added, so each new line has a name no earlier line carries.
        const QString name = "Oil" + QString::number(added);
        if (c.refusal == TRefusal::ByTheBox)
            dialogs.Expect(TDialogKind::Warning, QString("Numeric entry is not valid: ") +
                                                     (c.box == 4 ? "Density kg/m³" : "Vapour Press. kPa (abs)"));
        else if (c.refusal == TRefusal::ByTheForm)
            dialogs.Expect(TDialogKind::Warning, QString("The fluid data cannot be added.\r") +
                                                     (c.box == 4 ? "Density" : "Vapour Pressure") +
                                                     " value is incorrect\rPlease correct the data.");
        else
            dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
        QString shown;
        Open(zone, true, [&](TFluidDataManagerForm &f) {
            Click(f.CreateNewEntryBitBtn);
            QStringList texts = {name, "", "20", "0", "900", "5", ""};
            // The box under test starts empty, so only what is typed or pasted reaches it.
            texts[c.box] = "";
            Fill(f.User, texts);
            QLineEdit *box = c.box == 4 ? f.User.Density : f.User.LastValue;
            // Keyboard focus and focus-out reach only widgets of the active window, so the form is
            // activated before the box takes focus.
            f.activateWindow();
            (void)QTest::qWaitForWindowActive(&f);
            box->setFocus();
            test::TypeOrPaste(box, test::Typed(c.typed));
            Click(f.AddNewEntryBitBtn);
            // Read after the click, once any refusal has put back what the box held.
            shown = box->text();
        });
        // Every queued box must have appeared, the confirmation included.
        EXPECT_TRUE(dialogs.AllShown());
        const std::string after = test::WithPoints(Read("trn_Liquids.trliu"));
        if (!c.stored) {
            EXPECT_EQ(after, before);
            // A refusal puts back what the box held.
            EXPECT_EQ(shown, "");
            continue;
        }
        // The leading "\n" and trailing "~|~" match a whole name at a line start, so Oil1 cannot
        // match inside Oil10.
        const std::string line = "\n" + name.toStdString() + "~|~";
        const std::size_t at = after.find(line);
        ASSERT_NE(at, std::string::npos) << after;
        // From the line's first character up to its CR, split into fields.
        const QStringList fields = QString::fromStdString(after.substr(at + 1, after.find('\r', at + 1) - at - 1))
                                       .split("~|~");
        ASSERT_GT(fields.size(), 6) << after;
        // 20 °C typed in the temperature box is stored as 293.150 K.
        EXPECT_EQ(fields[2], "293.150");
        EXPECT_EQ(fields[4], c.box == 4 ? QString(c.stored) : QString("900.000"));
        if (c.box == 6)
            EXPECT_EQ(fields[6], c.stored);
        // What is stored is what the box showed.
        EXPECT_DOUBLE_EQ(test::PointNumber(c.stored), QLocale().toDouble(shown));
        ++added;
    }
}

// A density pasted with a space after it, as copied from a data sheet, is
// added as the density shown; "950 kg" is refused whole by the box.
TEST_F(FluidManagerForm, APastedDensityIsAddedAsShownOrRefusedWhole)
{
    TFluid zone;
    int added = 0;
    for (const QString pasted : {QStringLiteral("950 "), QStringLiteral(" 950"), QStringLiteral("950 kg")}) {
        SCOPED_TRACE(pasted.toStdString());
        // Only the text with "kg" is refused; a space before or after the number does not stop 950
        // being stored.
        const bool refused = pasted.contains('k');
        const std::string before = test::WithPoints(Read("trn_Liquids.trliu"));
        const QString name = "Pasted" + QString::number(added);
        if (refused)
            dialogs.Expect(TDialogKind::Warning, "Numeric entry is not valid: Density kg/m³");
        else
            dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
        Open(zone, true, [&](TFluidDataManagerForm &f) {
            Click(f.CreateNewEntryBitBtn);
            Fill(f.User, {name, "", "20", "0", "", "5", ""});
            f.activateWindow();
            (void)QTest::qWaitForWindowActive(&f);
            QLineEdit *box = f.User.Density;
            box->setFocus();
            // Pasting through the clipboard and the Paste key sequence goes the way a user's paste
            // does, not through setText.
            QApplication::clipboard()->setText(pasted);
            QTest::keySequence(box, QKeySequence::Paste);
            Click(f.AddNewEntryBitBtn);
        });
        EXPECT_TRUE(dialogs.AllShown());
        const std::string after = test::WithPoints(Read("trn_Liquids.trliu"));
        if (refused) {
            EXPECT_EQ(after, before);
        } else {
            // "~|~~|~" is the empty formula between name and temperature.
            EXPECT_NE(after.find(name.toStdString() + "~|~~|~293.150~|~0.000~|~950.000~|~"), std::string::npos) << after;
            ++added;
        }
        // Hides any tooltip left from this case before the next.
        QToolTip::hideText();
    }
}

// A density corrected after a refused key is the density stored: "-5",
// then the whole text deleted over a selection, one Backspace or one Delete
// at a time, and 900 typed, is added as 900.
TEST_F(FluidManagerForm, ADensityCorrectedAfterARefusedKeyIsAddedAsShown)
{
    enum { OverSelection, BackspaceEach, DeleteEach };
    TFluid zone;
    int added = 0;
    for (int correction : {OverSelection, BackspaceEach, DeleteEach}) {
        SCOPED_TRACE(correction);
        const QString name = "Corrected" + QString::number(added++);
        dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
        Open(zone, true, [&](TFluidDataManagerForm &f) {
            Click(f.CreateNewEntryBitBtn);
            Fill(f.User, {name, "", "20", "0", "", "5", ""});
            f.activateWindow();
            (void)QTest::qWaitForWindowActive(&f);
            QLineEdit *box = f.User.Density;
            box->setFocus();
            // The minus is a refused key, leaving "5" for the correction to remove.
            QTest::keyClicks(box, "-5");
            ASSERT_EQ(box->text(), "5") << "the minus is refused";
            if (correction == OverSelection) {
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
            } else {
                // Backspace works from the end and Delete from the start, one key per character
                // until the box is empty.
                correction == BackspaceEach ? box->end(false) : box->home(false);
                while (!box->text().isEmpty())
                    QTest::keyClick(box, correction == BackspaceEach ? Qt::Key_Backspace : Qt::Key_Delete);
            }
            QTest::keyClicks(box, "900");
            // The box shows only the new digits, and the stored density must equal them.
            EXPECT_EQ(box->text(), "900");
            Click(f.AddNewEntryBitBtn);
        });
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_NE(test::WithPoints(Read("trn_Liquids.trliu")).find(name.toStdString() + "~|~~|~293.150~|~0.000~|~900.000~|~"),
                  std::string::npos);
        QToolTip::hideText();
    }
}

TEST_F(FluidManagerForm, AFileThatDidNotLoadIsNeverRewrittenFromThePartialSet)
{
    Write("trn_Liquids.trli", {Line("Water", 293.15, false), Line("Brine", 293.15, false)});
    // A density "abc" on the fourth line of the file, the third fluid line.
    const std::string damaged = "1.03~|~~|~\r\n" + Line("Mine", 293.15, false) + "\r\n" +
                                Line("Yours", 293.15, false) + "\r\n" + Line("Bad", 293.15, false, "abc") +
                                "\r\n" + Line("After", 293.15, false) + "\r\n";
    {
        std::ofstream out(Path("trn_Liquids.trliu"), std::ios::binary);
        out << damaged;
    }
    TFluid zone;
    // Three boxes in order: the load error naming the file and line at opening, the add question,
    // and then the refusal to rewrite a partly loaded file.
    dialogs.Expect(TDialogKind::Error, "trn_Liquids.trliu\r\rCode -01: Error on line number 4");
    dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
    dialogs.Expect(TDialogKind::Error, "The file trn_Liquids.trliu did not load completely when the fluid database "
                                       "was opened, so it is not rewritten.\r\rThe change has not been made.");
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        // The user's fluids read whole before the bad line are listed.
        EXPECT_EQ(f.FluidDataSet.FluidCount, 4);
        EXPECT_GT(f.FluidDataSet.FindEntryNameId("Mine"), 0);
        EXPECT_GT(f.FluidDataSet.FindEntryNameId("Yours"), 0);
        EXPECT_LT(f.FluidDataSet.FindEntryNameId("After"), 1);
        Click(f.CreateNewEntryBitBtn);
        Fill(f.User, {"Oil", "", "20", "0", "900", "5", ""});
        Click(f.AddNewEntryBitBtn);
        // The refused add leaves the count at 4 as well as the file as it was.
        EXPECT_EQ(f.FluidDataSet.FluidCount, 4);
    });
    EXPECT_EQ(test::WithPoints(Read("trn_Liquids.trliu")), damaged);

    // Mended outside the program, the file is read at the next opening.
    Write("trn_Liquids.trliu", {Line("Mine", 293.15, false)});
    // Once mended, two standard liquids and Mine give 3, and no box is expected.
    Open(zone, true, [&](TFluidDataManagerForm &f) { EXPECT_EQ(f.FluidDataSet.FluidCount, 3); });
}

// A fluids file that is a pipe, a device or a folder is refused with the
// reason, never passed over; the other files still load.
TEST_F(FluidManagerForm, AFileThatIsNoFileIsRefusedWithTheReason)
{
    Write("trn_Liquids.trli", {Line("Water", 293.15, false)});
    for (const test::TNotRegularFile &kind : test::NotRegularFiles()) {
        SCOPED_TRACE(kind.Name);
        const std::string user = Path("trn_Liquids.trliu");
        // remove_all clears whatever the previous kind left, a folder included, before the next
        // kind is made.
        std::filesystem::remove_all(user);
        kind.Make(user);
        TFluid zone;
        // The error names the file, then the full path and why it cannot be read.
        dialogs.Expect(TDialogKind::Error,
                       QString::fromStdString("trn_Liquids.trliu\r\rCannot read " + user + ": it is not a regular file."));
        Open(zone, true, [&](TFluidDataManagerForm &f) {
            // The standard liquids file still loads.
            EXPECT_GT(f.FluidDataSet.FindEntryNameId("Water"), 0);
        });
        EXPECT_TRUE(dialogs.AllShown());
    }
}

TEST_F(FluidManagerForm, AFileLargerThanTheFreeSlotsIsReportedAndLeftOut)
{
    std::vector<std::string> lines;
    // FluidDataSetSize + 1 lines, one more than the whole set holds.
    for (int i = 0; i <= TFluidDataManagerForm::FluidDataSetSize; ++i)
        lines.push_back(Line("L" + std::to_string(i), 293.15, false));
    Write("trn_Liquids.trli", lines);
    Write("trn_Gases.trga", {Line("Air", 293.15, true, "1.204")});
    // Offered with an Abort button; the file adds nothing and the gases still load.
    dialogs.Expect(TDialogKind::Error, "Code -02: File too large - Read past max number of Fluid entries.",
                   DialogAbort);
    TFluid zone;
    // Only Air from the gases file is listed.
    Open(zone, true, [&](TFluidDataManagerForm &f) { EXPECT_EQ(f.FluidDataSet.FluidCount, 1); });
    ASSERT_FALSE(dialogs.Boxes.empty());
    EXPECT_EQ(dialogs.Boxes.front().Request.Buttons, DialogAbort);
}

TEST_F(FluidManagerForm, TheNameTitleSortsDescendingFirstThenBack)
{
    Write("trn_Liquids.trli",
          {Line("Water", 293.15, false), Line("Benzene", 293.15, false), Line("Acetone", 293.15, false)});
    TFluid zone;
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Acetone", "Benzene", "Water"}));
        QHeaderView *titles = f.FluidDataStringGrid->horizontalHeader();
        // 5 pixels into the Name title, pressed and released on the header's viewport, which takes
        // the header's mouse events.
        const QPoint name(titles->sectionPosition(0) + 5, 5);
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, name);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, name);
        // The first click sorts names descending, and the second sorts them back to ascending.
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Water", "Benzene", "Acetone"}));
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, name);
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, name);
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Acetone", "Benzene", "Water"}));
    });
}

TEST_F(FluidManagerForm, ResultsModeOnlyShows)
{
    Write("trn_Gases.trga", {Line("Air", 293.15, true, "1.204")});
    TFluid zone;
    zone.SetToAir();
    // The last argument opens the form in results mode.
    Open(
        zone, true,
        [&](TFluidDataManagerForm &f) {
            EXPECT_TRUE(f.Fm.Name->isReadOnly());
            EXPECT_FALSE(f.CloseWindowBitBtn->isEnabled());
            EXPECT_FALSE(f.UseSelectedFluidBitBtn->isEnabled());
            EXPECT_FALSE(f.CreateNewEntryBitBtn->isEnabled());
            EXPECT_FALSE(f.MetricRadioButton->isEnabled());
            EXPECT_TRUE(f.RemoveEntryBitBtn->isHidden());
            EXPECT_TRUE(f.BitBtnSpecificGravity->isHidden());
            f.FluidDataStringGrid->SetRow(1);
            // A double-click neither changes the name box nor starts SelectNewSizeTimer.
            emit f.FluidDataStringGrid->cellDoubleClicked(0, 0);
            EXPECT_EQ(f.Fm.Name->text(), "Air");
            EXPECT_FALSE(f.SelectNewSizeTimer->isActive());
        },
        true);
    // Revert leaves saved false, and results mode offers no save.
    EXPECT_FALSE(saved);
}

TEST_F(FluidManagerForm, AUserLiquidAddedInImperialUnitsReachesTheZoneAndTheFolder)
{
    Write("trn_Liquids.trli", {Line("Water", 293.15, false)});
    TFluid zone;
    zone.SetToWater();
    zone.compressedFlowFactor = 0.75;
    dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
    // false opens in imperial units: the water temperature shows as 68 °F.
    Open(zone, false, [&](TFluidDataManagerForm &f) {
        EXPECT_EQ(f.Fm.Temperature->text(), test::Localised("68.000"));
        Click(f.CreateNewEntryBitBtn);
        EXPECT_EQ(f.User.State->currentText(), "Liquid");
        // Imperial input: 68 °F, 64.3 lb/ft³ and a vapour pressure of 0.348 psi.
        Fill(f.User, {"Glycol 30%", "C2H6O2", "68", "0", "64.3", "2.5", "0.348"});
        Click(f.AddNewEntryBitBtn);
        const int row = f.FluidDataStringGrid->Row();
        ASSERT_GE(row, 1);
        EXPECT_EQ(f.FluidDataStringGrid->Cells(0, row), "Glycol 30%");
        // The row marks a user fluid in its first cell's Qt::UserRole data.
        EXPECT_TRUE(f.FluidDataStringGrid->item(row - 1, 0)->data(Qt::UserRole).toBool());
        Click(f.UseSelectedFluidBitBtn);
        EXPECT_EQ(f.Fm.Name->text(), "Glycol 30%");
        // Using the selected fluid fills the name box and starts SelectNewSizeTimer.
        EXPECT_TRUE(f.SelectNewSizeTimer->isActive());
        Click(f.CloseWindowBitBtn);
    });
    ASSERT_TRUE(saved);
    EXPECT_EQ(zone.name, "Glycol 30%");
    // Stored in SI: 68 °F is 293.15 K, 64.3 / 0.062427961 ≈ 1030 kg/m³, and 0.348 × 0.0689476 ≈
    // 0.0240 bar.
    EXPECT_NEAR(zone.degrees_K, 293.15, 1e-9);
    EXPECT_NEAR(zone.density_kgs_m3, 64.3 / 0.062427961, 1e-3);
    EXPECT_NEAR(zone.vapourPressure_bar_a, 0.348 * 0.0689476, 1e-5);
    EXPECT_FALSE(zone.FluidIsGas);

    TFluidDataManagerForm fresh;
    fresh.ProgramFolder = form.ProgramFolder;
    TFluid other;
    QTimer::singleShot(0, [&] {
        const int id = fresh.FluidDataSet.FindEntryNameId("Glycol 30%");
        ASSERT_GE(id, 1);
        EXPECT_TRUE(fresh.FluidDataSet.GetFluidDataRec(id).Is_UserFluidData);
        EXPECT_NEAR(fresh.FluidDataSet.GetFluidDataRec(id).Fluid->degrees_K, 293.15, 1e-9);
        Click(fresh.RevertToOriginalBitBtn);
    });
    // Starts true, so the check below shows that Revert writes false.
    bool freshSaved = true;
    fresh.OpenFluidDataManager(other, freshSaved, true, false);
    EXPECT_FALSE(freshSaved);
}

TEST_F(FluidManagerForm, TheOldFluidFileIsImportedOnceAndMovedAside)
{
    {
        // An old combined file: header 1.00, then nine fields per line ending in the user flag.
        std::ofstream out(Path("trn_Fluids.trflu"), std::ios::binary);
        out << "1.00~|~~|~\r\n"
            << "Oil~|~-~|~293.150~|~0.000~|~850.000~|~5.000~|~1.000000~|~0~|~1\r\n"
            << "Gas~|~-~|~293.150~|~0.000~|~1.200~|~0.018~|~1.000000~|~1~|~1\r\n";
    }
    // The import asks once, answered Yes.
    dialogs.Expect(TDialogKind::Confirmation,
                   "User defined Fluid data from an old version of Tessaran has been found in file: \r\r"
                   "trn_Fluids.trflu\r\rImport and Save this data to the latest Fluid Database?\r",
                   DialogYes);
    TFluid zone;
    // Both old fluids are listed.
    Open(zone, true, [&](TFluidDataManagerForm &f) { EXPECT_EQ(f.FluidDataSet.FluidCount, 2); });
    // The liquid goes to the user liquids file and the gas to the user gases file, each in the
    // eight-field form under the new header; the gas's seventh field is written as 0.
    EXPECT_EQ(test::WithPoints(Read("trn_Liquids.trliu")),
              "1.03~|~~|~\r\nOil~|~-~|~293.150~|~0.000~|~850.000~|~5.000~|~1.000000~|~0\r\n");
    EXPECT_EQ(test::WithPoints(Read("trn_Gases.trgau")), "1.03~|~~|~\r\nGas~|~-~|~293.150~|~0.000~|~1.200~|~0.018~|~0.000000~|~1\r\n");
    // The old file is moved to trn_Fluids_OLD.trfluOLD, so the next opening finds nothing to
    // import.
    EXPECT_EQ(Read("trn_Fluids.trflu"), "<missing>");
    EXPECT_NE(Read("trn_Fluids_OLD.trfluOLD"), "<missing>");
}

// Fluid files hold names and formulas in code page 1252: the first character
// they cannot hold is named as it is typed, in the selected fluid's boxes
// and in those of a new one.
TEST_F(FluidManagerForm, NamesAndFormulasNameACharacterTheFileCannotHold)
{
    Write("trn_Gases.trga", {Line("Air", 293.15, true, "1.204")});
    TFluid zone;
    zone.SetToAir();
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        // The text typed, then the one character the message must name.
        test::ExpectCharacterNamedWhenTyped(f.Fm.Name, QStringLiteral("\u0391\u03ad\u03c1\u03b1\u03c2"),
                                            QStringLiteral("\u0391"));
        test::ExpectCharacterNamedWhenTyped(f.Fm.Formula, QStringLiteral("N\u2082"), QStringLiteral("\u2082"));
        Click(f.CreateNewEntryBitBtn);
        test::ExpectCharacterNamedWhenTyped(f.User.Name, QStringLiteral("\u7a7a\u6c17"), QStringLiteral("\u7a7a"));
        test::ExpectCharacterNamedWhenTyped(f.User.Formula, QStringLiteral("CO\u2082"), QStringLiteral("\u2082"));
    });
}

} // namespace
} // namespace tessaran

namespace tessaran {
namespace {

TEST_F(FluidManagerForm, KeysAndPagesStayOnTheShownState)
{
    // Ten liquids fill rows 1 to 10, hidden while gases are shown; the five gases take rows 11 to
    // 15.
    std::vector<std::string> liquids, gases;
    for (int i = 0; i < 10; ++i)
        liquids.push_back(Line("L" + std::to_string(i), 293.15, false));
    for (int i = 0; i < 5; ++i)
        gases.push_back(Line("G" + std::to_string(i), 293.15, true, "1.200"));
    Write("trn_Liquids.trli", liquids);
    Write("trn_Gases.trga", gases);
    TFluid zone;
    zone.SetToAir();
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        TStringGridWidget *grid = f.FluidDataStringGrid;
        ASSERT_TRUE(f.ShowingGases());
        grid->setFocus();
        grid->SetRow(11);
        // Up from the first gas stays put, since row 10 above it is a hidden liquid.
        QTest::keyClick(grid, Qt::Key_Up);
        EXPECT_EQ(grid->Row(), 11);
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(grid->Row(), 12);
        // Fewer than a page of gases follow: the top row stays and is selected.
        const int top = grid->TopRow();
        Click(f.NextPageBitBtn);
        EXPECT_EQ(grid->TopRow(), top);
        EXPECT_EQ(grid->Row(), top);
        Click(f.UseSelectedFluidBitBtn);
        // Use Selected takes the row the page button selected.
        EXPECT_EQ(f.Fm.Name->text(), grid->Cells(0, top));
    });
}

TEST_F(FluidManagerForm, GasDataAndSpecificGravityHelpersFillTheRows)
{
    {
        // Four points at temperatures 0 and 100 and pressures 0 and 10. At 50 and 5, midway on
        // both, the fifth values 0.017, 0.018, 0.021 and 0.022 average to the 0.019500 shown
        // below.
        std::ofstream out(Path("Test.trzgp"), std::ios::binary);
        out << "1.00~|~Testgas~|~X2~|~\r\n"
            << "0~|~0~|~1.25~|~1.0~|~0.017~|~1.40\r\n0~|~10~|~13.0~|~1.0~|~0.018~|~1.41\r\n"
            << "100~|~0~|~0.5~|~1.0~|~0.021~|~1.38\r\n100~|~10~|~9.0~|~1.0~|~0.022~|~1.39\r\n";
    }
    TFluid zone;
    zone.SetToAir();
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        // The helper is modal too, so its clicks run from a timer queued inside the body.
        QTimer::singleShot(0, [&] {
            f.GasDataCalcForm->EditTemperature->setText("50");
            f.GasDataCalcForm->EditPressure->setText("5");
            Click(f.GasDataCalcForm->CalculateGasDataBitBtn);
            Click(f.GasDataCalcForm->SaveToFluidDatabaseBitBtn);
        });
        Click(f.CalculateGasDataBitBtn);
        ASSERT_EQ(f.FluidDataSet.FluidCount, 1);
        const int row = f.FluidDataStringGrid->Row();
        // The new gas is the only fluid, at row 1.
        EXPECT_EQ(row, 1);
        EXPECT_EQ(f.FluidDataStringGrid->Cells(0, 1), "Testgas");
        EXPECT_EQ(f.FluidDataStringGrid->Cells(5, 1), test::Localised("0.019500"));

        QTimer::singleShot(0, [&] {
            // The specific gravity helper opens at the form's 20 °C.
            EXPECT_EQ(f.SpecificGravityForm->EditTemperature->text(), test::Localised("20.000"));
            f.SpecificGravityForm->EditSpecificGravity->setText("1");
            Click(f.SpecificGravityForm->BitBtnCalcDensity);
            Click(f.SpecificGravityForm->CloseWindowBitBtn);
        });
        Click(f.BitBtnSpecificGravity);
        // Specific gravity 1 at 20 °C becomes a density of 1.205 kg/m³ in the density box.
        EXPECT_EQ(f.Fm.Density->text(), test::Localised("1.205000"));
        EXPECT_EQ(f.Fm.Temperature->text(), test::Localised("20.000"));
    });
    // The saved gas is stored at 50 °C, which is 323.150 K, and a pressure of 5.000, in the user
    // gases file.
    EXPECT_NE(Read("trn_Gases.trgau").find(test::Localised(std::string("Testgas~|~X2~|~323.150~|~5.000~|~"))), std::string::npos);
}

TEST_F(FluidManagerForm, AFileThatCannotBeWrittenLeavesTheSetAsItWas)
{
    Write("trn_Liquids.trli", {Line("Water", 293.15, false), Line("Benzene", 293.15, false)});
    TFluid zone;
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        // Removing the folder after opening makes the rewrite fail.
        ASSERT_TRUE(QDir(dir.path() + "/FluidTables").removeRecursively());
        dialogs.Expect(TDialogKind::Confirmation, RemoveQuestion, DialogYes);
        dialogs.Expect(TDialogKind::Error, QString::fromStdString("Cannot write file " + Path("trn_Liquids.trli")) +
                                               "\r\rThe change has not been made.");
        f.FluidDataStringGrid->SetRow(1);
        Click(f.RemoveEntryBitBtn);
        // Both liquids stay listed after the failed write.
        EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Benzene", "Water"}));
    });
}

TEST_F(FluidManagerForm, AFluidAddedUnderACommaLocaleReadsBackUnderAPoint)
{
    const char savedSeparator = userDecimalSeparator();
    const QLocale savedLocale;
    // A comma user separator and a German default locale; both are put back before the file is
    // read.
    setUserDecimalSeparator(',');
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFluid zone;
    dialogs.Expect(TDialogKind::Confirmation, AddQuestion, DialogYes);
    Open(zone, true, [&](TFluidDataManagerForm &f) {
        EXPECT_EQ(f.Fm.Temperature->text(), "20,000");
        Click(f.CreateNewEntryBitBtn);
        // 15,5 °C is stored as 288,650 K, and 1,7 kPa reads back later as 0.017 bar.
        Fill(f.User, {"Brine", "NaCl", "15,5", "0", "1100,25", "1,5", "1,7"});
        Click(f.AddNewEntryBitBtn);
        Click(f.ImperialRadioButton);
        // Unit conversion keeps the comma.
        EXPECT_EQ(f.Fm.Temperature->text(), "68,000");
    });
    setUserDecimalSeparator(savedSeparator);
    QLocale::setDefault(savedLocale);
    // The file holds commas, as written under the comma separator.
    EXPECT_EQ(Read("trn_Liquids.trliu"),
              "1.03~|~~|~\r\nBrine~|~NaCl~|~288,650~|~0,000~|~1100,250~|~1,500~|~1,700000~|~0\r\n");

    // Read by a fresh form under the point separator, the comma file still gives the typed
    // numbers.
    TFluidDataManagerForm fresh;
    fresh.ProgramFolder = form.ProgramFolder;
    TFluid other;
    bool freshSaved = false;
    QTimer::singleShot(0, [&] {
        const int id = fresh.FluidDataSet.FindEntryNameId("Brine");
        ASSERT_GE(id, 1);
        EXPECT_DOUBLE_EQ(fresh.FluidDataSet.GetFluidDataRec(id).Fluid->density_kgs_m3, 1100.25);
        EXPECT_DOUBLE_EQ(fresh.FluidDataSet.GetFluidDataRec(id).Fluid->vapourPressure_bar_a, 0.017);
        // reject closes the fresh form without saving.
        fresh.reject();
    });
    fresh.OpenFluidDataManager(other, freshSaved, true, false);
}

} // namespace
} // namespace tessaran
