/*
 * Implements a modal gas data calculator: the user picks a gas, a temperature and a pressure, and
 * the dialog reads that gas's table from the FluidTables folder. It interpolates density, Z,
 * viscosity and specific heat ratio between the four table rows that surround the condition, then
 * shows the results in the chosen units. Gas names come from the header line of each table file
 * and are held in three parallel combo boxes whose shared index links name, formula and file. Any
 * change to gas, temperature or pressure clears the results and disables both save buttons, so a
 * fluid can be saved only from a calculation of the inputs on screen. OpenForm runs the dialog,
 * remembers the gas and the unit choices for each unit system between openings, and copies the
 * last calculated fluid to the caller when a save button closes it.
 */
#include "dialogs/GasDataCalc_Form.h"

#include <algorithm>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/Dialog_Keys.h"
#include "dialogs/Dialog_Look.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Gas_Calculations.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// Converts a standard string to a QString for the strings that the unit, format and file helpers
// return.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Standard atmospheric pressure in bar absolute; together with the zero-Celsius temperature it is
// passed as the reference state for the density recalculation below.
constexpr double Atmosphere_bar_a = 1.01325;
constexpr double ZeroCelsius_K = 273.15;
// Each unit array must keep the same order as the items added to its combo box in the constructor,
// because a combo box's current index is used directly as an index into these arrays.
constexpr TUnit TemperatureUnits[3] = {unt_degrees_F, unt_degrees_C, unt_degrees_K};
constexpr TUnit PressureUnits[3] = {unt_Psi_G, unt_Bar_G, unt_kPa_G};
constexpr TUnit DensityUnits[2] = {unt_lb_ft3, unt_kg_m3};

// Shown when a corner row of the table has a Z below the threshold tested in
// CalculateGasDataAndPopulateFields.
const QString CannotCalculateChangeOfState = QStringLiteral(
    "Cannot calculate gas data for the given temperature and pressure condition.\r\rThe values specified may be "
    "outside of the range of conditions for which the software can calculate the gas properties (this includes "
    "conditions at which the gas approaches a change of state or conditions where the gas has already changed "
    "state)\r\rPlease check appropriate values have been entered in the correct units and try again.");
// Shown when the condition lies outside the table, or when the interpolation yields zero viscosity
// and zero specific heat ratio.
const QString CannotCalculateOutside = QStringLiteral(
    "Cannot calculate gas data for the given temperature and pressure condition.\r\rThe values specified may be "
    "outside of the range of conditions for which the software can calculate the gas properties.\r\rPlease check "
    "appropriate values have been entered in the correct units and try again.");
// Shown for any std::exception thrown during a calculation; the results are cleared after it.
const QString CalculationException = QStringLiteral(
    "Exception occured. Cannot calculate gas data. Please check appropriate values have been entered and try "
    "again.");
const QString HelpText = QStringLiteral(
    "When defining gas data for use within Tessaran the following applies: \r\r1. When using the Compressible "
    "Calculation Engine:\r\rCalculation of density at pressures other than the defined pressure condition will:\r"
    "  a) calculate a new density using the ideal gas law\r  b) calculate and adjust this density using any "
    "specified Z compressibility factor\r\r\r2. When using the Non-Compressible Calculation Engine (Not "
    "Recommended):\r\rDensity will not be recalculated at other pressure conditions.\rNon-Compressible "
    "calculations assume a constant density:\r  a) this is valid for low velocity, low pressure, gas systems\r"
    "  b) fluid zones can be used to adjust gas properties within the system\r\r\rTherefore when using the "
    "Compressible Calculation Engine (recommended):\r\r1. Define the gas density based on the ideal gas law\r"
    "   and specify any required Z compressibility factor separately\r   on the Config Options -> Calculations "
    "Tab\r   OR\r2. Define the real gas density and specify compressibility Z = 1.0\r   on the Config Options -> "
    "Calculations Tab\r\rGas properties (density, viscosity, specific heat ratio) should be defined at the "
    "required temperature conditions since the software assumes isothermal flow with a consistent temperature."
    "\r\rIt is common to specify gas proerties at 0 bar g pressure conditions \r(atmospheric pressure conditions) "
    "since changes in density with changes in pressure\rwill automatically be calculated and accounted for.\r\r"
    "Viscosity varies mainly with changes in temperature and varies much less with changes\rin pressure (often no "
    "significant change unless under high pressures above 35 bar g).\rFor high pressure systems the gas "
    "properties can be defined at a pressurised condition.\r\r ");

// Digits, "-" and the locale's separator or a point only.
bool HoldsNumber(const QString &text)
{
    // Empty text is rejected before the separator check, so a cleared box never counts as a
    // number.
    const std::string typed = text.toStdString();
    return !typed.empty() && IsRealTextWithSeparatorOrPoint(typed, static_cast<char>(LocaleDecimalSeparator()));
}

// A unit list the user picks from and never types into.
class TUnitList : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Every key other than these three is accepted here without being passed to QComboBox's own
    // handler, so typing never changes the selected unit.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Enter and Escape still reach the dialog.
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            event->ignore();
        else
            event->accept();
    }
};

// The names come out in the order given, which becomes the index order of the combo box they fill.
QStringList UnitNames(std::initializer_list<TUnit> units)
{
    QStringList names;
    for (TUnit unit : units)
        names << q(unitName(unit));
    return names;
}

} // namespace

// GasDataArray gets one more slot than the row limit because rows are stored from index 1. Index 0
// stays unused, so a corner index of 0 can mean that no row was found.
TFormGasDataCalc::TFormGasDataCalc(QWidget *parent) : QDialog(parent), GasDataArray(MaxGasDataRows + 1)
{
    setObjectName(QStringLiteral("FormGasDataCalc"));
    setWindowTitle(QStringLiteral("Gas Data Calculator"));
    // ProgramFolder ends with a slash so that folder and file names can be appended to it
    // directly.
    ProgramFolder = QDir(QCoreApplication::applicationDirPath()).absolutePath().toStdString() + "/";

    ComboBoxGasName = Named<QComboBox>("ComboBoxGasName", this);
    ComboBoxGasFormula = Named<QComboBox>("ComboBoxGasFormula", this);
    ComboBoxFilenames = Named<QComboBox>("ComboBoxFilenames", this);
    // The formula and file name lists are never shown; they only hold values at the same index as
    // the gas name list.
    ComboBoxGasFormula->hide();
    ComboBoxFilenames->hide();
    EditTemperature = Named<TRightEdit>("EditTemperature", this);
    ComboBoxTemperatureUnits = Named<TUnitList>("ComboBoxTemperatureUnits", this);
    // The item order here must match TemperatureUnits, PressureUnits and DensityUnits.
    ComboBoxTemperatureUnits->addItems(UnitNames({unt_degrees_F, unt_degrees_C, unt_degrees_K}));
    EditPressure = Named<TRightEdit>("EditPressure", this);
    ComboBoxPressureUnits = Named<TUnitList>("ComboBoxPressureUnits", this);
    ComboBoxPressureUnits->addItems(UnitNames({unt_Psi_G, unt_Bar_G, unt_kPa_G}));
    CalculateGasDataBitBtn = Named<QPushButton>("CalculateGasDataBitBtn", QStringLiteral("Calculate Gas Data"), this);
    EditDensity = Named<QLineEdit>("EditDensity", this);
    ComboBoxDensityUnits = Named<TUnitList>("ComboBoxDensityUnits", this);
    ComboBoxDensityUnits->addItems(UnitNames({unt_lb_ft3, unt_kg_m3}));
    LabelDensity = Named<QLabel>("LabelDensity", QStringLiteral("Density (from Ideal Gas Law)"), this);
    LabelCompressibilityFactor =
        Named<QLabel>("LabelCompressibilityFactor", QStringLiteral("Compressibility Factor"), this);
    LabelZ = Named<QLabel>("LabelZ", this);
    LabelRealDensity = Named<QLabel>("LabelRealDensity", this);
    CheckBoxUseRealDensity = Named<QCheckBox>("CheckBoxUseRealDensity", QStringLiteral("Use Real Density"), this);
    BitBtnHelp = Named<QPushButton>("BitBtnHelp", QStringLiteral("?"), this);
    EditViscosity = Named<QLineEdit>("EditViscosity", this);
    LabelViscosity = Named<QLabel>("LabelViscosity", QStringLiteral("Viscosity"), this);
    LabelViscosityUnits = Named<QLabel>("LabelViscosityUnits", QStringLiteral("Centipoise"), this);
    EditSpecificHeatRatio = Named<QLineEdit>("EditSpecificHeatRatio", this);
    LabelSpecificHeatRatio = Named<QLabel>("LabelSpecificHeatRatio", QStringLiteral("Specific Heat Ratio"), this);
    SaveAsCurrentFluidBitBtn =
        Named<QPushButton>("SaveAsCurrentFluidBitBtn", QStringLiteral("Save As Current Fluid"), this);
    SaveToFluidDatabaseBitBtn =
        Named<QPushButton>("SaveToFluidDatabaseBitBtn", QStringLiteral("Save To Fluid Database"), this);
    CancelBitBtn = Named<QPushButton>("CancelBitBtn", QStringLiteral("Cancel - Do Not Save"), this);
    // The result boxes are written only by the calculation.
    for (QLineEdit *box : {EditDensity, EditViscosity, EditSpecificHeatRatio})
        box->setReadOnly(true);
    // No button becomes default just by having focus; the default is set explicitly by
    // ClearCalculatedFormValues and by the calculation.
    for (QPushButton *button :
         {CalculateGasDataBitBtn, BitBtnHelp, SaveAsCurrentFluidBitBtn, SaveToFluidDatabaseBitBtn, CancelBitBtn})
        button->setAutoDefault(false);
    // Enter confirms (or calculates first, below), Escape cancels.
    SetDialogKeys(this, SaveAsCurrentFluidBitBtn);

    for (TRightEdit *box : {EditTemperature, EditPressure}) {
        SelectAllOnEntry(box);
        // Each keystroke in the temperature and pressure boxes is passed to FilterRealKey, which
        // receives the key by reference.
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 6, 6); };
        // Editing the condition invalidates any result shown for the old one.
        connect(box, &QLineEdit::textChanged, this, [this] { inputsChanged(); });
    }
    connect(ComboBoxGasName, &QComboBox::currentIndexChanged, this, [this] { inputsChanged(); });
    connect(ComboBoxTemperatureUnits, &QComboBox::currentIndexChanged, this, [this] { inputsChanged(); });
    connect(ComboBoxPressureUnits, &QComboBox::currentIndexChanged, this, [this] { inputsChanged(); });
    // Density units and the real density option only change how the same condition is reported.
    // They therefore recalculate instead of clearing, and only when the inputs are filled.
    connect(ComboBoxDensityUnits, &QComboBox::currentIndexChanged, this, [this] { recalculateWhenFilled(); });
    connect(CheckBoxUseRealDensity, &QCheckBox::clicked, this, [this] { recalculateWhenFilled(); });
    connect(CalculateGasDataBitBtn, &QPushButton::clicked, this, [this] { calculateChosenGas(); });
    connect(BitBtnHelp, &QPushButton::clicked, this,
            [this] { Dialogs().ShowMessage(TDialogKind::Information, HelpText, this); });
    // The flags record which save button closed the dialog; OpenForm reads them after exec
    // returns.
    connect(SaveAsCurrentFluidBitBtn, &QPushButton::clicked, this, [this] {
        saveToCurrentFluid_ = true;
        accept();
    });
    connect(SaveToFluidDatabaseBitBtn, &QPushButton::clicked, this, [this] {
        saveToFluidDatabase_ = true;
        accept();
    });
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] { reject(); });

    // The grid has three columns: labels, values and units or extras. Row 9 holds the closing
    // buttons.
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Gas"), this), 0, 0);
    grid->addWidget(ComboBoxGasName, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Temperature"), this), 1, 0);
    grid->addWidget(EditTemperature, 1, 1);
    grid->addWidget(ComboBoxTemperatureUnits, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pressure"), this), 2, 0);
    grid->addWidget(EditPressure, 2, 1);
    grid->addWidget(ComboBoxPressureUnits, 2, 2);
    grid->addWidget(CalculateGasDataBitBtn, 3, 1, 1, 2);
    grid->addWidget(LabelDensity, 4, 0);
    grid->addWidget(EditDensity, 4, 1);
    grid->addWidget(ComboBoxDensityUnits, 4, 2);
    grid->addWidget(LabelCompressibilityFactor, 5, 0);
    grid->addWidget(LabelZ, 5, 1);
    grid->addWidget(LabelRealDensity, 5, 2);
    grid->addWidget(CheckBoxUseRealDensity, 6, 1);
    grid->addWidget(BitBtnHelp, 6, 2);
    grid->addWidget(LabelViscosity, 7, 0);
    grid->addWidget(EditViscosity, 7, 1);
    grid->addWidget(LabelViscosityUnits, 7, 2);
    grid->addWidget(LabelSpecificHeatRatio, 8, 0);
    grid->addWidget(EditSpecificHeatRatio, 8, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveAsCurrentFluidBitBtn);
    buttons->addWidget(SaveToFluidDatabaseBitBtn);
    buttons->addWidget(CancelBitBtn);
    grid->addLayout(buttons, 9, 0, 1, 3);
    // The dialog starts with no result, both save buttons disabled and Calculate as the default
    // button.
    ClearCalculatedFormValues();
}

void TFormGasDataCalc::OpenForm(TFluid &TheFluid, bool &SaveToCurrentFluid, bool &SaveToFluidDatabase, bool Metric)
{
    try {
        PaintDialogBackground(this);
        // The flags are reset on each opening so that an earlier save choice does not carry over.
        saveToCurrentFluid_ = false;
        saveToFluidDatabase_ = false;
        // The gas list is rebuilt from the files on disk at every opening.
        LoadGasDataNamesFromFiles(GasTableExtension);
        // The remembered gas index is applied only if the rebuilt list still has that many
        // entries.
        if (gasIndex_ >= 0 && gasIndex_ < ComboBoxGasName->count())
            ComboBoxGasName->setCurrentIndex(gasIndex_);
        // Metric and imperial openings each restore their own last unit choice.
        const TUnitChoice &units = Metric ? metricUnits_ : imperialUnits_;
        ComboBoxTemperatureUnits->setCurrentIndex(units.Temperature);
        ComboBoxPressureUnits->setCurrentIndex(units.Pressure);
        ComboBoxDensityUnits->setCurrentIndex(units.Density);
        // Typed values persist between openings; the defaults fill only boxes that do not hold a
        // number.
        if (!HoldsNumber(EditTemperature->text()))
            EditTemperature->setText(QStringLiteral("20.0"));
        if (!HoldsNumber(EditPressure->text()))
            EditPressure->setText(QStringLiteral("0.0"));
        // Setting the combo indices above clears the results through inputsChanged, but a combo
        // box whose index does not change emits nothing. The clear is therefore repeated here.
        ClearCalculatedFormValues();
        // Blocks until a button or key closes the dialog.
        exec();
        // A list with no selection reports -1, which is stored as 0.
        gasIndex_ = std::max(0, ComboBoxGasName->currentIndex());
        TUnitChoice &kept = Metric ? metricUnits_ : imperialUnits_;
        kept = {ComboBoxTemperatureUnits->currentIndex(), ComboBoxPressureUnits->currentIndex(),
                ComboBoxDensityUnits->currentIndex()};
        SaveToCurrentFluid = saveToCurrentFluid_;
        SaveToFluidDatabase = saveToFluidDatabase_;
        // calculatedFluid_ holds the last successful calculation, and the save buttons are enabled
        // only while it matches the shown inputs.
        if (saveToCurrentFluid_ || saveToFluidDatabase_)
            TheFluid.CopyFluid(calculatedFluid_);
    } catch (const std::exception &) {
        // An opening that fails leaves the caller's flags as they were.
    }
}

void TFormGasDataCalc::LoadGasDataNamesFromFiles(const std::string &extension)
{
    // Blocks the name list's signals so that clearing and refilling it does not fire inputsChanged
    // for each index change.
    const QSignalBlocker block(ComboBoxGasName);
    ComboBoxGasName->clear();
    ComboBoxGasFormula->clear();
    ComboBoxFilenames->clear();
    const QDir folder(q(ProgramFolder + "FluidTables"));
    // Sorted by name, so the list reads the same on every system.
    const QStringList files =
        folder.entryList({QStringLiteral("*") + q(extension)}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files) {
        std::istringstream stream;
        try {
            // A file that cannot be read stops the scan: the warning is shown, files after it are
            // not listed, and those before it stay.
            stream = ReadTextFile(folder.filePath(file).toStdString());
        } catch (const EStreamError &) {
            Dialogs().ShowMessage(TDialogKind::Warning,
                                  QStringLiteral("Cannot find/read gas data files with extension: ") + q(extension),
                                  this);
            return;
        }
        // Header: a field the program does not use, the name and the formula.
        std::string header = ReadTextLine(stream);
        std::vector<std::string> fields;
        // The header is split on "~|~" three times. When the separators run out, find returns
        // npos, substr takes the rest, and any later fields are empty. For example, a header with
        // only one separator yields the unused field, the name and an empty formula.
        for (int i = 0; i < 3; ++i) {
            const std::size_t at = header.find("~|~");
            fields.push_back(header.substr(0, at));
            header = at == std::string::npos ? std::string() : header.substr(at + 3);
        }
        // All three lists get one item per file, which keeps their indices aligned.
        ComboBoxGasName->addItem(q(fields[1]));
        ComboBoxGasFormula->addItem(q(fields[2]));
        ComboBoxFilenames->addItem(file);
    }
}

void TFormGasDataCalc::clearTable()
{
    // Every slot is reset to a default row, including slot 0 and rows beyond the old count.
    std::fill(GasDataArray.begin(), GasDataArray.end(), TGasDataRow{});
    GasDataCount = 0;
}

void TFormGasDataCalc::LoadFromText_GasDataArray(const std::string &path)
{
    // The table is emptied first, so a file that cannot be read leaves zero rows and the
    // calculation then finds no corners.
    clearTable();
    std::istringstream stream;
    try {
        stream = ReadTextFile(path);
    } catch (const EStreamError &) {
        Dialogs().ShowMessage(TDialogKind::Warning, QStringLiteral("Cannot load/read gas data file: ") + q(path), this);
        return;
    }
    // Skips the header line, whose name and formula LoadGasDataNamesFromFiles has already taken.
    ReadTextLine(stream);
    // Each field goes through NormaliseDecimalSeparator with the user's separator before
    // ReadRealFromString parses it with that same separator.
    const char separator = userDecimalSeparator();
    int count = 0;
    // At most MaxGasDataRows data lines are read. The pre-increment below stores the first line at
    // index 1 and leaves count equal to the last index used.
    while (HasAnotherTextLine(stream) && count < MaxGasDataRows) {
        std::string line = ReadTextLine(stream);
        double values[6];
        // Each line gives six values split on "~|~", assigned in the member order of TGasDataRow;
        // a line with fewer fields gives empty strings for the rest.
        for (double &value : values) {
            const std::size_t at = line.find("~|~");
            std::string field = line.substr(0, at);
            line = at == std::string::npos ? std::string() : line.substr(at + 3);
            NormaliseDecimalSeparator(field, separator);
            bool valid = false;
            value = ReadRealFromString(field, valid, true, true, separator);
        }
        GasDataArray[++count] = {values[0], values[1], values[2], values[3], values[4], values[5]};
    }
    GasDataCount = count;
    // A line still left after the loop means the limit was reached, so only then is the warning
    // shown.
    if (HasAnotherTextLine(stream)) {
        const QString limit = QString::number(MaxGasDataRows);
        Dialogs().ShowMessage(TDialogKind::Warning,
                              QStringLiteral("Gas data file: ") + q(path) + "\r\r" + "Contains more than " + limit +
                                  " rows." + "\r\r" + "Loaded first " + limit + " data points." + "\r\r" +
                                  "Any data outside of these points cannot be used for calculations.",
                              this);
    }
}

// For each of four quadrants around (t, p), the search keeps the row that lies in the quadrant and
// is at least as close on both axes as the current candidate. A row nearer on one axis but farther
// on the other does not replace it, and an equal row later in the table wins. Results come in the
// order low-T low-P, low-T high-P, high-T low-P, high-T high-P, with 0 for an empty quadrant.
// Example: rows (0,0), (0,10), (50,0), (50,10) and t=20, p=5 give rows 1, 2, 3, 4.
std::array<int, 4> TFormGasDataCalc::FindCornerRows(double t, double p) const
{
    struct TSearch {
        bool belowT, belowP; // the quadrant: T <= t (else >=), P <= p (else >=)
        double T, P;         // the candidate
        int Row = 0;
    };
    // Each starting candidate lies at the far side of its quadrant, so any row with values inside
    // those bounds passes the closer test the first time it is found in a quadrant.
    std::array<TSearch, 4> searches{
        {{true, true, -1e8, -1e8}, {true, false, -1e8, 1e9}, {false, true, 1e10, -1e8}, {false, false, 1e10, 1e9}}};
    for (int i = 1; i <= GasDataCount; ++i) {
        const TGasDataRow &row = GasDataArray[i];
        for (TSearch &s : searches) {
            // On the exact point the quadrant tests hold for all four quadrants, so a row at
            // exactly (t, p) can serve as every corner.
            const bool inQuadrant = (s.belowT ? row.Temperature_C <= t : row.Temperature_C >= t) &&
                                    (s.belowP ? row.Pressure_bar_g <= p : row.Pressure_bar_g >= p);
            const bool closer = (s.belowT ? row.Temperature_C >= s.T : row.Temperature_C <= s.T) &&
                                (s.belowP ? row.Pressure_bar_g >= s.P : row.Pressure_bar_g <= s.P);
            if (inQuadrant && closer) {
                s.T = row.Temperature_C;
                s.P = row.Pressure_bar_g;
                s.Row = i;
            }
        }
    }
    return {searches[0].Row, searches[1].Row, searches[2].Row, searches[3].Row};
}

// Bilinear interpolation: first along temperature on the low-pressure pair (r1 to r3) and on the
// high-pressure pair (r2 to r4), then along pressure between those two results.
TGasDataResult TFormGasDataCalc::CalculateAverageOfFourRows(const std::array<int, 4> &corners, double t, double p) const
{
    // A corner outside 1..GasDataCount gives density 0, Z 1, viscosity 0 and ratio 0. The caller
    // treats zero viscosity together with zero ratio as outside the table.
    for (int corner : corners)
        if (corner < 1 || corner > GasDataCount)
            return {0.0, 1.0, 0.0, 0.0};
    const TGasDataRow &r1 = GasDataArray[corners[0]];
    const TGasDataRow &r2 = GasDataArray[corners[1]];
    const TGasDataRow &r3 = GasDataArray[corners[2]];
    const TGasDataRow &r4 = GasDataArray[corners[3]];
    // dP is the mean high-side pressure minus the mean low-side pressure; the pressure step is
    // measured from r1's pressure.
    const double dP = (r4.Pressure_bar_g + r2.Pressure_bar_g) / 2 - (r3.Pressure_bar_g + r1.Pressure_bar_g) / 2;
    auto interpolate = [&](double TGasDataRow::*field) {
        // When a pair shares its temperature, the lower row's value is used as is, which avoids a
        // division by zero. Example: r1 at 0 C with density 1.0 and r3 at 50 C with density 0.8
        // give, at t = 20, 1.0 + 20/50 * (0.8 - 1.0) = 0.92.
        const double a =
            r3.Temperature_C == r1.Temperature_C
                ? r1.*field
                : r1.*field + (t - r1.Temperature_C) / (r3.Temperature_C - r1.Temperature_C) * (r3.*field - r1.*field);
        const double b =
            r4.Temperature_C == r2.Temperature_C
                ? r2.*field
                : r2.*field + (t - r2.Temperature_C) / (r4.Temperature_C - r2.Temperature_C) * (r4.*field - r2.*field);
        // With no pressure spread, the two temperature results are averaged. Example: a = 0.92, b
        // = 1.02, r1 at 0 bar g, dP = 10 and p = 5 give 0.92 + 5/10 * 0.10 = 0.97.
        return dP == 0 ? (a + b) / 2 : a + (p - r1.Pressure_bar_g) / dP * (b - a);
    };
    // Pointers to members let one lambda interpolate all four fields the same way.
    return {interpolate(&TGasDataRow::Density_kgs_m3), interpolate(&TGasDataRow::Z),
            interpolate(&TGasDataRow::Viscosity_cP), interpolate(&TGasDataRow::SpecificHeatRatio)};
}

// GasDataArray must already hold the chosen gas's table, which calculateChosenGas loads just
// before calling this. On success the method fills the result boxes, stores a TFluid in
// calculatedFluid_ and enables saving.
void TFormGasDataCalc::CalculateGasDataAndPopulateFields()
{
    try {
        bool temperatureValid = false, pressureValid = false;
        const double temperature = ReadRealFromEdit(EditTemperature, temperatureValid, true, true);
        const double pressure = ReadRealFromEdit(EditPressure, pressureValid, true, true);
        // An empty box is no condition: calculating it as zero would hand
        // back a gas at a temperature or pressure nobody gave.
        if (!temperatureValid || !pressureValid) {
            ClearCalculatedFormValues();
            Dialogs().ShowMessage(TDialogKind::Warning,
                                  QStringLiteral("Valid values must be provided for Temperature, Pressure."), this);
            return;
        }
        // Clamping turns an unselected unit list (-1) into its first unit.
        const int temperatureUnit = std::clamp(ComboBoxTemperatureUnits->currentIndex(), 0, 2);
        const int pressureUnit = std::clamp(ComboBoxPressureUnits->currentIndex(), 0, 2);
        const TUnit densityUnit = DensityUnits[std::clamp(ComboBoxDensityUnits->currentIndex(), 0, 1)];
        // t in Celsius and p in bar g match the table columns; T in kelvin feeds the density
        // recalculation and is stored on the fluid.
        const double t = convertUnit(TemperatureUnits[temperatureUnit], unt_degrees_C, temperature);
        const double T = convertUnit(TemperatureUnits[temperatureUnit], unt_degrees_K, temperature);
        const double p = convertUnit(PressureUnits[pressureUnit], unt_Bar_G, pressure);

        const std::array<int, 4> corners = FindCornerRows(t, p);
        // A point outside the table has a corner without a row: there is
        // nothing to test or interpolate.
        const bool allFound = std::all_of(corners.begin(), corners.end(), [](int row) { return row > 0; });
        // The calculation stops if any corner row has Z below 0.6. The check runs only when all
        // four corners exist, because row 0 is not table data.
        if (allFound)
            for (int corner : corners)
                if (GasDataArray[corner].Z < 0.6) {
                    Dialogs().ShowMessage(TDialogKind::Information, CannotCalculateChangeOfState, this);
                    return;
                }
        const TGasDataResult result = CalculateAverageOfFourRows(corners, t, p);
        double density = result.Density_kgs_m3;
        // If the table has a row at 0 C and 0 bar g, the interpolated density is replaced by
        // calcGasDensity, called with that row's density, the reference constants above and the
        // requested p and T. With several such rows, the last one counts.
        for (int i = 1; i <= GasDataCount; ++i)
            if (GasDataArray[i].Temperature_C == 0 && GasDataArray[i].Pressure_bar_g == 0)
                density = calcGasDensity(GasDataArray[i].Density_kgs_m3, 0.0, ZeroCelsius_K, Atmosphere_bar_a, p, T);

        const QSignalBlocker block(this);
        // Density stays in kg/m3 throughout and is converted only for display.
        const double shownDensity = convertUnit(unt_kg_m3, densityUnit, density);
        EditDensity->setText(q(formatFixed(6, shownDensity)));
        LabelDensity->setText(QStringLiteral("Density (from Ideal Gas Law)"));
        LabelZ->setText(QStringLiteral("Z = ") + q(formatFixed(6, result.Z)));
        LabelRealDensity->clear();
        double realDensity = 0;
        // A zero Z leaves the real density label empty and realDensity at 0, so the saved fluid
        // then uses the ideal density. Example: a density of 1.2 kg/m3 with Z 0.96 gives a real
        // density of 1.25 kg/m3.
        if (result.Z != 0) {
            realDensity = density / result.Z;
            const double shownReal = convertUnit(unt_kg_m3, densityUnit, realDensity);
            LabelRealDensity->setText(QStringLiteral("Real Density = ") + q(formatFixed(6, shownReal)) + " " +
                                      q(unitName(densityUnit)));
            if (CheckBoxUseRealDensity->isChecked()) {
                EditDensity->setText(q(formatFixed(6, shownReal)));
                LabelDensity->setText(QStringLiteral("Density (from Real Gas Law)"));
            }
        }
        EditViscosity->setText(q(formatFixed(6, result.Viscosity_cP)));
        EditSpecificHeatRatio->setText(q(formatFixed(6, result.SpecificHeatRatio)));

        // This is reached with the result boxes already filled, and the fallback values from a
        // missing corner show here as zero viscosity and ratio. Saving stays disabled and Enter
        // goes back to calculating.
        if (!allFound || (result.Viscosity_cP == 0 && result.SpecificHeatRatio == 0)) {
            Dialogs().ShowMessage(TDialogKind::Information, CannotCalculateOutside, this);
            calculationShown_ = false;
            SaveAsCurrentFluidBitBtn->setEnabled(false);
            SaveToFluidDatabaseBitBtn->setEnabled(false);
            CalculateGasDataBitBtn->setDefault(true);
            return;
        }
        TFluid fluid;
        // The formula comes from the hidden list at the same index as the chosen name.
        const int index = ComboBoxGasName->currentIndex();
        fluid.name = CutToShortString(ComboBoxGasName->currentText().toStdString(), TFluid::NameLength);
        fluid.chemicalFormula =
            CutToShortString(index >= 0 ? ComboBoxGasFormula->itemText(index).toStdString() : std::string(),
                             TFluid::ChemicalFormulaLength);
        fluid.degrees_K = T;
        fluid.pressure_bar_g = p;
        fluid.centipoise = result.Viscosity_cP;
        // Real density is saved only when the option is checked and the computed value is
        // positive.
        fluid.density_kgs_m3 = CheckBoxUseRealDensity->isChecked() && realDensity > 0 ? realDensity : density;
        // The kinematic viscosity belongs with the density the fluid keeps.
        fluid.centistokes = result.Viscosity_cP / fluid.density_kgs_m3 * 1000.0;
        fluid.vapourPressure_bar_a = 0;
        fluid.specificHeatRatio = result.SpecificHeatRatio;
        fluid.FluidIsGas = true;
        fluid.compressedFlowFactor = 1.0;
        // Stored only on success; OpenForm copies it to the caller's fluid.
        calculatedFluid_ = fluid;
        calculationShown_ = true;
        SaveAsCurrentFluidBitBtn->setEnabled(true);
        SaveToFluidDatabaseBitBtn->setEnabled(true);
        SaveAsCurrentFluidBitBtn->setDefault(true);
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Warning, CalculationException, this);
        ClearCalculatedFormValues();
    }
}

void TFormGasDataCalc::ClearCalculatedFormValues()
{
    EditDensity->clear();
    EditViscosity->clear();
    EditSpecificHeatRatio->clear();
    LabelZ->clear();
    LabelRealDensity->clear();
    // The save buttons come back with the next calculation of the inputs
    // shown.
    calculationShown_ = false;
    SaveAsCurrentFluidBitBtn->setEnabled(false);
    SaveToFluidDatabaseBitBtn->setEnabled(false);
    // Until then Enter calculates what was typed: a disabled save button
    // would take Enter and do nothing.
    CalculateGasDataBitBtn->setDefault(true);
}

// Gas, temperature and pressure changes arrive here, so that results for the old inputs cannot
// stay saveable.
void TFormGasDataCalc::inputsChanged() { ClearCalculatedFormValues(); }

void TFormGasDataCalc::calculateChosenGas()
{
    // The table is read again for every calculation.
    const int index = ComboBoxGasName->currentIndex();
    // An index outside the file list gives an empty file name, which is then passed on to be read
    // like any other.
    const QString file =
        index >= 0 && index < ComboBoxFilenames->count() ? ComboBoxFilenames->itemText(index) : QString();
    // Loading right before calculating means the table matches the currently selected gas,
    // whichever control started the calculation.
    LoadFromText_GasDataArray(ProgramFolder + "FluidTables/" + file.toStdString());
    CalculateGasDataAndPopulateFields();
}

void TFormGasDataCalc::recalculateWhenFilled()
{
    // Runs only when both boxes hold numbers and a gas is selected; otherwise the shown results
    // stay as they are.
    if (HoldsNumber(EditTemperature->text()) && HoldsNumber(EditPressure->text()) &&
        ComboBoxGasName->currentIndex() >= 0)
        calculateChosenGas();
}

} // namespace tessaran
