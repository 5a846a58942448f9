// The pump editor's curve-point grid: up to ten points of flow, head,
// efficiency and NPSHr, each column in a unit of the user's choice; the
// conversion between the grid's rows and the pump's running points, and the
// checks with their messages.

#include "pumps/Pump_Data_Form.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "network/Network_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

// Row 0 holds the column titles and row 1 the units, so point i of the pump sits on grid row i +
// 1: rows 2 to 11 hold points 1 to 10.
constexpr int FirstPointRow = 2;
constexpr int LastPointRow = 11;

// Silver marks the fixed zero cells of point 1 and greys the text in fixed-flow, fixed-head-rise
// or results mode; Grey224 fills point cells when fixed speed is off or the grid is disabled.
const QColor Silver{192, 192, 192};
const QColor Grey224{224, 224, 224};

// Reads a cell the user changed, for storing; valid reports whether the text could be read. It
// differs from cellValue only in the fourth flag given to ReadRealFromEntry.
double readCell(const QString &text, bool &valid)
{
    return ReadRealFromEntry(text.toStdString(), valid, true, false, userDecimalSeparator());
}

// The value of a cell as the checks read it: -1 when empty or unreadable.
double cellValue(const QString &text)
{
    bool valid = false;
    return ReadRealFromEntry(text.toStdString(), valid, true, true, userDecimalSeparator());
}

} // namespace

// Takes the column first and the row second, the reverse of QTableWidget::item. A cell that was
// never written has no item and reads as empty text.
QString TPumpDataForm::Cell(int c, int r) const
{
    const QTableWidgetItem *item = StringGridPumpPoints->item(r, c);
    return item ? item->text() : QString();
}

// A cell never written has no item, so one is made on demand and handed to the grid with setItem,
// which takes ownership of it.
void TPumpDataForm::SetCell(int c, int r, const QString &text)
{
    QTableWidgetItem *item = StringGridPumpPoints->item(r, c);
    if (!item) {
        item = new QTableWidgetItem;
        StringGridPumpPoints->setItem(r, c, item);
    }
    item->setText(text);
}

// The titles in row 0 are read back by the bad-cell message in CheckStringGridValid to name the
// column. Row 1 shows units only for efficiency and NPSHr.
void TPumpDataForm::writeGridTitles()
{
    SetCell(0, 0, QStringLiteral("Flow"));
    SetCell(1, 0, QStringLiteral("Head"));
    SetCell(2, 0, QStringLiteral("Efficiency"));
    SetCell(3, 0, QStringLiteral("NPSHr"));
    SetCell(2, 1, QStringLiteral("%"));
    SetCell(3, 1, q(unitName(EditedPump.PumpPoints.NPSHrDisplayUnit)));
}

// Changes the pump's head display unit before the lookup: m or ft of water become mm or in of
// water, and the NPSHr unit then follows the chosen head item. The remembered indexes let the
// unit-change handlers put back the previous choice when a change is refused.
void TPumpDataForm::selectGridUnitLists()
{
    TPumpPoints &points = EditedPump.PumpPoints;
    if (const int item = PumpFlowItemOfUnit(points.FlowDisplayUnit); item >= 0)
        ComboBoxPumpFlowUnits->setCurrentIndex(item);
    // Heads in m or ft of water are shown in mm or in of water.
    if (points.HeadDisplayUnit == unt_m_H2O)
        points.HeadDisplayUnit = unt_mm_H2O;
    else if (points.HeadDisplayUnit == unt_ft_H2O)
        points.HeadDisplayUnit = unt_in_H2O;
    if (const int item = PumpHeadItemOfUnit(points.HeadDisplayUnit); item >= 0) {
        ComboBoxPumpHeadUnits->setCurrentIndex(item);
        points.NPSHrDisplayUnit = PumpNPSHrUnitOfHeadItem(item);
    }
    rememberedFlowIndex_ = ComboBoxPumpFlowUnits->currentIndex();
    rememberedHeadIndex_ = ComboBoxPumpHeadUnits->currentIndex();
    SetCell(3, 1, q(unitName(points.NPSHrDisplayUnit)));
}

// filling_ is raised for the whole rewrite, so the handlers wired in connectGrid ignore the cell
// and selection changes made here.
void TPumpDataForm::writeGridRows(TPump &ThePump)
{
    ++filling_;
    const TPumpPoints &points = ThePump.PumpPoints;
    // Without a network the flow conversion falls back to 1.01325 bar absolute.
    const double atm = network_ ? network_->ConfigOptions.Atmosphere_bar_a : 1.01325;
    // Heads are stored either in m of water or in m of the pumped fluid, as the pump's flag says;
    // density_ converts between them and the display unit.
    const TUnit headFrom = points.SetHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
    const TUnit npshrFrom = points.SetNPSHr_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
    for (int i = 1; i <= MaxPumpPoints; ++i) {
        const int r = i + 1;
        // Rows past the pump's point count are blanked, so leftovers from an earlier, longer curve
        // do not survive.
        if (i > points.PointsCount) {
            for (int c = 0; c < 4; ++c)
                SetCell(c, r, QString());
            continue;
        }
        const TPumpPoint &p = points.Points[i];
        QString flow, head, npshr;
        // If a conversion throws, the row shows the stored SI values unconverted rather than
        // leaving the row blank.
        try {
            flow = q(convertFlowUnitToString(unt_m3_sec, points.FlowDisplayUnit, 4, std_15degC_101325Pa, p.Flow_m3s,
                                             density_, 0, 288.15, atm));
            head = q(convertHeadPressureUnitToString(headFrom, points.HeadDisplayUnit, 3, p.Head_mHd, density_));
            npshr = q(convertHeadPressureUnitToString(npshrFrom, points.NPSHrDisplayUnit, 3, p.NPSHr_mHd, density_));
        } catch (const std::exception &) {
            flow = q(formatFixed(4, p.Flow_m3s));
            head = q(formatFixed(3, p.Head_mHd));
            npshr = q(formatFixed(3, p.NPSHr_mHd));
        }
        SetCell(0, r, flow);
        SetCell(1, r, head);
        SetCell(2, r, q(formatFixed(2, p.EfficiencyPercent)));
        SetCell(3, r, npshr);
    }
    // The first point is the zero-flow point.
    if (ThePump.PumpPoints.PointsCount >= 1) {
        // Point 1 is zeroed in the pump itself, not only on screen. Because points refers to the
        // same pump, the snapshot taken below already holds these zeros.
        TPumpPoint &first = ThePump.PumpPoints.Points[1];
        first.Flow_m3s = 0;
        first.Flow_kgs = 0;
        first.EfficiencyPercent = 0;
    }
    // Written even when the pump has no points, so an empty grid still shows 0 flow and 0
    // efficiency on row 2.
    SetCell(0, FirstPointRow, QStringLiteral("0"));
    SetCell(2, FirstPointRow, QStringLiteral("0"));
    SetCell(3, 1, q(unitName(points.NPSHrDisplayUnit)));
    // What the grid now shows stands for these points.
    gridSource_ = points;
    // gridTexts_ is indexed by point number (1 to 10) and keeps the exact text of each cell.
    // UpdatePumpFromStringGrid compares against it to tell cells the user typed from cells that
    // still show stored values.
    for (int i = 1; i <= MaxPumpPoints; ++i)
        for (int c = 0; c < 4; ++c)
            gridTexts_[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] = Cell(c, i + 1);
    // Done while filling_ is raised, so moving the current cell here does not clear the chart.
    StringGridPumpPoints->setCurrentCell(FirstPointRow, 1);
    --filling_;
}

// Text "0" counts as empty. A grid holding only the forced zeros of point 1 is therefore empty,
// and so is one holding nothing but zeros.
bool TPumpDataForm::IsStringGridEmpty() const
{
    for (int r = FirstPointRow; r <= LastPointRow; ++r)
        for (int c = 0; c < 4; ++c) {
            const QString text = Cell(c, r);
            if (!text.isEmpty() && text != QStringLiteral("0"))
                return false;
        }
    return true;
}

void TPumpDataForm::CheckSetStringGridEfficiencyAndNPSHr()
{
    // The search starts at row 1, which holds unit text once the titles are written, so the first
    // empty row found is normally a point row. 12 means all ten point rows hold something.
    int firstEmptyRow = 12;
    for (int r = 1; r <= LastPointRow; ++r) {
        bool allEmpty = true;
        for (int c = 0; c < 4; ++c)
            allEmpty = allEmpty && Cell(c, r).isEmpty();
        if (allEmpty) {
            firstEmptyRow = r;
            break;
        }
    }
    // A cell counts as missing when it is empty or reads as exactly 0; text that cannot be read is
    // not missing, so it is left for the validity check to name.
    auto countsAsMissing = [this](int c, int r) {
        const QString text = Cell(c, r);
        if (text.isEmpty())
            return true;
        bool valid = false;
        const double value = ReadRealFromEntry(text.toStdString(), valid, true, true, userDecimalSeparator());
        return valid && value == 0;
    };
    int rows = 0, missingEffic = 0, missingNpshr = 0;
    ++filling_;
    // Example: three filled rows with efficiencies "", "0" and "" count 3 missing out of 3, so
    // rows 2 and 4 get "0". With "", "75" and "", only 2 of 3 are missing and nothing is written.
    for (int r = FirstPointRow; r < firstEmptyRow; ++r) {
        ++rows;
        missingEffic += countsAsMissing(2, r) ? 1 : 0;
        missingNpshr += countsAsMissing(3, r) ? 1 : 0;
    }
    // A cell that already reads 0 keeps its text: rewriting it would count
    // as typing and put the displayed value in place of the stored one.
    if (rows > 0 && missingEffic == rows)
        for (int r = FirstPointRow; r < firstEmptyRow; ++r)
            if (Cell(2, r).isEmpty())
                SetCell(2, r, QStringLiteral("0"));
    if (rows > 0 && missingNpshr == rows)
        for (int r = FirstPointRow; r < firstEmptyRow; ++r)
            if (Cell(3, r).isEmpty())
                SetCell(3, r, QStringLiteral("0"));
    --filling_;
}

// Returns true when there is no grid or no open line editor. Otherwise it returns whether
// CommitNumericEntry let the editor's text stand. The data is committed only then, but the editor
// is closed in both cases.
bool TPumpDataForm::commitOpenPointEditor()
{
    QTableWidget *grid = StringGridPumpPoints;
    if (!grid)
        return true;
    // The open editor of the current cell (the unit lists are the grid's
    // only other cell widgets).
    const QModelIndex at = grid->currentIndex();
    auto *editor = at.isValid() ? qobject_cast<QLineEdit *>(grid->indexWidget(at)) : nullptr;
    if (!editor)
        return true;
    // A command that takes no focus (a tool button, a menu) leaves the
    // editor open: what it shows is judged and put into the cell before
    // the grid is read, as Enter would.
    const bool stands = CommitNumericEntry(editor);
    QAbstractItemDelegate *delegate = grid->itemDelegateForIndex(at);
    if (stands)
        emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return stands;
}

// Valid and errorMessage report the result. When several checks fail, the message of the last one
// stays, except that a bad-cell message always wins. firstBlankRow ends as the first row with no
// content, or 12 when all ten point rows are filled.
void TPumpDataForm::CheckStringGridValid(bool &Valid, int &firstBlankRow, QString &errorMessage)
{
    // Its result is not used here: a refused entry simply stays out of the cell.
    commitOpenPointEditor();
    // Fill missing efficiency and NPSHr columns first; assume valid until a check fails.
    CheckSetStringGridEfficiencyAndNPSHr();
    errorMessage.clear();
    Valid = true;
    // 13 means no blank row found yet. It is lowered to 12 after the scan so callers can loop up
    // to it.
    firstBlankRow = 13;
    const char separator = userDecimalSeparator();

    // Every cell must be a number, and no blank row may lie between filled
    // ones. A cell that is not a number is the fault to name: the trend
    // checks below read it as no value and would blame another column.
    QString badCellMessage;
    // The scan stops after the first failing row. Within a row, the last unreadable column is the
    // one named, and the message gives both the grid row and the point number (row minus one).
    for (int r = FirstPointRow; r <= LastPointRow && Valid; ++r) {
        bool anyContent = false;
        int badColumn = -1;
        for (int c = 0; c < 4; ++c) {
            const std::string text = Cell(c, r).toStdString();
            if (text.empty())
                continue;
            anyContent = true;
            bool readable = false;
            ReadRealFromEntry(text, readable, true, true, separator);
            if (!IsRealTextWithSeparatorOrPoint(text, separator) && !readable)
                badColumn = c;
        }
        if (badColumn >= 0) {
            Valid = false;
            badCellMessage = QStringLiteral("Pump data for row ") + QString::number(r) + QStringLiteral(" column ") +
                             QString::number(badColumn + 1) + QStringLiteral(" is not valid: the ") +
                             Cell(badColumn, 0) + QStringLiteral(" of point ") + QString::number(r - 1) +
                             QStringLiteral(" reads \"") + Cell(badColumn, r) + QStringLiteral("\".") +
                             QStringLiteral("\r\r") +
                             QStringLiteral("Check your entries and adjust the values to valid numbers.");
            errorMessage = badCellMessage;
        }
        // Any row with content after the first blank row is refused. Example: rows 2, 3 and 5
        // filled with row 4 empty gives firstBlankRow 4, and row 5 fails.
        if (!anyContent) {
            if (firstBlankRow == 13)
                firstBlankRow = r;
        } else if (r > firstBlankRow) {
            Valid = false;
            errorMessage = QStringLiteral("Pump data points cannot contain a blank row between two completed "
                                          "rows.\r\rCheck your entry and adjust the values.");
        }
    }
    // The row after the last counts as empty.
    if (firstBlankRow == 13)
        firstBlankRow = 12;

    // At least three points.
    if (firstBlankRow < 5) {
        // firstBlankRow below 5 means rows 2 to 4 are not all filled. Example: a first blank at
        // row 4 leaves only two points.
        Valid = false;
        errorMessage = QStringLiteral("At least 3 points on the pump curve must be specified\rbefore a graph can be "
                                      "drawn.\r\rPlease enter the values in grid on the left hand side.");
    }

    // The first point, and the head and NPSHr of the second, for the trend checks.
    double previousFlow = cellValue(Cell(0, FirstPointRow));
    double lastHead = cellValue(Cell(1, FirstPointRow));
    double lastNpshr = cellValue(Cell(3, FirstPointRow));
    // The trend checks compare the second point with the last one. When only one point row exists,
    // lastHead and lastNpshr stay at the first point's values.
    const double head2 = cellValue(Cell(1, FirstPointRow + 1));
    const double npshr2 = cellValue(Cell(3, FirstPointRow + 1));

    // Flows must rise from point to point.
    for (int r = FirstPointRow + 1; r < firstBlankRow && Valid; ++r) {
        const double flow = cellValue(Cell(0, r));
        lastHead = cellValue(Cell(1, r));
        lastNpshr = cellValue(Cell(3, r));
        if (!(flow > previousFlow)) {
            Valid = false;
            errorMessage = QStringLiteral("The flow points entered must always be increasing in value.\r\rPlease "
                                          "re-enter the flow value in grid for point ") +
                           QString::number(r - 1) + QStringLiteral(".");
        }
        previousFlow = flow;
    }

    // Head must fall from the second point to the last.
    if (head2 <= lastHead && head2 > 0) {
        Valid = false;
        errorMessage = QStringLiteral("The head points should generally decrease as the flow increases such that the "
                                      "last head value is less than the first head value.\r\rPlease re-enter the head "
                                      "values to meet this requirement.");
    }
    // NPSHr must rise from the second point to the last.
    if (npshr2 > lastNpshr && npshr2 > 0) {
        Valid = false;
        errorMessage = QStringLiteral("The NPSHr points entered should generally increase as the flow increases such "
                                      "that the last NPSHr value is greater than the first NPSHr value.\r\rPlease "
                                      "re-enter the NPSHr values to meet this requirement.");
    }
    // Restores the bad-cell message that a later trend check may have overwritten.
    if (!badCellMessage.isEmpty())
        errorMessage = badCellMessage;
}

void TPumpDataForm::UpdatePumpFromStringGrid(TPump &ThePump, bool &Valid)
{
    int firstBlankRow = 0;
    QString message;
    // Valid comes back false from the check or from any failure below. In that case the pump's
    // curve is left unchanged, apart from the clearing of an empty grid at the end.
    CheckStringGridValid(Valid, firstBlankRow, message);
    if (Valid) {
        // Every row is read before the pump is touched, so that a refused
        // row leaves the pump's curve as it was. A cell still showing the
        // text the grid was given keeps the stored value behind it; only a
        // cell the user changed is read, in the grid's current units.
        struct Row {
            // Each value is either still in display units (typed) or already a stored value taken
            // from gridSource_; typed says which.
            double flow, head, effic, npshr;
            bool typed[4];
        };
        std::vector<Row> rows;
        // firstBlankRow is at most 12 after the check, so rows 2 to endRow - 1 are the filled
        // point rows.
        const int endRow = std::min(firstBlankRow, 12);
        for (int r = FirstPointRow; r < endRow && Valid; ++r) {
            const int i = r - 1;
            // A point beyond those the grid was last filled with has no snapshot, so all its cells
            // count as typed.
            const bool shown = i <= gridSource_.PointsCount;
            const TPumpPoint &source = gridSource_.Points[i];
            const double stored[4] = {source.Flow_m3s, source.Head_mHd, source.EfficiencyPercent, source.NPSHr_mHd};
            Row row{};
            double *values[4] = {&row.flow, &row.head, &row.effic, &row.npshr};
            bool readable = true;
            for (int c = 0; c < 4; ++c) {
                const QString text = Cell(c, r);
                row.typed[c] = !shown || text != gridTexts_[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
                bool v = true;
                *values[c] = row.typed[c] ? readCell(text, v) : stored[c];
                readable = readable && v;
            }
            if (!readable) {
                Valid = false;
                Dialogs().ShowMessage(TDialogKind::Information,
                                      QStringLiteral("Pump data for row ") + QString::number(r - 1) +
                                          QStringLiteral(" is not valid.") + QStringLiteral("\r\r") +
                                          QStringLiteral("Check your entries and adjust the values to valid numbers."),
                                      this);
                break;
            }
            rows.push_back(row);
        }
        if (Valid) {
            const TPumpPoints &points = ThePump.PumpPoints;
            // Typed values go from the current display unit to the pump's storage unit. Flow goes
            // to m3/s, and efficiency is taken as it is.
            const TUnit headTo = points.SetHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
            const TUnit npshrTo = points.SetNPSHr_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
            // Stored values move only when the pump stores its heads in the
            // other column (water or fluid) than the points they came from.
            const TUnit headFrom = gridSource_.SetHead_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
            const TUnit npshrFrom = gridSource_.SetNPSHr_Stored_mH2O ? unt_m_H2O : unt_m_hd_fluid;
            // Example: a head last shown from m of water, with the pump now storing m of fluid, is
            // converted using density_; with the same storage on both sides it is kept bit for
            // bit.
            auto storedHead = [this](TUnit from, TUnit to, double value) {
                return from == to ? value : convertHeadPressureUnit(from, to, value, density_);
            };
            std::vector<Row> stored;
            try {
                for (const Row &row : rows)
                    stored.push_back(
                        {row.typed[0] ? convertFlowUnit(points.FlowDisplayUnit, unt_m3_sec, std_15degC_101325Pa,
                                                        row.flow, density_, 0, 288.15, atmosphere())
                                      : row.flow,
                         row.typed[1] ? convertHeadPressureUnit(points.HeadDisplayUnit, headTo, row.head, density_)
                                      : storedHead(headFrom, headTo, row.head),
                         row.effic,
                         row.typed[3] ? convertHeadPressureUnit(points.NPSHrDisplayUnit, npshrTo, row.npshr, density_)
                                      : storedHead(npshrFrom, npshrTo, row.npshr),
                         {}});
            } catch (const std::exception &) {
                // A conversion failure refuses the whole update before the pump is cleared, so no
                // half-written curve is left.
                Valid = false;
            }
            if (Valid) {
                // Points are added in grid order, then the count is set from the rows. Example:
                // endRow 7 gives 5 points.
                ThePump.ClearPumpCurvesButNotBasePoints();
                for (const Row &row : stored)
                    ThePump.AddPumpCurvePointFlowm3s(row.flow, row.head, row.effic, row.npshr, density_);
                ThePump.PumpPoints.PointsCount = endRow - FirstPointRow;
            }
        }
    }
    // Runs whatever Valid says, so an empty grid always clears the pump's curves.
    if (IsStringGridEmpty())
        ThePump.ClearPumpCurves();
}

void TPumpDataForm::UpdateStringGridFromPump(TPump &ThePump, bool &Valid)
{
    // writeGridRows runs first, so the check at the end judges the values just written. That check
    // may also fill empty efficiency or NPSHr columns with "0".
    writeGridRows(ThePump);
    ++filling_;
    RightEditPumpSpeed->setText(QString::number(ThePump.Speed_rpm));
    RightEditImpellerDiameter->setText(
        q(convertUnitToString(unt_m, ThePump.ImpellerDiameterDisplayUnit, 3, ThePump.ImpellerDiameter_m)));
    --filling_;
    // The original-curve labels appear only when the pump is not running on its base data.
    if (ThePump.isRunningOnBaseData()) {
        LabelOrigCurve->hide();
        LabelOrigCurveText->hide();
    } else {
        SetLabelOrigCurve(ThePump);
        LabelOrigCurve->show();
        LabelOrigCurveText->show();
    }
    int firstBlankRow = 0;
    QString message;
    // Sets the caller's Valid; the message is discarded here.
    CheckStringGridValid(Valid, firstBlankRow, message);
}

// Takes the edited grid into EditedPump; a refusal has already been shown or is left in the grid,
// and the result is not kept.
void TPumpDataForm::StringGridPumpPointsExit()
{
    bool valid = false;
    UpdatePumpFromStringGrid(EditedPump, valid);
    SetPumpStringGridState();
    RepaintStringGrid();
}

void TPumpDataForm::RepaintStringGrid()
{
    const bool fixedType = RadioButtonFixedFlow->isChecked() || RadioButtonFixedHeadRise->isChecked();
    const bool speed = RadioButtonFixedSpeed->isChecked();
    const bool enabled = StringGridPumpPoints->isEnabled();
    // Text turns silver in fixed-flow, fixed-head-rise or results mode. Cells that never had an
    // item are skipped and keep the grid's default look.
    const QColor text = (fixedType || resultsMode_) ? Silver : QColor(Qt::black);
    for (int r = FirstPointRow; r <= LastPointRow; ++r)
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem *item = StringGridPumpPoints->item(r, c);
            if (!item)
                continue;
            QColor fill;
            // The flow and efficiency of point 1 are always the forced zeros, so they keep the
            // silver fill in every mode.
            if (r == FirstPointRow && (c == 0 || c == 2))
                fill = Silver;
            else if (speed)
                fill = enabled ? QColor(Qt::white) : Grey224;
            else
                fill = Grey224;
            item->setBackground(fill);
            item->setForeground(text);
        }
}

// --- unit lists -------------------------------------------------------------------

void TPumpDataForm::ComboBoxPumpFlowUnitsChange()
{
    // The index is read first because the list already shows the new choice. The grid text is
    // still in the old unit, so it is checked and read in that unit.
    const int index = ComboBoxPumpFlowUnits->currentIndex();
    // Check the grid as it stands in the old unit.
    const bool empty = IsStringGridEmpty();
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    CheckStringGridValid(valid, firstBlankRow, message);
    // An empty grid or a valid one is taken into the pump; a partial one is not.
    bool accepted = false;
    if (empty) {
        EditedPump.ClearPumpCurves();
        accepted = true;
    } else if (valid) {
        // Runs on the pump before the grid is read into it; accepted receives the Valid result of
        // that update.
        EditedPump.SetEquivalentFlowAndMassFlowRate(density_);
        UpdatePumpFromStringGrid(EditedPump, accepted);
    } else if (firstBlankRow > 4) {
        // firstBlankRow above 4 means at least three rows are filled. Such an invalid curve only
        // shows its fault and keeps the old unit; with fewer rows the user may clear the data
        // instead.
        Dialogs().ShowMessage(TDialogKind::Information, message, this);
    } else if (Dialogs().AskYesNo(TDialogKind::Information,
                                  QStringLiteral("The flow units can only be changed when there is a valid set of pump "
                                                 "data or when the pump data is empty.\r\rClear the pump data and "
                                                 "change the flow units?"),
                                  this)) {
        EditedPump.ClearPumpCurves();
        accepted = true;
    }
    // A grid that could not be taken keeps the old unit selected.
    if (!accepted) {
        // The restore runs with filling_ raised, so the form's filling-guarded handlers skip it.
        ++filling_;
        ComboBoxPumpFlowUnits->setCurrentIndex(rememberedFlowIndex_);
        --filling_;
        return;
    }
    EditedPump.PumpPoints.FlowDisplayUnit = PumpFlowUnitOfItem(index);
    rememberedFlowIndex_ = index;
    LabelShowFlow->setText(QStringLiteral("Flow ") + q(unitName(EditedPump.PumpPoints.FlowDisplayUnit)));
    // The readouts are cleared because they were in the old unit. For a non-empty grid the form is
    // then refilled from the pump in the new unit.
    RightEditFlow->clear();
    RightEditHead->clear();
    for (QLabel *label : {LabelShowEffic, LabelShowNPSHr, LabelShowPower})
        label->clear();
    if (!empty) {
        UpdateFormFromPump(EditedPump);
        DrawPumpGraphAndCheckData(true);
    }
}

// Follows the same path as the flow handler. The NPSHr unit follows the chosen head item, and the
// form is refilled even when the grid is empty.
void TPumpDataForm::ComboBoxPumpHeadUnitsChange()
{
    const int index = ComboBoxPumpHeadUnits->currentIndex();
    const bool empty = IsStringGridEmpty();
    bool valid = false;
    int firstBlankRow = 0;
    QString message;
    CheckStringGridValid(valid, firstBlankRow, message);
    bool accepted = false;
    if (empty) {
        EditedPump.ClearPumpCurves();
        accepted = true;
    } else if (valid) {
        UpdatePumpFromStringGrid(EditedPump, accepted);
    } else if (firstBlankRow > 4) {
        Dialogs().ShowMessage(TDialogKind::Information, message, this);
    } else if (Dialogs().AskYesNo(TDialogKind::Information,
                                  QStringLiteral("The head units can only be changed when there is a valid set of pump "
                                                 "data or when the pump data is empty.\r\rClear the pump data and "
                                                 "change the head units?"),
                                  this)) {
        EditedPump.ClearPumpCurves();
        accepted = true;
    }
    if (!accepted) {
        ++filling_;
        ComboBoxPumpHeadUnits->setCurrentIndex(rememberedHeadIndex_);
        --filling_;
        return;
    }
    EditedPump.PumpPoints.HeadDisplayUnit = PumpHeadUnitOfItem(index);
    EditedPump.PumpPoints.NPSHrDisplayUnit = PumpNPSHrUnitOfHeadItem(index);
    rememberedHeadIndex_ = index;
    LabelShowHead->setText(QStringLiteral("Head ") + q(unitName(EditedPump.PumpPoints.HeadDisplayUnit)));
    RightEditFlow->clear();
    RightEditHead->clear();
    for (QLabel *label : {LabelShowEffic, LabelShowNPSHr, LabelShowPower})
        label->clear();
    UpdateFormFromPump(EditedPump);
    if (!empty)
        DrawPumpGraphAndCheckData(true);
}

void TPumpDataForm::gridFocusChanged(QWidget *old, QWidget *now)
{
    // The unit lists sit inside the grid as cell widgets but count as outside it, so moving focus
    // from a cell to a unit list takes the grid into the pump first.
    auto inGrid = [this](QWidget *w) {
        return w && (w == StringGridPumpPoints || StringGridPumpPoints->isAncestorOf(w)) &&
               w != ComboBoxPumpFlowUnits && w != ComboBoxPumpHeadUnits;
    };
    if (filling_ || !isVisible())
        return;
    // Only a move to another widget in this same window commits. Focus leaving for another window
    // or a message box does not.
    if (inGrid(old) && !inGrid(now) && now && now->window() == this)
        StringGridPumpPointsExit();
}

void TPumpDataForm::connectGrid()
{
    // activated fires only on the user's choice, not on setCurrentIndex, so the restore in the
    // change handlers does not call them again.
    connect(ComboBoxPumpFlowUnits, &QComboBox::activated, this, [this](int) {
        if (!filling_)
            ComboBoxPumpFlowUnitsChange();
    });
    connect(ComboBoxPumpHeadUnits, &QComboBox::activated, this, [this](int) {
        if (!filling_)
            ComboBoxPumpHeadUnitsChange();
    });
    // Selecting a cell clears the chart.
    connect(StringGridPumpPoints, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (!filling_)
            ClearPumpGraph();
    });
    // Listens to focus changes across the whole application, which gridFocusChanged narrows to
    // this form's grid.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) { gridFocusChanged(old, now); });
}

} // namespace tessaran
