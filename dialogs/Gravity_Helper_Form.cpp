/*
 * Turns a specific gravity, given at a temperature and gauge pressure, into a gas density.
 * OpenFormSpecificGravity sets the shared state (forLiquid_, metric_, saveData_). It shows the
 * caller's kelvin and bar g values in metric or imperial units and runs the dialog modally.
 * Afterwards it converts the edits back into the caller's references. readEntries is the single
 * parser used by both the Calculate and Save buttons. Every value-changing key empties the density
 * field, so a density only stays beside the entries it was computed from. Liquid mode shows its
 * advice text, but the calculation refuses to run.
 */
#include "dialogs/Gravity_Helper_Form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs/Dialog_Look.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Gas_Calculations.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"
#include "platform/qt/Text_Box.h"

namespace tessaran {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

// One standard atmosphere in bar absolute, the pressure at which the specific gravity is defined;
// calcGasDensity receives it as the reference pressure.
constexpr double Atmosphere_bar_a = 1.01325;
// 20 °C in kelvin, the temperature at which the specific gravity is defined.
constexpr double ReferenceTemperature_K = 293.15;

// Shared by the Calculate and Save buttons whenever readEntries rejects any of the three entries.
const QString ValidValuesNeeded =
    QStringLiteral("Valid values must be provided for Specific Gravity, Temperature, Pressure.");

// Joined with newlines in the constructor; the leading empty string gives the memo a blank first
// line.
const QStringList LiquidAdvice = {
    "",
    "When using the NON-COMPRESSIBLE Flow Balance calculation engine for liquid systems (or gas systems):",
    "",
    "  1. Fluid Density should be defined at the temperature of the fluid within the system (calculations assume "
    "isothermal flow with no change in temperature).",
    "  2. For Liquids, Fluid Density can be defined at 0 bar g (atmospheric pressure) since density is assumed to "
    "be constant even with changes in pressure. ",
    "  3. For Gases, Fluid Density must be defined at the average pressure conditions within the fluid zone."};

const QStringList GasAdvice = {
    "",
    "When using the COMPRESSIBLE Node Balance calculation engine (recommended for gas systems):",
    "",
    "  1. Fluid Density should be defined and stored based on the Ideal Gas Law calculation (as provided by this "
    "helper).",
    "  2. Fluid Density should be defined at the temperature of the fluid within the system (calculations assume "
    "isothermal flow with no change in temperature).",
    "  3. Fluid Density can be defined at 0 bar g (atmospheric pressure) and the software will automatically "
    "handle density calculations with changing pressures. ",
    "  4. If required, a gas Compressibility Factor Z can be specified on the Config Options Calculations Tab."};

// QPalette::Base is the background role of text-entry widgets, so this recolours the memo's text
// area rather than its frame.
void SetMemoColour(QPlainTextEdit *memo, const QColor &colour)
{
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, colour);
    memo->setPalette(palette);
}

} // namespace

// Builds and lays out the widgets once. Everything that depends on a particular call (liquid or
// gas, metric or imperial, the starting values) is set in OpenFormSpecificGravity.
TFormSpecificGravity::TFormSpecificGravity(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSpecificGravity"));
    setWindowTitle(QStringLiteral("Specific Gravity Helper"));
    MemoInformation = Named<TPlainTextBox>("MemoInformation", this);
    EditSpecificGravity = Named<TRightEdit>("EditSpecificGravity", this);
    EditTemperature = Named<TRightEdit>("EditTemperature", this);
    EditPressure = Named<TRightEdit>("EditPressure", this);
    LabelTemperatureUnits = Named<QLabel>("LabelTemperatureUnits", this);
    LabelPressureUnits = Named<QLabel>("LabelPressureUnits", this);
    BitBtnCalcDensity = Named<QPushButton>("BitBtnCalcDensity", QStringLiteral("Calculate Density"), this);
    EditDensity = Named<TRightEdit>("EditDensity", this);
    LabelDensityUnits = Named<QLabel>("LabelDensityUnits", this);
    LabelNote = Named<QLabel>("LabelNote", QStringLiteral("Note: Viscosity is not calculated."), this);
    LabelNote->setStyleSheet(QStringLiteral("color: grey"));
    CloseWindowBitBtn = Named<QPushButton>("CloseWindowBitBtn", QStringLiteral("Save"), this);
    CancelBitBtn = Named<QPushButton>("CancelBitBtn", QStringLiteral("Cancel"), this);
    MemoLiquid = Named<TPlainTextBox>("MemoLiquid", this);
    MemoGas = Named<TPlainTextBox>("MemoGas", this);
    MemoLiquid->setPlainText(LiquidAdvice.join('\n'));
    MemoGas->setPlainText(GasAdvice.join('\n'));
    for (QPlainTextEdit *memo : {MemoInformation, MemoLiquid, MemoGas})
        memo->setReadOnly(true);
    // The density is only ever filled by BitBtnCalcDensityClick, never typed.
    EditDensity->setReadOnly(true);
    // With auto-default off, a focused Calculate or Cancel button does not capture Enter, so Enter
    // always reaches the default Save button.
    for (QPushButton *button : {BitBtnCalcDensity, CloseWindowBitBtn, CancelBitBtn})
        button->setAutoDefault(false);
    // Enter saves, Escape cancels.
    CloseWindowBitBtn->setDefault(true);

    // Every accepted key that edits a value empties the density: it no
    // longer belongs to the entries. Enter saves the density just calculated.
    auto filter = [this](int preDecimals, int postDecimals) {
        return [this, preDecimals, postDecimals](TRightEdit *sender, char16_t &key) {
            // Return and Tab are accepted by the filter but leave the value unchanged, so they
            // must not discard a density already calculated.
            const bool edits = key != KeyReturn && key != KeyTab;
            if (FilterRealKey(sender, key, false, preDecimals, postDecimals) && edits)
                EditDensity->clear();
        };
    };
    // Temperature takes at most 6 digits before the point and 3 after, matching the 3 decimals
    // OpenFormSpecificGravity writes into it.
    EditTemperature->OnKeyPress = filter(6, 3);
    EditPressure->OnKeyPress = filter(6, 6);
    EditSpecificGravity->OnKeyPress = filter(6, 6);
    for (TRightEdit *box : {EditSpecificGravity, EditTemperature, EditPressure})
        SelectAllOnEntry(box);

    connect(BitBtnCalcDensity, &QPushButton::clicked, this, [this] { BitBtnCalcDensityClick(); });
    // Save insists on all three entries being valid even though only the density is handed back;
    // an empty density still reaches the caller as 0.
    connect(CloseWindowBitBtn, &QPushButton::clicked, this, [this] {
        double specificGravity = 0, temperature = 0, pressure = 0;
        if (!readEntries(specificGravity, temperature, pressure)) {
            Dialogs().ShowMessage(TDialogKind::Warning, ValidValuesNeeded, this);
            return;
        }
        saveData_ = true;
        accept();
    });
    // OpenFormSpecificGravity still writes temperature and pressure back after Cancel; only
    // SaveData tells the caller to ignore the result.
    connect(CancelBitBtn, &QPushButton::clicked, this, [this] {
        saveData_ = false;
        reject();
    });

    // A 9-column grid; the memos, the note and the button row span all columns.
    auto *grid = new QGridLayout(this);
    grid->addWidget(MemoInformation, 0, 0, 1, 9);
    grid->addWidget(new QLabel(QStringLiteral("Specific Gravity"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Temperature"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Pressure"), this), 1, 5);
    grid->addWidget(EditSpecificGravity, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("at"), this), 2, 1);
    grid->addWidget(EditTemperature, 2, 2);
    grid->addWidget(LabelTemperatureUnits, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("at"), this), 2, 4);
    grid->addWidget(EditPressure, 2, 5);
    grid->addWidget(LabelPressureUnits, 2, 6);
    grid->addWidget(BitBtnCalcDensity, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("="), this), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Density"), this), 3, 2);
    grid->addWidget(EditDensity, 3, 3, 1, 2);
    grid->addWidget(LabelDensityUnits, 3, 5);
    grid->addWidget(LabelNote, 4, 0, 1, 9);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CloseWindowBitBtn);
    buttons->addWidget(CancelBitBtn);
    grid->addLayout(buttons, 5, 0, 1, 9);
    grid->addWidget(MemoLiquid, 6, 0, 1, 9);
    grid->addWidget(MemoGas, 6, 0, 1, 9);
    // One of the two advice notes shows at a time, in the same place.
    MemoGas->hide();
}

// Modal entry point. It converts the caller's values into display units before exec. After exec it
// writes each value back only if its edit parses, so an invalid temperature or pressure leaves the
// caller's value untouched. For example, 293.15 K with Metric shows "20.000" in °C.
void TFormSpecificGravity::OpenFormSpecificGravity(bool ForLiquid, bool Metric, double &TheTemperature_degrees_K,
                                                   double &ThePressure_bar_g, double &TheDensity_kgs_m3, bool &SaveData)
{
    // Reset on each opening so that Escape or the window's close button, which bypass both button
    // handlers, report no save.
    saveData_ = false;
    forLiquid_ = ForLiquid;
    metric_ = Metric;
    PaintDialogBackground(this);
    SetMemoColour(MemoInformation, QColor(255, 255, 225));
    SetMemoColour(MemoGas, QColor(255, 255, 225));
    MemoInformation->setPlainText(
        QStringList{" ",
                    ForLiquid ? "Specific Gravity refers to the Relative Density of the Liquid when compared to Water"
                              : "Specific Gravity refers to the Relative Density of the Gas when compared to Dry Air",
                    "at a temperature of 20°C and at a pressure of 101.325 kPa (1 Atmosphere)", " "}
            .join('\n'));
    // MemoLiquid and MemoGas share one grid cell; exactly one is visible.
    MemoLiquid->setVisible(ForLiquid);
    MemoGas->setVisible(!ForLiquid);
    const TUnit temperatureUnit = Metric ? unt_degrees_C : unt_degrees_F;
    const TUnit pressureUnit = Metric ? unt_Bar_G : unt_Psi_G;
    const TUnit densityUnit = Metric ? unt_kg_m3 : unt_lb_ft3;
    LabelTemperatureUnits->setText(q(unitName(temperatureUnit)));
    LabelPressureUnits->setText(q(unitName(pressureUnit)));
    LabelDensityUnits->setText(q(unitName(densityUnit)));
    EditTemperature->setText(q(formatFixed(3, convertUnit(unt_degrees_K, temperatureUnit, TheTemperature_degrees_K))));
    EditPressure->setText(q(formatFixed(6, convertUnit(unt_Bar_G, pressureUnit, ThePressure_bar_g))));
    // A density from an earlier opening must not be offered for the new entries.
    EditDensity->clear();
    TheDensity_kgs_m3 = 0;

    exec();

    // Runs however the dialog was closed; saveData_ alone says whether the caller should use the
    // results.
    bool valid = false;
    const double temperature = ReadRealFromEdit(EditTemperature, valid, true, true);
    if (valid)
        TheTemperature_degrees_K = convertUnit(temperatureUnit, unt_degrees_K, temperature);
    const double pressure = ReadRealFromEdit(EditPressure, valid, true, true);
    if (valid)
        ThePressure_bar_g = convertUnit(pressureUnit, unt_Bar_G, pressure);
    // Reset before reading, so an empty or unparsable density reaches the caller as 0 rather than
    // a stale value.
    TheDensity_kgs_m3 = 0;
    const double density = ReadRealFromEdit(EditDensity, valid, true, false);
    if (valid)
        TheDensity_kgs_m3 = convertUnit(densityUnit, unt_kg_m3, density);
    SaveData = saveData_;
}

// Returns true only when all three edits parse. On success it converts temperature to kelvin and
// pressure to bar g from the units chosen by metric_. specificGravity is assigned even on failure;
// the other two outputs are not.
bool TFormSpecificGravity::readEntries(double &specificGravity, double &temperature_K, double &pressure_bar_g) const
{
    bool gravityValid = false, temperatureValid = false, pressureValid = false;
    specificGravity = ReadRealFromEdit(EditSpecificGravity, gravityValid, false, false);
    const double temperature = ReadRealFromEdit(EditTemperature, temperatureValid, true, true);
    const double pressure = ReadRealFromEdit(EditPressure, pressureValid, true, true);
    if (!gravityValid || !temperatureValid || !pressureValid)
        return false;
    temperature_K = convertUnit(metric_ ? unt_degrees_C : unt_degrees_F, unt_degrees_K, temperature);
    pressure_bar_g = convertUnit(metric_ ? unt_Bar_G : unt_Psi_G, unt_Bar_G, pressure);
    return true;
}

void TFormSpecificGravity::BitBtnCalcDensityClick()
{
    double specificGravity = 0, temperature_K = 0, pressure_bar_g = 0;
    if (!readEntries(specificGravity, temperature_K, pressure_bar_g)) {
        Dialogs().ShowMessage(TDialogKind::Warning, ValidValuesNeeded, this);
        return;
    }
    // Checked after validation, so bad entries are reported before the liquid refusal.
    if (forLiquid_) {
        Dialogs().ShowMessage(TDialogKind::Warning,
                              QStringLiteral("Specific Gravity helper not currently available for liquids."), this);
        return;
    }
    // Density of the gas at 20 °C and 1 atm, for example twice the dry-air density when the
    // specific gravity is 2.
    const double reference = specificGravity * DryAirDensity_kgs_m3;
    // Moves the reference density from 293.15 K and 1.01325 bar a to the entered gauge pressure
    // and temperature (kelvin).
    const double density =
        calcGasDensity(reference, 0.0, ReferenceTemperature_K, Atmosphere_bar_a, pressure_bar_g, temperature_K);
    // Shown in kg/m³ or lb/ft³ with 6 decimals; OpenFormSpecificGravity converts the text back to
    // kg/m³ after the dialog closes.
    EditDensity->setText(q(formatFixed(6, convertUnit(unt_kg_m3, metric_ ? unt_kg_m3 : unt_lb_ft3, density))));
}

} // namespace tessaran
