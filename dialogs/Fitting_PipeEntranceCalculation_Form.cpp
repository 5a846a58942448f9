/*
 * Works out the pipe entrance loss coefficient K from the entrance radius and the pipe diameter.
 * Calculate reads both boxes, shows r/d and passes the ratio to EntranceK, which looks it up in a
 * step table of ratio and K pairs. The boxes and the ratio label sit in the Inputs and Results
 * grids of TFittingCalculationForm, which also supplies ClearResults, ReadBox and FormatResult.
 */
#include "dialogs/Fitting_PipeEntranceCalculation_Form.h"

#include <QGridLayout>
#include <QLabel>

#include "dialogs/Dialog_Look.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

constexpr double EntranceTable[16][2] = {
    {0.01, 0.45}, {0.02, 0.28}, {0.03, 0.26}, {0.04, 0.24}, {0.05, 0.20}, {0.06, 0.15}, {0.07, 0.14}, {0.08, 0.13},
    {0.09, 0.11}, {0.10, 0.09}, {0.11, 0.08}, {0.12, 0.07}, {0.13, 0.06}, {0.14, 0.05}, {0.15, 0.04}, {999999999, 0.03},
};

constexpr double SharpEdgedEntranceK = 0.5;

} // namespace

TPipeEntranceCalculationForm::TPipeEntranceCalculationForm(QWidget *parent)
    : TFittingCalculationForm("PipeEntranceCalculationForm", QStringLiteral("Pipe entrance k Value"), parent)
{
    RadiusEdit = AddBox("RadiusEdit", QStringLiteral("0.24"), 4, 3);
    DiameterEdit = AddBox("DiameterEdit", QStringLiteral("4.00"), 4, 3);
    RatioLabel = Named<QLabel>("RatioLabel", this);
    AddResultLabel(RatioLabel);
    Inputs->addWidget(new QLabel(QStringLiteral("Entrance radius r"), this), 0, 0);
    Inputs->addWidget(RadiusEdit, 0, 1);
    Inputs->addWidget(new QLabel(QStringLiteral("Pipe diameter d"), this), 1, 0);
    Inputs->addWidget(DiameterEdit, 1, 1);
    Results->addWidget(new QLabel(QStringLiteral("r/d ="), this), 1, 0, 1, 2);
    Results->addWidget(RatioLabel, 1, 2);
}

double TPipeEntranceCalculationForm::EntranceK(double ratio)
{
    // Below the table's first radius the entrance is as good as sharp-edged:
    // the loss rises on towards the sharp edge's 0.5, never down to nothing.
    double k = SharpEdgedEntranceK;
    // With the default r 0.24 and d 4.00 the ratio is 0.06, and the last row at or below it is
    // {0.06, 0.15}, so K is 0.15. A ratio of 0.005 matches no row and keeps 0.5.
    for (const auto &pair : EntranceTable)
        if (pair[0] <= ratio)
            k = pair[1];
    return k;
}

void TPipeEntranceCalculationForm::Calculate()
{
    ClearResults();
    double r = 0, d = 0;
    // && stops at the first box that fails, so the diameter is not read when the radius is bad.
    // calculationValid_ records the outcome before the early return.
    const bool valid = ReadBox(RadiusEdit, r) && ReadBox(DiameterEdit, d);
    calculationValid_ = valid;
    if (!valid)
        return;
    const double ratio = r / d;
    RatioLabel->setText(FormatResult(ratio, 2));
    KValueLabel->setText(FormatResult(EntranceK(ratio), 2));
}

} // namespace tessaran
