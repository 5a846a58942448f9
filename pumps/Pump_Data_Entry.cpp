// The pump editor's entry boxes: every box and unit list of the data side
// writes its field of the working pump at each change.

#include "pumps/Pump_Data_Form.h"

#include <memory>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Stored_Text_Check.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

// Converts the library's std::string results to QString for every setText call in this file.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Upper limit in characters for the notes memo; notesChanged cuts anything longer back to this
// length.
constexpr int NotesLength = 200;

// The box tinted yellow while the warning is up.
void warnInvalidEntry(TRightEdit *box)
{
    // Only the Base colour role is changed, so the whole palette is kept to be put back once the
    // message has been closed.
    const QPalette saved = box->palette();
    QPalette tinted = saved;
    tinted.setColor(QPalette::Base, QColor(255, 255, 0));
    box->setPalette(tinted);
    // The QPointer becomes null if the box is deleted while the message is showing, so the saved
    // palette is only restored on a box that still exists.
    QPointer<TRightEdit> alive(box);
    Dialogs().ShowMessage(TDialogKind::Warning, InvalidEntryMessage(EntryName(box)), box->window());
    if (alive)
        box->setPalette(saved);
}

// A diameter box read back in the unit it shows: the stored value itself
// while the box still shows that value, so that a value merely shown again
// keeps its exact metres.
double diameterFromBox(const QString &text, double value, TUnit unit, double stored_m)
{
    // Suppose the stored value is 0.12345 m and the box still shows exactly its formatted text.
    // Converting the parsed text back would give the rounded figure, but returning stored_m keeps
    // 0.12345.
    if (text == q(convertUnitToString(unt_m, unit, 3, stored_m)))
        return stored_m;
    // Text the user has edited is taken to be in the shown unit and converted to metres.
    return convertUnit(unit, unt_m, value);
}

} // namespace

// Wires key filters, entry checks and change handlers for the data side. Each call adds another
// set of Qt connections, so calling it twice would run every handler twice.
void TPumpDataForm::connectEntries()
{
    // Any key in the speed box sets EditingBaseData, so the text change that follows also updates
    // the base speed and the graph speed box; nothing here clears the flag.
    RightEditPumpSpeed->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterIntegerKey(sender, key, false, 6);
        EditingBaseData = true;
    };
    RightEditImpellerDiameter->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        // The digit count is looked up from the diameter unit at each key press, so it follows a
        // unit change without rewiring.
        FilterRealKey(sender, key, false, unitEntryDigits(EditedPump.ImpellerDiameterDisplayUnit), 3);
        EditingBaseData = true;
    };
    for (TRightEdit *box : {RightEditImpellerDiameterMin, RightEditImpellerDiameterMax})
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 4, 3); };
    for (TRightEdit *box : {RightEditPumpSpeedMinRpm, RightEditPumpSpeedMaxRpm, RightEditPumpMotorRpm})
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterIntegerKey(sender, key, false, 6); };
    RightEditPumpStages->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterIntegerKey(sender, key, false, 2); };
    RightEditSetFlowRate->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, unitEntryDigits(EditedPump.SetFlowRateDisplayUnit),
                      unitDecimals(EditedPump.SetFlowRateDisplayUnit));
    };
    RightEditSetFixedHead->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, unitEntryDigits(EditedPump.SetFixedHeadDisplayUnit),
                      unitDecimals(EditedPump.SetFixedHeadDisplayUnit));
    };

    // Every text handler is skipped while filling_ is non-zero. Code that sets box text raises
    // filling_ around the call so its own handlers do not run again; because it is a counter,
    // nested fills stay guarded.
    auto onChange = [this](QLineEdit *box, auto handler) {
        connect(box, &QLineEdit::textChanged, this, [this, handler] {
            if (!filling_)
                handler();
        });
    };
    onChange(RightEditPumpSpeed, [this] { pumpSpeedChanged(); });
    SetEntryCheck(RightEditPumpSpeed, QStringLiteral("Set Speed"), [this] {
        bool valid = false;
        ReadIntegerFromEdit(RightEditPumpSpeed, valid, true, false);
        return valid;
    });
    // A motor speed of 0 is no speed: it is refused, where it would stand
    // in the box while the pump kept its speed.
    SetEntryCheck(RightEditPumpMotorRpm, QString(), [this] {
        bool valid = false;
        // Both the value and the valid flag must pass; a readable 0 or a negative number is
        // refused.
        return ReadIntegerFromEdit(RightEditPumpMotorRpm, valid, false, false) > 0 && valid;
    });
    // An empty limit is no limit (0).
    for (TRightEdit *box : {RightEditImpellerDiameterMin, RightEditImpellerDiameterMax, RightEditPumpSpeedMinRpm,
                            RightEditPumpSpeedMaxRpm})
        AcceptBlankEntry(box);
    onChange(RightEditImpellerDiameter, [this] { impellerDiameterChanged(); });
    // Each limit handler writes straight into the pump field passed by reference.
    onChange(RightEditImpellerDiameterMin,
             [this] { impellerLimitChanged(RightEditImpellerDiameterMin, EditedPump.PumpImpellerDiameterMin_m); });
    onChange(RightEditImpellerDiameterMax,
             [this] { impellerLimitChanged(RightEditImpellerDiameterMax, EditedPump.PumpImpellerDiameterMax_m); });
    onChange(RightEditPumpSpeedMinRpm,
             [this] { speedLimitChanged(RightEditPumpSpeedMinRpm, EditedPump.PumpSpeedMinRpm); });
    onChange(RightEditPumpSpeedMaxRpm,
             [this] { speedLimitChanged(RightEditPumpSpeedMaxRpm, EditedPump.PumpSpeedMaxRpm); });
    onChange(RightEditPumpMotorRpm, [this] { motorRpmChanged(); });
    onChange(RightEditPumpStages, [this] { stagesChanged(); });
    onChange(RightEditSetFlowRate, [this] { setFlowChanged(); });
    onChange(RightEditSetFixedHead, [this] { setHeadChanged(); });
    // A change in any of these five boxes rewrites all five text fields through one handler.
    for (QLineEdit *box : {EditPumpName, EditPumpCatalog, EditPumpManufacturer, EditPumpType, EditPumpSize}) {
        onChange(box, [this] { textBoxChanged(); });
        WarnOfCharactersNotStored(box);
    }
    WarnOfCharactersNotStored(MemoPumpNotes);
    // The memo is connected directly because onChange only accepts a QLineEdit.
    connect(MemoPumpNotes, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_)
            notesChanged();
    });

    // QComboBox::activated fires only on a user's choice, not on setCurrentIndex, so the revert in
    // diameterUnitChanged does not call a handler again.
    connect(ComboBoxSetFlowUnits, &QComboBox::activated, this, [this](int index) {
        if (!filling_)
            setFlowUnitChanged(index);
    });
    connect(ComboBoxSetFixedHeadUnits, &QComboBox::activated, this, [this](int index) {
        if (!filling_)
            setHeadUnitChanged(index);
    });
    connect(ComboBoxImpellerDiameterUnits, &QComboBox::activated, this, [this](int index) {
        if (!filling_)
            diameterUnitChanged(index);
    });
}

void TPumpDataForm::pumpSpeedChanged()
{
    bool valid = false;
    const int speed = ReadIntegerFromEdit(RightEditPumpSpeed, valid, true, false);
    if (!valid) {
        // Empty text is ignored without a warning; unreadable text warns. In both cases the pump
        // keeps its previous speed.
        if (!RightEditPumpSpeed->text().isEmpty())
            warnInvalidEntry(RightEditPumpSpeed);
        return;
    }
    EditedPump.Speed_rpm = speed;
    if (EditingBaseData) {
        EditedPump.BaseDataSpeed_rpm = speed;
        EditedPump.PumpSpeedRpmGraph = EditedPump.Speed_rpm;
        // The graph speed box is filled under the filling_ guard so that no guarded handler runs
        // on this programmatic text.
        ++filling_;
        RightEditPumpSpeedRpmGraph->setText(RightEditPumpSpeed->text());
        --filling_;
    }
}

void TPumpDataForm::impellerDiameterChanged()
{
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditImpellerDiameter, valid, true, false);
    if (!valid) {
        if (!RightEditImpellerDiameter->text().isEmpty())
            warnInvalidEntry(RightEditImpellerDiameter);
        return;
    }
    // For example, 250 in millimetres is stored as 0.25 m.
    EditedPump.ImpellerDiameter_m = convertUnit(EditedPump.ImpellerDiameterDisplayUnit, unt_m, value);
    if (EditingBaseData) {
        EditedPump.BaseDataImpellerDiameter_m = EditedPump.ImpellerDiameter_m;
        EditedPump.PumpImpellerDiameterGraph_m = EditedPump.ImpellerDiameter_m;
        ++filling_;
        RightEditPumpImpellerDiameterGraph->setText(RightEditImpellerDiameter->text());
        --filling_;
    }
}

void TPumpDataForm::impellerLimitChanged(TRightEdit *box, double &field)
{
    bool valid = false;
    const double value = ReadRealFromEdit(box, valid, true, false);
    // Unreadable or blank text stores 0.
    field = valid ? convertUnit(EditedPump.ImpellerDiameterDisplayUnit, unt_m, value) : 0.0;
}

void TPumpDataForm::speedLimitChanged(TRightEdit *box, std::int32_t &field)
{
    bool valid = false;
    const int value = ReadIntegerFromEdit(box, valid, false, false);
    // Unreadable text, or a value of 0 or below, stores 0.
    field = valid && value > 0 ? value : 0;
}

void TPumpDataForm::motorRpmChanged()
{
    bool valid = false;
    const int value = ReadIntegerFromEdit(RightEditPumpMotorRpm, valid, false, false);
    // Unlike the limits, a bad motor speed leaves the previous value in place.
    if (valid && value > 0)
        EditedPump.PumpMotorRpm = value;
}

void TPumpDataForm::stagesChanged()
{
    bool valid = false;
    const int value = ReadIntegerFromEdit(RightEditPumpStages, valid, true, false);
    if (valid)
        EditedPump.PumpStages = value;
}

void TPumpDataForm::setFlowChanged()
{
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditSetFlowRate, valid, true, false);
    if (!valid)
        return;
    TPump &p = EditedPump;
    // Both flow fields are kept in step through density_. With a density of 1000, 2 kg/s also
    // stores 0.002 m3/s.
    if (p.isSetFlowRateUsingMassFlow()) {
        p.SetFlowRate_kgs = convertUnit(p.SetFlowRateDisplayUnit, unt_kg_sec, value);
        p.SetFlowRate_m3s = p.SetFlowRate_kgs / density_;
    } else {
        p.SetFlowRate_m3s = convertUnit(p.SetFlowRateDisplayUnit, unt_m3_sec, value);
        p.SetFlowRate_kgs = p.SetFlowRate_m3s * density_;
    }
}

void TPumpDataForm::setFlowUnitChanged(int index)
{
    TPump &p = EditedPump;
    // Items from PumpFirstMassFlowItem onward are mass-flow units; earlier items are volumetric.
    const bool toMass = index >= PumpFirstMassFlowItem;
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditSetFlowRate, valid, true, false);
    if (valid) {
        // The box value is read in the old display unit and converted to the base unit of the new
        // kind, so a switch between mass and volume goes through the density.
        const double kept = convertFlowUnit(p.SetFlowRateDisplayUnit, toMass ? unt_kg_sec : unt_m3_sec,
                                            std_15degC_101325Pa, value, density_, 0, 288.15, atmosphere());
        if (toMass) {
            p.SetFlowRate_kgs = kept;
            p.SetFlowRate_m3s = kept / density_;
        } else {
            p.SetFlowRate_m3s = kept;
            p.SetFlowRate_kgs = kept * density_;
        }
    } else {
        // Unreadable text clears both flows.
        p.SetFlowRate_m3s = 0;
        p.SetFlowRate_kgs = 0;
    }
    // The display unit is changed only after the old value has been read in its own unit.
    p.SetFlowRateDisplayUnit = PumpFlowUnitOfItem(index);
    ++filling_;
    // The box is rewritten in the new unit from the field of the matching kind.
    RightEditSetFlowRate->setText(toMass ? q(convertUnitToString(unt_kg_sec, p.SetFlowRateDisplayUnit, 4,
                                                                 p.SetFlowRate_kgs))
                                         : q(convertUnitToString(unt_m3_sec, p.SetFlowRateDisplayUnit, 4,
                                                                 p.SetFlowRate_m3s)));
    --filling_;
}

void TPumpDataForm::setHeadChanged()
{
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditSetFixedHead, valid, true, false);
    if (!valid)
        return;
    TPump &p = EditedPump;
    // A head entered in a fluid-head unit is stored as metres of fluid. Any other unit stores
    // metres of water, in the same field.
    p.SetFixedHead_Stored_mH2O = !isFluidHeadUnit(p.SetFixedHeadDisplayUnit);
    p.SetFixedHead_FluidHead_m = convertPressure(p.SetFixedHeadDisplayUnit,
                                                 p.SetFixedHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid, value,
                                                 atmosphere(), density_);
}

void TPumpDataForm::setHeadUnitChanged(int index)
{
    TPump &p = EditedPump;
    p.SetFixedHeadDisplayUnit = PumpHeadUnitOfItem(index);
    // The pump's own update runs with the new unit before the shown value is worked out from the
    // stored head.
    p.UpdateToStoredFluidHeadIfDisplaySetFluidHead(density_);
    const TUnit to = p.SetFixedHeadDisplayUnit;
    const double shown = convertPressure(p.SetFixedHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid, to,
                                         p.SetFixedHead_FluidHead_m, atmosphere(), density_);
    ++filling_;
    RightEditSetFixedHead->setText(q(formatFixed(unitDecimals(to), shown)));
    --filling_;
}

void TPumpDataForm::diameterUnitChanged(int index)
{
    TPump &p = EditedPump;
    // The old unit is kept because all three boxes still show their values in it.
    const TUnit oldUnit = p.ImpellerDiameterDisplayUnit;
    bool valid = false;
    const double value = ReadRealFromEdit(RightEditImpellerDiameter, valid, true, false);
    if (!valid) {
        // The list goes back to the unit the pump uses.
        ++filling_;
        // rememberedDiameterIndex_ holds the last unit index that was accepted.
        ComboBoxImpellerDiameterUnits->setCurrentIndex(rememberedDiameterIndex_);
        --filling_;
        return;
    }
    p.ImpellerDiameter_m = diameterFromBox(RightEditImpellerDiameter->text(), value, oldUnit, p.ImpellerDiameter_m);
    for (auto [box, field] : {std::pair{RightEditImpellerDiameterMin, &p.PumpImpellerDiameterMin_m},
                              std::pair{RightEditImpellerDiameterMax, &p.PumpImpellerDiameterMax_m}}) {
        bool limitValid = false;
        const double limit = ReadRealFromEdit(box, limitValid, true, false);
        // An unreadable limit leaves its field unchanged, and the box is then rewritten from that
        // field.
        if (limitValid)
            *field = diameterFromBox(box->text(), limit, oldUnit, *field);
    }
    // The new unit is set only after all three boxes have been read in the old one.
    p.ImpellerDiameterDisplayUnit = PumpDiameterUnitOfItem(index);
    rememberedDiameterIndex_ = index;
    const TUnit unit = p.ImpellerDiameterDisplayUnit;
    // The boxes are filled under the guard so that their change handlers do not re-read the
    // rounded text.
    ++filling_;
    RightEditImpellerDiameter->setText(q(convertUnitToString(unt_m, unit, 3, p.ImpellerDiameter_m)));
    RightEditImpellerDiameterMin->setText(q(convertUnitToString(unt_m, unit, 3, p.PumpImpellerDiameterMin_m)));
    RightEditImpellerDiameterMax->setText(q(convertUnitToString(unt_m, unit, 3, p.PumpImpellerDiameterMax_m)));
    --filling_;
    LabelPumpMinDiam->setText(q(unitName(unit)));
    LabelPumpMaxDiam->setText(q(unitName(unit)));
}

void TPumpDataForm::textBoxChanged()
{
    // Each field is cut to 20 or 30 characters. The box keeps any longer text, but only the prefix
    // is stored.
    EditedPump.Name = EditPumpName->text().left(20).toStdString();
    EditedPump.PumpCatalog = EditPumpCatalog->text().left(30).toStdString();
    EditedPump.PumpManufacturer = EditPumpManufacturer->text().left(30).toStdString();
    EditedPump.PumpTypeKind = EditPumpType->text().left(30).toStdString();
    EditedPump.PumpSize = EditPumpSize->text().left(20).toStdString();
}

void TPumpDataForm::notesChanged()
{
    QString text = MemoPumpNotes->toPlainText();
    if (text.size() > NotesLength) {
        text.truncate(NotesLength);
        ++filling_;
        // setPlainText replaces the cursor position, so the cursor is moved to the end to let
        // typing go on there.
        MemoPumpNotes->setPlainText(text);
        QTextCursor cursor = MemoPumpNotes->textCursor();
        cursor.movePosition(QTextCursor::End);
        MemoPumpNotes->setTextCursor(cursor);
        --filling_;
    }
    // The pump always receives text of at most NotesLength characters.
    EditedPump.SetNotesText(text.toStdString());
}

} // namespace tessaran
