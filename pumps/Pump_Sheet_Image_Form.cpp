#include "pumps/Pump_Sheet_Image_Form.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QTableWidget>
#include <QThread>

#include "platform/qt/Dialog_Keys.h"
#include "platform/qt/Kept_Forms.h"
#include "platform/qt/Picture_File.h"
#include "model/Fluid_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Named_Widget.h"
#include "platform/qt/Qt_Canvas.h"
#include "pumps/Image_Box.h"
#include "pumps/Pump_Data_Form.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {
namespace {

// How far the text a box holds is a number of 0 or more. A text still
// being typed ("1e", "1.5E-") is not yet one.
enum class TTypedEntry { Empty, Number, Unfinished, Refused };

TTypedEntry readTypedEntry(const TRightEdit *box, double &value)
{
    const std::string text = HeldText(box).toStdString();
    if (text.empty())
        return TTypedEntry::Empty;
    bool valid = false;
    const double read = ReadRealFromEdit(box, valid, true, false);
    if (valid) {
        value = read;
        return TTypedEntry::Number;
    }
    return IsRealTextBeingTyped(text, static_cast<char>(LocaleDecimalSeparator())) ? TTypedEntry::Unfinished
                                                                                    : TTypedEntry::Refused;
}

QString q(const std::string &text) { return QString::fromStdString(text); }

// Halves go to the even neighbour, as the axis arithmetic rounds.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

struct TUnitItem {
    const char *caption;
    TUnit unit;
};
const TUnitItem XUnitItems[] = {
    {"m³/sec", unt_m3_sec},     {"m³/min", unt_m3_min},     {"m³/hour", unt_m3_hour},   {"l/sec", unt_L_sec},
    {"l/min", unt_L_min},       {"l/hour", unt_L_hour},     {"ft³/sec", unt_ft3_sec},   {"ft³/min", unt_ft3_min},
    {"ft³/hour", unt_ft3_hour}, {"in³/sec", unt_inch3_sec}, {"in³/min", unt_inch3_min}, {"in³/hour", unt_inch3_hour},
    {"UK gpm", unt_gpm_UK},     {"US gpm", unt_gpm_USA},    {"kg/sec", unt_kg_sec},     {"kg/min", unt_kg_min},
    {"kg/hour", unt_kg_hour},   {"lb/sec", unt_lb_sec},     {"lb/min", unt_lb_min},     {"lb/hour", unt_lb_hour}};
const TUnitItem YUnitItems[] = {
    {"m Fluid", unt_m_hd_fluid},    {"ft Fluid", unt_ft_hd_fluid}, {"mm Fluid", unt_mm_hd_fluid},
    {"in. Fluid", unt_in_hd_fluid}, {"bar.g", unt_Bar_G},          {"psi.g", unt_Psi_G},
    {"kPa.g", unt_kPa_G},           {"mm Hg", unt_mm_Hg},          {"in. Hg", unt_in_Hg},
    {"mm.H²O", unt_mm_H2O},         {"in.H²O", unt_in_H2O}};
const TUnitItem DiameterUnitItems[] = {{"m", unt_m}, {"mm", unt_mm}, {"ft", unt_ft}, {"inch", unt_inch}};

template <std::size_t N>
int ItemOf(const TUnitItem (&items)[N], TUnit unit)
{
    for (std::size_t i = 0; i < N; ++i)
        if (items[i].unit == unit)
            return static_cast<int>(i);
    return -1;
}

double FlowConvert(TUnit from, TUnit to, double value, double density)
{
    return convertFlowUnit(from, to, std_15degC_101325Pa, value, density, 0, 288.15, 1.01325);
}

const QString FormColour = QStringLiteral("background-color: rgb(241, 250, 255);");

} // namespace

// --- the axis arithmetic -----------------------------------------------------------------

double TPumpSheetCalibration::XValueOfPixel(int x) const
{
    if (XEnd.x() == XStart.x())
        return 0;
    return xMin + static_cast<double>(x - XStart.x()) / std::abs(XEnd.x() - XStart.x()) * (xMax - xMin);
}

double TPumpSheetCalibration::YValueOfPixel(int y) const
{
    if (YEnd.y() == YStart.y())
        return 0;
    return yMin + static_cast<double>(YStart.y() - y) / std::abs(YEnd.y() - YStart.y()) * (yMax - yMin);
}

int TPumpSheetCalibration::PixelXOfValue(double v) const
{
    if (xMax == xMin)
        return 0;
    return RoundEven((v - xMin) / std::abs(xMax - xMin) * (XEnd.x() - XStart.x())) + XStart.x();
}

int TPumpSheetCalibration::PixelYOfValue(double v) const
{
    if (yMax == yMin)
        return 0;
    return RoundEven((v - yMin) / std::abs(yMax - yMin) * (YEnd.y() - YStart.y())) + YStart.y();
}

QImage FadePumpSheetImage(const QImage &unfaded, int percent)
{
    QImage faded = unfaded.convertToFormat(QImage::Format_RGB32);
    const int a = std::clamp(RoundEven(percent / 100.0 * 255), 0, 255);
    if (a == 0)
        return faded;
    for (int y = 0; y < faded.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            auto mix = [a](int v) { return (v * (255 - a) + 255 * a + 127) / 255; };
            const QRgb p = line[x];
            line[x] = qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)));
        }
    }
    return faded;
}

// --- construction ----------------------------------------------------------------------------

TPumpSheetImageForm::TPumpSheetImageForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PumpSheetImageForm"));
    setWindowTitle(QStringLiteral("Pump Sheet Import and Point Selection"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    build();
    connectAll();
    WorkingPump.Clear();
}

TPumpSheetImageForm::~TPumpSheetImageForm() = default;

TPumpSheetImageForm &TPumpSheetImageForm::Instance() { return KeptForm<TPumpSheetImageForm>(); }

void TPumpSheetImageForm::build()
{
    // Laid out by rows and columns, so that the desktop's fonts and scale
    // cannot cut a caption; only the picture keeps its size, since every
    // pick and point is stored in its pixels.
    auto frame = [this](const char *name) {
        QFrame *f = Named<QFrame>(name, this);
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        return f;
    };
    auto label = [](const char *name, QWidget *parent, const QString &text) {
        return Named<QLabel>(name, text, parent);
    };
    auto button = [](const char *name, QWidget *parent, const QString &text) {
        return Named<QPushButton>(name, text, parent);
    };
    auto edit = [](const char *name, QWidget *parent) {
        TRightEdit *e = Named<TRightEdit>(name, parent);
        // Room for the longest scale value the boxes take.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000.000")));
        return e;
    };
    auto combo = [](const char *name, QWidget *parent) { return Named<QComboBox>(name, parent); };
    auto grid = [](QWidget *parent) {
        auto *g = new QGridLayout(parent);
        g->setContentsMargins(6, 4, 6, 6);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(4);
        return g;
    };

    GroupBoxStep1 = frame("GroupBoxStep1");
    LabelStep1 = label("LabelStep1", GroupBoxStep1, QStringLiteral("Step 1: Import Pump Sheet Image"));
    ButtonImportImage = button("ButtonImportImage", GroupBoxStep1, QStringLiteral("Import Pump Sheet Image"));
    QLabel *labelFade = label("LabelFade", GroupBoxStep1, QStringLiteral("Fade Image"));
    TrackBarFade = Named<QSlider>("TrackBarFade", Qt::Horizontal, GroupBoxStep1);
    TrackBarFade->setRange(0, 100);
    {
        QGridLayout *g = grid(GroupBoxStep1);
        g->addWidget(LabelStep1, 0, 0);
        g->addWidget(ButtonImportImage, 1, 0);
        g->addWidget(labelFade, 2, 0);
        g->addWidget(TrackBarFade, 3, 0);
        g->setRowStretch(4, 1);
    }

    // The two axis frames: step caption, minimum and maximum, unit list and
    // the command that starts the picks.
    auto axisFrame = [&](QFrame *f, QLabel *step, const char *minName, const char *minCaption, TRightEdit *min,
                         const char *maxName, const char *maxCaption, TRightEdit *max, QComboBox *units,
                         QPushButton *select) {
        QGridLayout *g = grid(f);
        g->addWidget(step, 0, 0, 1, 4);
        g->addWidget(label(minName, f, QString::fromUtf8(minCaption)), 1, 0);
        g->addWidget(min, 1, 1);
        g->addWidget(label(maxName, f, QString::fromUtf8(maxCaption)), 1, 2);
        g->addWidget(max, 1, 3);
        g->addWidget(units, 2, 1, 1, 2);
        g->addWidget(select, 3, 0, 1, 4);
        g->setRowStretch(4, 1);
    };
    GroupBoxStep2 = frame("GroupBoxStep2");
    LabelStep2 = label("LabelStep2", GroupBoxStep2, QStringLiteral("Step 2: Define X Axis"));
    RightEditXMin = edit("RightEditXMin", GroupBoxStep2);
    RightEditXMax = edit("RightEditXMax", GroupBoxStep2);
    ComboBoxXUnits = combo("ComboBoxXUnits", GroupBoxStep2);
    for (const TUnitItem &u : XUnitItems)
        ComboBoxXUnits->addItem(QString::fromUtf8(u.caption));
    ButtonSelectXAxis =
        button("ButtonSelectXAxis", GroupBoxStep2, QStringLiteral("Select X Axis on Image (Click min && max X)"));
    axisFrame(GroupBoxStep2, LabelStep2, "LabelXMin", "X Min", RightEditXMin, "LabelXMax", "X Max", RightEditXMax,
              ComboBoxXUnits, ButtonSelectXAxis);

    GroupBoxStep3 = frame("GroupBoxStep3");
    LabelStep3 = label("LabelStep3", GroupBoxStep3, QStringLiteral("Step 3: Define Y Axis "));
    RightEditYMin = edit("RightEditYMin", GroupBoxStep3);
    RightEditYMax = edit("RightEditYMax", GroupBoxStep3);
    ComboBoxYUnits = combo("ComboBoxYUnits", GroupBoxStep3);
    for (const TUnitItem &u : YUnitItems)
        ComboBoxYUnits->addItem(QString::fromUtf8(u.caption));
    ButtonSelectYAxis =
        button("ButtonSelectYAxis", GroupBoxStep3, QStringLiteral("Select Y Axis on Image (Click min && max Y)"));
    axisFrame(GroupBoxStep3, LabelStep3, "LabelYMin", "Y Min", RightEditYMin, "LabelYMax", "Y Max", RightEditYMax,
              ComboBoxYUnits, ButtonSelectYAxis);

    GroupBoxStep4 = frame("GroupBoxStep4");
    LabelStep4 = label("LabelStep4", GroupBoxStep4, QStringLiteral("Step 4: Select Pump Data Points"));
    ButtonSelectPoints = button("ButtonSelectPoints", GroupBoxStep4, QStringLiteral("Select Points on Curve"));
    ButtonClearPoints = button("ButtonClearPoints", GroupBoxStep4, QStringLiteral("Clear All Data Points"));
    QLabel *labelSpeed = label("LabelSpeed", GroupBoxStep4, QStringLiteral("Pump Speed (rpm)"));
    RightEditSpeed = Named<TRightEdit>("RightEditSpeed", GroupBoxStep4);
    QLabel *labelDiameter = label("LabelDiameter", GroupBoxStep4, QStringLiteral("Impeller Diam."));
    RightEditDiameter = Named<TRightEdit>("RightEditDiameter", GroupBoxStep4);
    for (TRightEdit *box : {RightEditSpeed, RightEditDiameter})
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    ComboBoxDiameterUnits = combo("ComboBoxDiameterUnits", GroupBoxStep4);
    for (const TUnitItem &u : DiameterUnitItems)
        ComboBoxDiameterUnits->addItem(QString::fromUtf8(u.caption));
    CheckBoxSaveImage = Named<QCheckBox>("CheckBoxSaveImage", QStringLiteral("Save Image with Pump"), GroupBoxStep4);
    ButtonSaveData = button("ButtonSaveData", GroupBoxStep4, QStringLiteral("Save Data To Pump"));
    {
        // Four rows, like the axis frames, so that the step row stays low
        // enough for the picture below it on a laptop screen.
        QGridLayout *g = grid(GroupBoxStep4);
        g->addWidget(LabelStep4, 0, 0, 1, 4);
        g->addWidget(ButtonSelectPoints, 1, 0, 1, 2);
        g->addWidget(ButtonClearPoints, 1, 2, 1, 2);
        g->addWidget(labelSpeed, 2, 0);
        g->addWidget(RightEditSpeed, 2, 1);
        g->addWidget(CheckBoxSaveImage, 2, 2, 1, 2);
        g->addWidget(labelDiameter, 3, 0);
        g->addWidget(RightEditDiameter, 3, 1);
        g->addWidget(ComboBoxDiameterUnits, 3, 2);
        g->addWidget(ButtonSaveData, 3, 3);
        g->setRowStretch(4, 1);
    }
    ButtonCancel = button("ButtonCancel", this, QStringLiteral("Cancel Without Saving"));

    ImagePumpSheet = Named<TImageBox>("ImagePumpSheet", PumpSheetImageWidth, PumpSheetImageHeight, this);
    ImagePumpSheet->setMouseTracking(true);

    // The point panel floats: docked beside the picture at first, over the
    // picture's right-hand side on request, or wherever the user drags it.
    PanelPoints = frame("PanelPoints");
    QLabel *pointsCaption = label("LabelPointsCaption", PanelPoints, QStringLiteral("   Data Points"));
    ButtonDockLeft = button("ButtonDockLeft", PanelPoints, QStringLiteral("<"));
    ButtonDockRight = button("ButtonDockRight", PanelPoints, QStringLiteral(">"));
    ComboBoxDataType = combo("ComboBoxDataType", PanelPoints);
    ComboBoxDataType->addItems({QStringLiteral("Head"), QStringLiteral("Effic"), QStringLiteral("NPSHr")});
    StringGridPoints = Named<QTableWidget>("StringGridPoints", 11, 2, PanelPoints);
    StringGridPoints->horizontalHeader()->hide();
    StringGridPoints->verticalHeader()->hide();
    StringGridPoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridPoints->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows as high as a delete button beside them, columns wide enough for
    // a unit name in the title row.
    const int rowHeight = std::max(QPushButton(QStringLiteral("x")).sizeHint().height(),
                                   StringGridPoints->fontMetrics().height() + 8);
    const int columnWidth = StringGridPoints->fontMetrics().horizontalAdvance(QStringLiteral("in. Fluid 0000")) + 8;
    for (int r = 0; r < 11; ++r)
        StringGridPoints->setRowHeight(r, rowHeight);
    StringGridPoints->setColumnWidth(0, columnWidth);
    StringGridPoints->setColumnWidth(1, columnWidth);
    StringGridPoints->setFixedSize(2 * columnWidth + 2 * StringGridPoints->frameWidth(),
                                   11 * rowHeight + 2 * StringGridPoints->frameWidth());
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 2; ++c)
            StringGridPoints->setItem(r, c, new QTableWidgetItem);
    {
        auto *g = new QGridLayout(PanelPoints);
        g->setContentsMargins(6, 4, 6, 6);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(4);
        auto *head = new QHBoxLayout;
        head->addWidget(pointsCaption, 1);
        for (QPushButton *dock : {ButtonDockLeft, ButtonDockRight}) {
            dock->setMaximumWidth(dock->sizeHint().height());
            head->addWidget(dock);
        }
        g->addLayout(head, 0, 0, 1, 2);
        g->addWidget(ComboBoxDataType, 1, 0, Qt::AlignLeft);
        g->addWidget(StringGridPoints, 2, 0, Qt::AlignTop);
        // A delete button beside each point's row (the title row has none).
        auto *deletes = new QVBoxLayout;
        deletes->setSpacing(0);
        deletes->setContentsMargins(0, StringGridPoints->frameWidth() + rowHeight, 0, 0);
        for (int i = 1; i <= MaxPumpSheetPoints; ++i) {
            const QByteArray name = "ButtonDelete" + QByteArray::number(i);
            QPushButton *remove = button(name.constData(), PanelPoints, QStringLiteral("x"));
            remove->setFixedSize(rowHeight, rowHeight);
            ButtonDelete[static_cast<std::size_t>(i)] = remove;
            deletes->addWidget(remove);
        }
        deletes->addStretch();
        g->addLayout(deletes, 2, 1);
    }
    PanelPoints->adjustSize();

    {
        // The picture with the step frames above it; the point panel's
        // place on its left, Cancel below that.
        auto *steps = new QHBoxLayout;
        steps->setSpacing(6);
        for (QFrame *f : {GroupBoxStep1, GroupBoxStep2, GroupBoxStep3, GroupBoxStep4})
            steps->addWidget(f);
        auto *side = new QVBoxLayout;
        pointsPlace_ = new QSpacerItem(PanelPoints->width(), PanelPoints->height(), QSizePolicy::Fixed,
                                       QSizePolicy::Fixed);
        side->addItem(pointsPlace_);
        side->addStretch(1);
        side->addWidget(ButtonCancel);
        auto *body = new QHBoxLayout;
        body->setSpacing(8);
        body->addLayout(side);
        body->addWidget(ImagePumpSheet, 0, Qt::AlignTop);
        body->addStretch(1);
        auto *form = new QVBoxLayout(this);
        form->setContentsMargins(8, 6, 8, 8);
        form->setSpacing(8);
        form->addLayout(steps);
        form->addLayout(body);
        form->setSizeConstraint(QLayout::SetFixedSize);
    }

    PanelAdditionalData = frame("PanelAdditionalData");
    QLabel *additionalCaption =
        label("LabelAdditionalCaption", PanelAdditionalData, QStringLiteral("    Additional Data:"));
    ButtonCloseAdditionalData = button("ButtonCloseAdditionalData", PanelAdditionalData, QStringLiteral("x"));
    ButtonCloseAdditionalData->setMaximumWidth(ButtonCloseAdditionalData->sizeHint().height());
    QLabel *labelEffic = label("LabelEffic", PanelAdditionalData, QStringLiteral("Efficiency"));
    RightEditEffic = edit("RightEditEffic", PanelAdditionalData);
    QLabel *labelEfficUnit = label("LabelEfficUnit", PanelAdditionalData, QStringLiteral("%"));
    QLabel *labelNPSHr = label("LabelNPSHr", PanelAdditionalData, QStringLiteral("NPSHr"));
    RightEditNPSHr = edit("RightEditNPSHr", PanelAdditionalData);
    LabelNPSHrUnit = label("LabelNPSHrUnit", PanelAdditionalData, QString());
    // As wide as the longest head unit's name it shows.
    LabelNPSHrUnit->setMinimumWidth(LabelNPSHrUnit->fontMetrics().horizontalAdvance(QStringLiteral("in. Fluid")) + 4);
    ButtonSaveAndClose = button("ButtonSaveAndClose", PanelAdditionalData, QStringLiteral("Save and Close"));
    {
        QGridLayout *g = grid(PanelAdditionalData);
        g->addWidget(additionalCaption, 0, 0, 1, 2);
        g->addWidget(ButtonCloseAdditionalData, 0, 2, Qt::AlignRight);
        g->addWidget(labelEffic, 1, 0);
        g->addWidget(RightEditEffic, 1, 1);
        g->addWidget(labelEfficUnit, 1, 2);
        g->addWidget(labelNPSHr, 2, 0);
        g->addWidget(RightEditNPSHr, 2, 1);
        g->addWidget(LabelNPSHrUnit, 2, 2);
        g->addWidget(ButtonSaveAndClose, 3, 0, 1, 3, Qt::AlignHCenter);
    }
    PanelAdditionalData->adjustSize();
    PanelAdditionalData->hide();

    PanelNote = frame("PanelNote");
    QLabel *noteCaption = label("LabelNoteCaption", PanelNote, QStringLiteral("  Note:"));
    LabelNote = Named<QLabel>("LabelNote", PanelNote);
    LabelNote->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    ButtonNoteOk = button("ButtonNoteOk", PanelNote, QStringLiteral("Ok"));
    {
        QGridLayout *g = grid(PanelNote);
        g->setContentsMargins(8, 4, 8, 8);
        g->addWidget(noteCaption, 0, 0);
        g->addWidget(LabelNote, 1, 0);
        g->addWidget(ButtonNoteOk, 2, 0, Qt::AlignHCenter);
    }
    PanelNote->hide();

    // Enter saves the points to the pump, or confirms the panel open over
    // the picture; Escape cancels without saving.
    SetDialogKeys(this, ButtonSaveData);
    // Escape closes such a panel as its own button does, and keeps the picks.
    SetPanelKeys(PanelAdditionalData, ButtonSaveAndClose, ButtonSaveData, [this] { SaveAndCloseClick(); });
    SetPanelKeys(PanelNote, ButtonNoteOk, ButtonSaveData, [this] { PanelNote->hide(); });
    for (QWidget *w : {static_cast<QWidget *>(PanelPoints), static_cast<QWidget *>(PanelAdditionalData),
                       static_cast<QWidget *>(PanelNote)})
        w->installEventFilter(this);
}

void TPumpSheetImageForm::connectAll()
{
    connect(ButtonImportImage, &QPushButton::clicked, this, [this] { ImportImageClick(); });
    connect(TrackBarFade, &QSlider::valueChanged, this, [this](int p) {
        if (!filling_)
            FadeChange(p);
    });
    connect(ButtonSelectXAxis, &QPushButton::clicked, this, [this] { SelectXAxisClick(); });
    connect(ButtonSelectYAxis, &QPushButton::clicked, this, [this] { SelectYAxisClick(); });
    connect(ButtonSelectPoints, &QPushButton::clicked, this, [this] { SelectPointsClick(); });
    connect(ButtonClearPoints, &QPushButton::clicked, this, [this] { ClearAllDataPoints(); });
    connect(ButtonSaveData, &QPushButton::clicked, this, [this] { SaveDataToPumpClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(ButtonSaveAndClose, &QPushButton::clicked, this, [this] { SaveAndCloseClick(); });
    connect(ButtonCloseAdditionalData, &QPushButton::clicked, this, [this] { SaveAndCloseClick(); });
    connect(ButtonNoteOk, &QPushButton::clicked, PanelNote, &QWidget::hide);
    connect(ButtonDockLeft, &QPushButton::clicked, this, [this] { dockPointsPanel(true); });
    connect(ButtonDockRight, &QPushButton::clicked, this, [this] { dockPointsPanel(false); });
    connect(ImagePumpSheet, &TImageBox::Clicked, this, [this](QPoint at) { PictureClick(at); });
    connect(ImagePumpSheet, &TImageBox::Moved, this, [this](QPoint at) { PictureMove(at); });
    for (int i = 1; i <= MaxPumpSheetPoints; ++i)
        connect(ButtonDelete[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { DeletePoint(i); });

    auto scaleBox = [this](TRightEdit *box, double &value) {
        box->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 6, 3); };
        connect(box, &QLineEdit::textEdited, this, [this, box, &value] { scaleBoxEdited(box, value, false); });
        connect(box, &QLineEdit::editingFinished, this, [this, box, &value] { scaleBoxEdited(box, value, true); });
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            setAxisFrame(box == RightEditXMin || box == RightEditXMax ? GroupBoxStep2 : GroupBoxStep3);
        });
    };
    scaleBox(RightEditXMin, Calibration.xMin);
    scaleBox(RightEditXMax, Calibration.xMax);
    scaleBox(RightEditYMin, Calibration.yMin);
    scaleBox(RightEditYMax, Calibration.yMax);
    RightEditSpeed->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterIntegerKey(sender, key, false, 6); };
    connect(RightEditSpeed, &QLineEdit::textEdited, this, [this] { speedEdited(); });
    RightEditDiameter->OnKeyPress = [this](TRightEdit *sender, char16_t &key) {
        FilterRealKey(sender, key, false, unitEntryDigits(WorkingPump.ImpellerDiameterDisplayUnit), 3);
    };
    connect(RightEditDiameter, &QLineEdit::textEdited, this, [this] { diameterEdited(); });
    connect(RightEditDiameter, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        if (readTypedEntry(RightEditDiameter, v) == TTypedEntry::Unfinished)
            diameterEdited();
    });
    RightEditEffic->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 2, 3); };
    connect(RightEditEffic, &QLineEdit::textEdited, this, [this] { efficEdited(); });
    RightEditNPSHr->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 6, 3); };
    connect(RightEditNPSHr, &QLineEdit::textEdited, this, [this] { npshrEdited(); });
    RightEditEffic->installEventFilter(this);
    RightEditNPSHr->installEventFilter(this);

    connect(ComboBoxXUnits, &QComboBox::activated, this, [this](int index) {
        setAxisFrame(GroupBoxStep2);
        xUnit = index >= 0 && index < static_cast<int>(std::size(XUnitItems)) ? XUnitItems[index].unit : unt_m3_sec;
        writeGridTitle();
    });
    connect(ComboBoxYUnits, &QComboBox::activated, this, [this](int index) { yUnitListChanged(index); });
    connect(ComboBoxDiameterUnits, &QComboBox::activated, this, [this](int index) {
        WorkingPump.ImpellerDiameterDisplayUnit = index >= 0 && index < static_cast<int>(std::size(DiameterUnitItems))
                                                      ? DiameterUnitItems[index].unit
                                                      : unt_m;
        diameterEdited();
    });
    connect(ComboBoxDataType, &QComboBox::activated, this, [this] { PumpSheetImageOverlayUpdatePoints(); });
    // A point's cells take what the scale boxes take; a refused entry
    // leaves the point as it was.
    StringGridPoints->setItemDelegate(new TRealCellDelegate(StringGridPoints, false, 6, 3,
                                                            [this](const QModelIndex &index) {
                                                                return index.column() == 0 ? QStringLiteral("Flow")
                                                                                           : DataType();
                                                            }));
    connect(StringGridPoints, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { gridCellEdited(item); });
    StringGridPoints->installEventFilter(this);
}

QPoint TPumpSheetImageForm::pictureOrigin() const { return ImagePumpSheet->pos(); }

void TPumpSheetImageForm::dockPointsPanel(bool Left)
{
    layout()->activate();
    if (Left)
        PanelPoints->move(pointsPlace_->geometry().topLeft());
    else
        PanelPoints->move(ImagePumpSheet->geometry().right() + 1 - PanelPoints->width(), ImagePumpSheet->y());
    PanelPoints->raise();
}

void TPumpSheetImageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The panel keeps the place the user gave it between openings.
    if (!pointsPanelPlaced_) {
        dockPointsPanel(true);
        pointsPanelPlaced_ = true;
    }
}

bool TPumpSheetImageForm::eventFilter(QObject *watched, QEvent *event)
{
    // The three panels are dragged by their caption strip or body.
    static QPoint dragFrom;
    if (watched == PanelPoints || watched == PanelAdditionalData || watched == PanelNote) {
        auto *panel = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            dragFrom = static_cast<QMouseEvent *>(event)->position().toPoint();
            return false;
        }
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)) {
            panel->move(panel->pos() + static_cast<QMouseEvent *>(event)->position().toPoint() - dragFrom);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == RightEditEffic)
            SetDataType(QStringLiteral("Effic"));
        else if (watched == RightEditNPSHr)
            SetDataType(QStringLiteral("NPSHr"));
    }
    if (watched == StringGridPoints) {
        if (event->type() == QEvent::FocusOut) {
            PumpSheetImageOverlayUpdatePoints();
            if (CurrentPoint > 0) {
                RightEditEffic->setText(q(formatFixed(2, Effic[static_cast<std::size_t>(CurrentPoint)])));
                RightEditNPSHr->setText(q(formatFixed(
                    2, convertHeadPressureUnit(unt_m_hd_fluid, yUnit, NPSHr_mHd[static_cast<std::size_t>(CurrentPoint)],
                                               Density_kgm3))));
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return) {
            PumpSheetImageOverlayUpdatePoints();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- opening ---------------------------------------------------------------------------------

void TPumpSheetImageForm::OpenForm(TPump &ThePump, const TFluid &TheFluid) { Instance().Open(ThePump, TheFluid); }

void TPumpSheetImageForm::Open(TPump &ThePump, const TFluid &TheFluid)
{
    // The form's colour, no picking, the fluid density, the Head page and blank images.
    // The form's font named again: the step frames' own colour rules would
    // otherwise give their contents the desktop's font.
    setStyleSheet(QStringLiteral("QDialog#PumpSheetImageForm { ") + FormColour +
                  QStringLiteral(" } QWidget { font-family: Arial; font-size: 11px; }"));
    PickingMode = PickNone;
    ImagePumpSheet->setCursor(Qt::ArrowCursor);
    Density_kgm3 = TheFluid.density_kgs_m3 > 0 ? TheFluid.density_kgs_m3 : 1000.0;
    SetDataType(QStringLiteral("Head"));
    UnfadedImage = QImage(PumpSheetImageWidth, PumpSheetImageHeight, QImage::Format_RGB32);
    FadedImage = UnfadedImage;
    PanelNote->hide();
    PanelAdditionalData->hide();

    // A working copy of the pump, its curves fitted for the fluid.
    WorkingPump.CopyPump(ThePump);
    WorkingPump.calcPumpCurves(Density_kgm3);
    // NPSHr is held in metres of fluid here; a record kept in metres of
    // water is read over.
    if (WorkingPump.PumpPoints.SetNPSHr_Stored_mH2O)
        for (int i = 1; i <= MaxPumpSheetPoints; ++i)
            WorkingPump.ImportedPumpSheet.NPSHrPoints_mHd[i] = convertHeadPressureUnit(
                unt_m_H2O, unt_m_hd_fluid, WorkingPump.ImportedPumpSheet.NPSHrPoints_mHd[i], Density_kgm3);
    SetStartValuesFromPump();

    TImportedPumpSheet &sheet = WorkingPump.ImportedPumpSheet;
    ++filling_;
    if (!sheet.Imported) {
        // No sheet imported yet: start with the first step and blank images.
        ComboBoxXUnits->setCurrentIndex(-1);
        ComboBoxYUnits->setCurrentIndex(-1);
        CheckBoxSaveImage->setChecked(true);
        SetStartValues();
        UnfadedImage.fill(Qt::white);
        FadedImage.fill(Qt::white);
        ImagePumpSheet->Picture.fill(Qt::white);
        StepReached.fill(false);
        ShowStep(1);
        PointsCount = 0;
        sheet.PumpSheetOpacity = 25;
    } else {
        // An imported sheet: its steps done, its image and scales restored.
        for (int s = 1; s <= 4; ++s)
            StepReached[static_cast<std::size_t>(s)] = true;
        StepReached[5] = false;
        CheckBoxSaveImage->setChecked(sheet.SaveImportedBitmap);
        if (sheet.SaveImportedBitmap && !sheet.PumpSheetBitmap.Empty()) {
            UnfadedImage =
                ToQImage(sheet.PumpSheetBitmap.Bitmap())
                    .scaled(PumpSheetImageWidth, PumpSheetImageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGB32);
            FadedImage = FadePumpSheetImage(UnfadedImage, sheet.PumpSheetOpacity);
        } else {
            UnfadedImage.fill(Qt::white);
            FadedImage.fill(Qt::white);
        }
        SelectXUnit(xUnit);
        SelectYUnit(yUnit);
        writeGridTitle();
        DrawOverlay();
        RightEditSpeed->setText(QString::number(sheet.PumpSpeed_rpm));
        const TUnit unit = WorkingPump.ImpellerDiameterDisplayUnit;
        RightEditDiameter->setText(
            q(convertUnitToString(unt_m, unit, unitDecimals(unit), sheet.PumpImpellerDiameter_m)));
        ComboBoxDiameterUnits->setCurrentIndex(ItemOf(DiameterUnitItems, unit));
        ShowStep(4);
        if (WorkingPump.BaseDataSpeed_rpm != sheet.PumpSpeed_rpm ||
            WorkingPump.BaseDataImpellerDiameter_m != sheet.PumpImpellerDiameter_m)
            showNote();
    }
    // The sheet's fade, then the form is shown.
    TrackBarFade->setValue(sheet.PumpSheetOpacity);
    --filling_;
    Saved = false;
    exec();

    // After a save, ask whether the traced data replaces the pump's details and curve.
    PickingMode = PickNone;
    if (!Saved)
        return;
    if (Dialogs().AskYesNo(TDialogKind::Confirmation,
                           QStringLiteral("Previous pump details may exist for:\r\rCatalogue, Manufacturer, Type, Rpm, "
                                          "Size, Stages, \rMin Speed, Max Speed, Min Diam, Max Diam, \rAND graph "
                                          "adjustments may have been customised.\r\rNormally you will want to clear "
                                          "previous details.\r\rClear Previous Details & set to Standard Affinity "
                                          "Laws?\r"),
                           this)) {
        TPump &p = WorkingPump;
        p.PumpCatalog.clear();
        p.PumpManufacturer.clear();
        p.PumpTypeKind.clear();
        p.PumpSize.clear();
        p.Notes.clear();
        p.PumpMotorRpm = 0;
        p.PumpStages = 0;
        p.PumpSpeedMinRpm = 0;
        p.PumpSpeedMaxRpm = 0;
        p.PumpImpellerDiameterMin_m = 0;
        p.PumpImpellerDiameterMax_m = 0;
        p.ResetToAffinityLawPredictions();
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Previous pump details have been cleared.\r\rWhen you return to the main "
                                             "Pump Screen, you will need to:\r\r1. Enter Min & Max Speed\r2. Enter "
                                             "Min & Max Impeller size.\r3. Click on 'Draw Graph' button.\r"),
                              this);
    }
    ThePump.CopyPump(WorkingPump);
    ThePump.calcPumpCurves(Density_kgm3);
}

void TPumpSheetImageForm::showNote()
{
    const TImportedPumpSheet &sheet = WorkingPump.ImportedPumpSheet;
    const TUnit unit = WorkingPump.ImpellerDiameterDisplayUnit;
    auto D = [unit](double m) { return q(convertUnitToString(unt_m, unit, unitDecimals(unit), m)); };
    const QString name = q(unitName(unit));
    const QString text = QStringLiteral("The pump's current base data is defined for\r\rPump Speed: ") +
                         QString::number(WorkingPump.BaseDataSpeed_rpm) + " rpm" + "\r" +
                         "Impeller Diameter: " + D(WorkingPump.BaseDataImpellerDiameter_m) + " " + name + "\r\r" +
                         "The Points on the Imported Pump Graph " + "\r" + "were originally defined for" + "\r\r" +
                         "Pump Speed: " + QString::number(sheet.PumpSpeed_rpm) + " rpm" + "\r" +
                         "Impeller Diameter: " + D(sheet.PumpImpellerDiameter_m) + " " + name + "\r\r" + "\r" +
                         "If you click on 'Save Points To Pump'" + "\r" +
                         "the imported pump points will be associated" + "\r" + "with the Pump Speed and Diameter as " +
                         "\r" + "specified on this screen.";
    LabelNote->setText(DialogDisplayText(text));
    PanelNote->adjustSize();
    layout()->activate();
    PanelNote->move(ImagePumpSheet->geometry().center() - PanelNote->rect().center());
    PanelNote->show();
    PanelNote->raise();
}

void TPumpSheetImageForm::SetStartValuesFromPump()
{
    const TImportedPumpSheet &s = WorkingPump.ImportedPumpSheet;
    Calibration.XStart = QPoint(s.xAxisMinImageX, s.xAxisMinImageY);
    Calibration.XEnd = QPoint(s.xAxisMaxImageX, s.xAxisMaxImageY);
    Calibration.YStart = QPoint(s.yAxisMinImageX, s.yAxisMinImageY);
    Calibration.YEnd = QPoint(s.yAxisMaxImageX, s.yAxisMaxImageY);
    Calibration.xMin = s.xMin;
    Calibration.xMax = s.xMax;
    Calibration.yMin = s.yMin;
    Calibration.yMax = s.yMax;
    ++filling_;
    RightEditXMin->setText(q(formatFixed(3, s.xMin)));
    RightEditXMax->setText(q(formatFixed(3, s.xMax)));
    RightEditYMin->setText(q(formatFixed(3, s.yMin)));
    RightEditYMax->setText(q(formatFixed(3, s.yMax)));
    --filling_;
    xUnit = s.xUnits;
    yUnit = s.yUnits;
    // Only the points the record holds are loaded: a curve lengthened in the
    // editor since has no pixels here.
    PointsCount = std::clamp(std::min(WorkingPump.PumpPoints.PointsCount, s.pointsCount), 0, MaxPumpSheetPoints);
    Points.fill(QPoint());
    Effic.fill(0);
    NPSHr_mHd.fill(0);
    for (int i = 1; i <= PointsCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Points[k] = QPoint(s.Points[i].X, s.Points[i].Y);
        Effic[k] = s.EfficPoints[i];
        NPSHr_mHd[k] = s.NPSHrPoints_mHd[i];
    }
    CurrentPoint = 0;
    ComboBoxDiameterUnits->setCurrentIndex(ItemOf(DiameterUnitItems, WorkingPump.ImpellerDiameterDisplayUnit));
    PumpSheetImageOverlayUpdatePoints();
}

void TPumpSheetImageForm::SetStartValues()
{
    Calibration = TPumpSheetCalibration{};
    xUnit = WorkingPump.PumpPoints.FlowDisplayUnit;
    yUnit = WorkingPump.PumpPoints.HeadDisplayUnit;
    ++filling_;
    for (TRightEdit *box : {RightEditXMin, RightEditXMax, RightEditYMin, RightEditYMax})
        box->setText(QStringLiteral("0.0"));
    --filling_;
    PointsCount = 0;
    CurrentPoint = 0;
    Points.fill(QPoint());
    Effic.fill(0);
    NPSHr_mHd.fill(0);
    ++filling_;
    for (int r = 1; r <= MaxPumpSheetPoints; ++r)
        for (int c = 0; c < 2; ++c)
            StringGridPoints->item(r, c)->setText(QString());
    RightEditSpeed->setText(QStringLiteral("0"));
    RightEditDiameter->setText(QStringLiteral("0.0"));
    ComboBoxDiameterUnits->setCurrentIndex(-1);
    --filling_;
}

// --- steps -----------------------------------------------------------------------------------

void TPumpSheetImageForm::setPointControlsEnabled(bool enabled)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{ButtonSelectPoints, ButtonClearPoints, RightEditSpeed, RightEditDiameter,
                                          ComboBoxDiameterUnits, CheckBoxSaveImage, ButtonSaveData})
        w->setEnabled(enabled);
}

void TPumpSheetImageForm::setAxisFrame(QFrame *yellow)
{
    for (QFrame *f : {GroupBoxStep1, GroupBoxStep2, GroupBoxStep3, GroupBoxStep4})
        f->setStyleSheet(QStringLiteral("QFrame#") + f->objectName() +
                         (f == yellow ? QStringLiteral(" { background-color: yellow; }")
                                      : QStringLiteral(" { background-color: silver; }")));
}

void TPumpSheetImageForm::ShowStep(int Step)
{
    PanelAdditionalData->hide();
    const std::array<bool, 6> before = StepReached;
    QFrame *frames[] = {nullptr, GroupBoxStep1, GroupBoxStep2, GroupBoxStep3, GroupBoxStep4};
    QLabel *labels[] = {nullptr, LabelStep1, LabelStep2, LabelStep3, LabelStep4};
    const int shown = std::min(Step, 4);
    setAxisFrame(frames[shown]);
    for (int i = 1; i <= 4; ++i)
        labels[i]->setStyleSheet(i == shown ? QStringLiteral("color: red;") : QString());

    // Everything off but Cancel; the X minimum is never enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{ButtonImportImage, TrackBarFade, RightEditXMax, ComboBoxXUnits,
                                                       ButtonSelectXAxis, RightEditYMin, RightEditYMax, ComboBoxYUnits,
                                                       ButtonSelectYAxis, PanelPoints})
        w->setEnabled(false);
    RightEditXMin->setEnabled(false);
    setPointControlsEnabled(false);
    ButtonImportImage->setEnabled(true);
    auto xControls = [&] {
        for (QWidget *w : {static_cast<QWidget *>(TrackBarFade), static_cast<QWidget *>(RightEditXMax),
                           static_cast<QWidget *>(ComboBoxXUnits), static_cast<QWidget *>(ButtonSelectXAxis)})
            w->setEnabled(true);
    };
    auto yControls = [&] {
        for (QWidget *w : {static_cast<QWidget *>(RightEditYMin), static_cast<QWidget *>(RightEditYMax),
                           static_cast<QWidget *>(ComboBoxYUnits), static_cast<QWidget *>(ButtonSelectYAxis)})
            w->setEnabled(true);
    };
    switch (Step) {
    case 1:
        StepReached[1] = true;
        PointsCount = 0;
        break;
    case 2:
        StepReached[2] = true;
        xControls();
        if (before[3])
            yControls();
        if (before[4])
            setPointControlsEnabled(true);
        break;
    case 3:
        StepReached[3] = true;
        xControls();
        yControls();
        if (before[2] && before[3]) {
            setPointControlsEnabled(true);
            StepReached[4] = true;
        }
        break;
    case 4:
    case 5:
        xControls();
        yControls();
        PanelPoints->setEnabled(true);
        if ((before[2] && before[3]) || before[4] || Step == 5)
            setPointControlsEnabled(true);
        StepReached[4] = true;
        if (Step == 5) {
            StepReached[5] = true;
            PickingMode = PickPoints;
            ImagePumpSheet->setCursor(Qt::CrossCursor);
        }
        break;
    default:
        break;
    }
}

// --- the picture -----------------------------------------------------------------------------

void TPumpSheetImageForm::FadeChange(int Percent)
{
    FadedImage = FadePumpSheetImage(UnfadedImage, Percent);
    WorkingPump.ImportedPumpSheet.PumpSheetOpacity = Percent;
    DrawOverlay();
}

void TPumpSheetImageForm::DrawOverlay()
{
    QImage &overlay = ImagePumpSheet->Picture;
    overlay = FadedImage.isNull() ? QImage(PumpSheetImageWidth, PumpSheetImageHeight, QImage::Format_RGB32)
                                  : FadedImage.copy();
    if (FadedImage.isNull())
        overlay.fill(Qt::white);
    QPainter painter(&overlay);
    painter.setPen(QPen(Qt::red, 2));
    const TPumpSheetCalibration &c = Calibration;
    if (TPumpSheetCalibration::AllSet(c.XStart, c.XEnd))
        painter.drawLine(c.XStart, c.XEnd);
    if (TPumpSheetCalibration::AllSet(c.YStart, c.YEnd))
        painter.drawLine(c.YStart, c.YEnd);
    if (rubberOn_ && (PickingMode == PickXEnd || PickingMode == PickYEnd)) {
        painter.drawLine(PickingMode == PickXEnd ? c.XStart : c.YStart, rubberEnd_);
    } else {
        for (int i = 1; i <= PointsCount; ++i) {
            const QPoint p = Points[static_cast<std::size_t>(i)];
            painter.drawLine(p + QPoint(-4, -4), p + QPoint(4, 4));
            painter.drawLine(p + QPoint(-4, 4), p + QPoint(4, -4));
        }
    }
    painter.end();
    ImagePumpSheet->update();
}

void TPumpSheetImageForm::ImportImageClick()
{
    const std::optional<QString> name =
        ChooseExistingPicture(this, QStringLiteral("Import Pump Sheet Image"),
                              QStringLiteral("Pictures (*.jpg *.jpeg *.bmp);;JPEG (*.jpg "
                                             "*.jpeg);;Bitmaps (*.bmp)"));
    if (!name)
        return;
    const TPictureForImport read = ReadPictureForImport(
        *name, [](QSize) { return QSize(PumpSheetImageWidth, PumpSheetImageHeight); }, {"jpeg", "bmp"});
    if (read.Picture.isNull()) {
        Dialogs().ShowMessage(TDialogKind::Information, QString::fromStdString(read.Message), this);
        return;
    }
    const QImage &picture = read.Picture;
    UnfadedImage =
        picture.scaled(PumpSheetImageWidth, PumpSheetImageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    FadedImage = FadePumpSheetImage(UnfadedImage, WorkingPump.ImportedPumpSheet.PumpSheetOpacity);
    DrawOverlay();
    ShowStep(2);
    if (PointsCount > 0 &&
        Dialogs().AskYesNo(TDialogKind::Confirmation,
                           QStringLiteral("Would you like to clear all existing data points (recommended)?\r\r"),
                           this)) {
        ClearAllDataPoints();
        ComboBoxXUnits->setCurrentIndex(-1);
        ComboBoxYUnits->setCurrentIndex(-1);
        CheckBoxSaveImage->setChecked(true);
        SetStartValues();
        StepReached.fill(false);
        StepReached[1] = true;
        ShowStep(1);
        ShowStep(2);
        DrawOverlay();
    }
}

void TPumpSheetImageForm::GlidePointer(QPoint FormTarget, int Steps)
{
    if (Steps <= 0)
        return;
    const QPoint target = mapToGlobal(FormTarget);
    QPoint at = QCursor::pos();
    const QPoint step(RoundEven((target.x() - at.x()) / static_cast<double>(Steps)),
                      RoundEven((target.y() - at.y()) / static_cast<double>(Steps)));
    for (int i = 0; i < Steps; ++i) {
        if (GlideStepMilliseconds > 0)
            QThread::msleep(static_cast<unsigned long>(GlideStepMilliseconds));
        at += step;
        QCursor::setPos(at);
        // A platform that refuses to move the pointer ends the glide.
        if (QCursor::pos() != at)
            return;
    }
}

void TPumpSheetImageForm::SelectXAxisClick()
{
    setAxisFrame(GroupBoxStep2);
    if (!(Calibration.xMax > 0)) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Please specify X axis minimum and maximum scale values.\r"), this);
        return;
    }
    if (ComboBoxXUnits->currentIndex() < 0) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Please select the units for the X axis scale from the drop down list.\r"),
                              this);
        return;
    }
    Calibration.XStart = Calibration.XEnd = QPoint();
    ImagePumpSheet->setCursor(Qt::CrossCursor);
    PickingMode = PickXStart;
    DrawOverlay();
    GlidePointer(pictureOrigin() + QPoint(50, PumpSheetImageHeight - 10), 60);
}

void TPumpSheetImageForm::SelectYAxisClick()
{
    setAxisFrame(GroupBoxStep3);
    if (!(Calibration.yMax > 0)) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Please specify Y axis minimum and maximum scale values.\r"), this);
        return;
    }
    if (ComboBoxYUnits->currentIndex() < 0) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Please select the units for the Y axis scale from the drop down list.\r"),
                              this);
        return;
    }
    Calibration.YStart = Calibration.YEnd = QPoint();
    ImagePumpSheet->setCursor(Qt::CrossCursor);
    PickingMode = PickYStart;
    DrawOverlay();
    GlidePointer(pictureOrigin() + QPoint(10, PumpSheetImageHeight - 40), 60);
}

void TPumpSheetImageForm::SelectPointsClick()
{
    if (!(Calibration.xMax > 0) || !(Calibration.yMax > 0)) {
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("Please specify X axis and Y axis to provide minimum and maximum scale values.\r"), this);
        return;
    }
    if (PointsCount == 0)
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("FIRST POINT NOTE:\r\rClick on point for ZERO FLOW first.\r\rThen click "
                                             "additional points on the pump curve."),
                              this);
    ShowStep(5);
    DrawOverlay();
    GlidePointer(pictureOrigin() + QPoint(PointsCount == 0 ? 50 : 150, PumpSheetImageHeight / 4 - 10), 60);
}

void TPumpSheetImageForm::PictureMove(QPoint At)
{
    if (PickingMode == PickXEnd || PickingMode == PickYEnd) {
        rubberOn_ = true;
        rubberEnd_ = At;
        DrawOverlay();
        rubberOn_ = false;
    }
}

void TPumpSheetImageForm::PictureClick(QPoint At)
{
    TPumpSheetCalibration &c = Calibration;
    switch (PickingMode) {
    case PickNone:
        return;
    case PickXStart:
        c.XStart = At;
        PickingMode = PickXEnd;
        DrawOverlay();
        return;
    case PickYStart:
        c.YStart = At;
        PickingMode = PickYEnd;
        DrawOverlay();
        return;
    case PickXEnd: {
        c.XEnd = At;
        if (std::abs(c.XEnd.x() - c.XStart.x()) < std::abs(c.XEnd.y() - c.XStart.y())) {
            c.XStart = c.XEnd = QPoint();
            PickingMode = PickXStart;
            DrawOverlay();
            Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("X Axis should be drawn horizontally.\r"),
                                  this);
            ShowStep(2);
            return;
        }
        PickingMode = PickNone;
        ImagePumpSheet->setCursor(Qt::ArrowCursor);
        ShowStep(3);
        PumpSheetImageOverlayUpdatePoints();
        DrawOverlay();
        return;
    }
    case PickYEnd: {
        c.YEnd = At;
        if (std::abs(c.YEnd.y() - c.YStart.y()) < std::abs(c.YEnd.x() - c.YStart.x())) {
            c.YStart = c.YEnd = QPoint();
            PickingMode = PickYStart;
            DrawOverlay();
            Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("Y Axis should be drawn vertically.\r"),
                                  this);
            ShowStep(3);
            return;
        }
        PickingMode = PickNone;
        ImagePumpSheet->setCursor(Qt::ArrowCursor);
        ShowStep(4);
        PumpSheetImageOverlayUpdatePoints();
        DrawOverlay();
        return;
    }
    case PickPoints:
        break;
    }
    if (PointsCount >= MaxPumpSheetPoints)
        return;
    PumpSheetImageOverlayUpdatePoints();
    if (PickingMode != PickPoints)
        return; // the point list sent the user back to an axis
    const int n = ++PointsCount;
    const auto k = static_cast<std::size_t>(n);
    Points[k] = At;
    Effic[k] = 0;
    NPSHr_mHd[k] = 0;
    if (n == 1) {
        // The first point is the zero flow; the Y axis is drawn through it.
        Points[k].setX(c.XStart.x());
        c.YStart.setX(c.XStart.x());
        c.YEnd.setX(c.XStart.x());
    }
    const double xv = c.XValueOfPixel(Points[k].x()), yv = c.YValueOfPixel(Points[k].y());
    if (xv < 0 || xv > c.xMax || yv < 0 || yv > c.yMax) {
        Points[k] = QPoint();
        --PointsCount;
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("Point is outside of defined X and Y Axis range and cannot be included.\r"), this);
        DrawOverlay();
        return;
    }
    CurrentPoint = n;
    SortPoints();
    SetDataType(QStringLiteral("Effic"));
    PumpSheetImageOverlayUpdatePoints();
    if (PointsCount >= 2)
        openAdditionalData(At);
    DrawOverlay();
}

void TPumpSheetImageForm::openAdditionalData(QPoint At)
{
    const auto k = static_cast<std::size_t>(CurrentPoint);
    LabelNPSHrUnit->setText(q(unitName(yUnit)));
    ++filling_;
    RightEditEffic->setText(QStringLiteral("0"));
    RightEditNPSHr->setText(QStringLiteral("0.0"));
    --filling_;
    Effic[k] = 0;
    NPSHr_mHd[k] = 0;
    PanelAdditionalData->move(pictureOrigin() + At + QPoint(10, -5));
    for (int i = 1; i <= MaxPumpSheetPoints; ++i)
        ButtonDelete[static_cast<std::size_t>(i)]->hide();
    ButtonClearPoints->hide();
    PanelAdditionalData->show();
    PanelAdditionalData->raise();
    QApplication::processEvents();
    GlidePointer(PanelAdditionalData->pos() + RightEditEffic->pos() + QPoint(20, 5), 20);
    RightEditEffic->setFocus();
}

void TPumpSheetImageForm::closeAdditionalData()
{
    PanelAdditionalData->hide();
    CurrentPoint = 0;
    for (int i = 1; i <= MaxPumpSheetPoints; ++i)
        ButtonDelete[static_cast<std::size_t>(i)]->show();
    ButtonClearPoints->show();
}

void TPumpSheetImageForm::efficEdited()
{
    if (filling_ || CurrentPoint <= 0)
        return;
    double v = 0;
    const TTypedEntry entry = readTypedEntry(RightEditEffic, v);
    if (entry == TTypedEntry::Empty)
        return;
    // Nothing of an entry that is not (yet) a number stands.
    Effic[static_cast<std::size_t>(CurrentPoint)] = entry == TTypedEntry::Number ? v : 0;
    SetDataType(QStringLiteral("Effic"));
    PumpSheetImageOverlayUpdatePoints();
}

void TPumpSheetImageForm::npshrEdited()
{
    if (filling_ || CurrentPoint <= 0)
        return;
    double v = 0;
    const TTypedEntry entry = readTypedEntry(RightEditNPSHr, v);
    if (entry == TTypedEntry::Empty)
        return;
    NPSHr_mHd[static_cast<std::size_t>(CurrentPoint)] =
        entry == TTypedEntry::Number ? convertHeadPressureUnit(yUnit, unt_m_hd_fluid, v, Density_kgm3) : 0;
    PumpSheetImageOverlayUpdatePoints();
}

void TPumpSheetImageForm::SaveAndCloseClick()
{
    const int i = CurrentPoint;
    if (i <= 0) {
        closeAdditionalData();
        return;
    }
    const auto k = static_cast<std::size_t>(i);
    if (Effic[k] == 0) {
        SetDataType(QStringLiteral("Effic"));
        PumpSheetImageOverlayUpdatePoints();
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("Please specify a non-zero efficiency value.\r"),
                              this);
        RightEditEffic->setFocus();
        return;
    }
    auto offer = [&](double other_mHd, const QString &question) {
        if (Dialogs().AskYesNo(TDialogKind::Confirmation, question, this)) {
            RightEditNPSHr->setText(
                q(formatFixed(2, convertHeadPressureUnit(unt_m_hd_fluid, yUnit, other_mHd, Density_kgm3))));
            npshrEdited();
        }
        RightEditNPSHr->setFocus();
    };
    if (i >= 3 && NPSHr_mHd[k] < NPSHr_mHd[k - 1]) {
        offer(NPSHr_mHd[k - 1], QStringLiteral("NPSHr should be equal or greater than NPSHr of previous point.\r\rSet "
                                               "NPSHr to same as specified for previous point?"));
        return;
    }
    if (i >= 3 && i < PointsCount && NPSHr_mHd[k] > NPSHr_mHd[k + 1]) {
        offer(NPSHr_mHd[k + 1], QStringLiteral("NPSHr should be equal or less than NPSHr of next point.\r\rSet NPSHr "
                                               "to same as specified for next point?"));
        return;
    }
    PumpSheetImageOverlayUpdatePoints();
    closeAdditionalData();
}

// --- the point list ---------------------------------------------------------------------------

void TPumpSheetImageForm::SortPoints()
{
    for (int pass = 1; pass < PointsCount; ++pass)
        for (int i = 1; i < PointsCount; ++i) {
            const auto a = static_cast<std::size_t>(i), b = a + 1;
            if (Points[b].x() < Points[a].x()) {
                std::swap(Points[a], Points[b]);
                std::swap(Effic[a], Effic[b]);
                std::swap(NPSHr_mHd[a], NPSHr_mHd[b]);
                if (CurrentPoint == i)
                    CurrentPoint = i + 1;
                else if (CurrentPoint == i + 1)
                    CurrentPoint = i;
            }
        }
}

void TPumpSheetImageForm::PumpSheetImageOverlayUpdatePoints()
{
    TPumpSheetCalibration &c = Calibration;
    bool xPasses = true, yPasses = true;
    if (PointsCount > 1) {
        SortPoints();
        DrawOverlay();
        for (int i = 1; i <= PointsCount; ++i) {
            const QPoint p = Points[static_cast<std::size_t>(i)];
            if (p.x() < c.XStart.x() || p.x() > c.XEnd.x())
                xPasses = false;
            if (p.y() > c.YStart.y() || p.y() < c.YEnd.y())
                yPasses = false;
        }
    }
    if (!xPasses) {
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("Not all X point values fall within the X Axis scale.\r\rPlease either clear the data "
                           "points before defining the X Axis scale \r\rOr define the X Axis scale to contain all of "
                           "the current points.\r"),
            this);
        c.XStart = c.XEnd = QPoint();
        GlidePointer(pictureOrigin() + QPoint(50, PumpSheetImageHeight - 10), 60);
        StepReached[4] = StepReached[5] = false;
        ShowStep(2);
        PickingMode = PickNone;
        ImagePumpSheet->setCursor(Qt::ArrowCursor);
    } else if (!yPasses) {
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("Not all Y point values fall within the Y Axis scale.\r\rPlease either clear the data "
                           "points before defining the Y Axis scale \r\rOr define the Y Axis scale to contain all of "
                           "the current points.\r"),
            this);
        c.YStart = c.YEnd = QPoint();
        GlidePointer(pictureOrigin() + QPoint(10, PumpSheetImageHeight - 40), 60);
        StepReached[4] = StepReached[5] = false;
        ShowStep(3);
        PickingMode = PickNone;
        ImagePumpSheet->setCursor(Qt::ArrowCursor);
    }
    if (PointsCount > 1 && xPasses && Points[1].x() != c.XStart.x()) {
        Points[1].setX(c.XStart.x());
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("The X value of the first point has been moved to the start of the X "
                                             "scale.\r"),
                              this);
    }
    if (xPasses && yPasses) {
        writeGridTitle();
        writeGridRows();
        DrawOverlay();
    }
}

void TPumpSheetImageForm::writeGridTitle()
{
    ++filling_;
    StringGridPoints->item(0, 0)->setText(q(unitName(xUnit)));
    const QString type = DataType();
    StringGridPoints->item(0, 1)->setText(type == QStringLiteral("Effic") ? QStringLiteral("Percent %")
                                                                          : q(unitName(yUnit)));
    --filling_;
}

void TPumpSheetImageForm::writeGridRows()
{
    ++filling_;
    const QString type = DataType();
    const int editableRows = WorkingPump.ImportedPumpSheet.pointsCount;
    for (int r = 1; r <= MaxPumpSheetPoints; ++r) {
        const auto k = static_cast<std::size_t>(r);
        QTableWidgetItem *flow = StringGridPoints->item(r, 0);
        QTableWidgetItem *value = StringGridPoints->item(r, 1);
        QString flowText, valueText;
        if (r <= PointsCount) {
            flowText = q(formatFixed(3, Calibration.XValueOfPixel(Points[k].x())));
            if (type == QStringLiteral("Effic"))
                valueText = q(formatFixed(2, Effic[k]));
            else if (type == QStringLiteral("NPSHr"))
                valueText =
                    q(formatFixed(2, convertHeadPressureUnit(unt_m_hd_fluid, yUnit, NPSHr_mHd[k], Density_kgm3)));
            else
                valueText = q(formatFixed(3, Calibration.YValueOfPixel(Points[k].y())));
        }
        flow->setText(flowText);
        value->setText(valueText);
        const Qt::ItemFlags open = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        const bool rowOpen = r <= PointsCount && r <= editableRows;
        flow->setFlags(rowOpen && r != 1 ? open : Qt::ItemIsEnabled);
        value->setFlags(rowOpen ? open : Qt::ItemIsEnabled);
        value->setBackground(r >= 2 && r == CurrentPoint ? QColor(Qt::yellow) : QColor(Qt::white));
    }
    --filling_;
}

void TPumpSheetImageForm::gridCellEdited(QTableWidgetItem *item)
{
    if (filling_)
        return;
    const int r = item->row(), col = item->column();
    if (r < 1 || r > PointsCount)
        return;
    bool valid = false;
    double v = ReadRealFromEntry(item->text().toStdString(), valid, true, false, userDecimalSeparator());
    if (!valid) {
        // Refused whole: the cell shows again what the point holds.
        writeGridRows();
        Dialogs().ShowMessage(TDialogKind::Warning,
                              QString::fromUtf8(InvalidNumericEntryMessage.data(),
                                                static_cast<int>(InvalidNumericEntryMessage.size())),
                              this);
        return;
    }
    const auto k = static_cast<std::size_t>(r);
    TPumpSheetCalibration &c = Calibration;
    const QString type = DataType();
    if (col == 0) {
        v = std::clamp(v, std::min(c.xMin, c.xMax), std::max(c.xMin, c.xMax));
        Points[k].setX(c.PixelXOfValue(v));
    } else if (type == QStringLiteral("Head")) {
        v = std::clamp(v, std::min(c.yMin, c.yMax), std::max(c.yMin, c.yMax));
        Points[k].setY(c.PixelYOfValue(v));
    } else if (type == QStringLiteral("Effic")) {
        Effic[k] = std::clamp(v, 0.0, 100.0);
    } else {
        NPSHr_mHd[k] = convertHeadPressureUnit(yUnit, unt_m_hd_fluid, v, Density_kgm3);
    }
    DrawOverlay();
}

void TPumpSheetImageForm::DeletePoint(int Row)
{
    if (Row < 1 || Row > PointsCount)
        return;
    for (int i = Row; i < PointsCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        Points[k] = Points[k + 1];
        Effic[k] = Effic[k + 1];
        NPSHr_mHd[k] = NPSHr_mHd[k + 1];
    }
    const auto last = static_cast<std::size_t>(PointsCount);
    Points[last] = QPoint();
    Effic[last] = 0;
    NPSHr_mHd[last] = 0;
    --PointsCount;
    if (CurrentPoint > Row)
        --CurrentPoint;
    PumpSheetImageOverlayUpdatePoints();
    writeGridRows();
    DrawOverlay();
}

void TPumpSheetImageForm::ClearAllDataPoints()
{
    Points.fill(QPoint());
    Effic.fill(0);
    NPSHr_mHd.fill(0);
    PointsCount = 0;
    CurrentPoint = 0;
    ++filling_;
    for (int r = 1; r <= MaxPumpSheetPoints; ++r)
        for (int c = 0; c < 2; ++c)
            StringGridPoints->item(r, c)->setText(QString());
    --filling_;
    DrawOverlay();
}

QString TPumpSheetImageForm::DataType() const { return ComboBoxDataType->currentText(); }

void TPumpSheetImageForm::SetDataType(const QString &Type)
{
    ComboBoxDataType->setCurrentIndex(ComboBoxDataType->findText(Type));
}

// --- units and entries ---------------------------------------------------------------------

void TPumpSheetImageForm::SelectXUnit(TUnit Unit)
{
    xUnit = Unit;
    ComboBoxXUnits->setCurrentIndex(ItemOf(XUnitItems, Unit));
}

void TPumpSheetImageForm::SelectYUnit(TUnit Unit)
{
    // Metres and feet of water have no item: they are shown as mm and in.
    if (Unit == unt_m_H2O)
        Unit = unt_mm_H2O;
    else if (Unit == unt_ft_H2O)
        Unit = unt_in_H2O;
    yUnit = Unit;
    ComboBoxYUnits->setCurrentIndex(ItemOf(YUnitItems, Unit));
}

void TPumpSheetImageForm::yUnitListChanged(int index)
{
    setAxisFrame(GroupBoxStep3);
    const TUnit oldUnit = yUnit;
    const TUnit newUnit =
        index >= 0 && index < static_cast<int>(std::size(YUnitItems)) ? YUnitItems[index].unit : unt_m_hd_fluid;
    TImportedPumpSheet &sheet = WorkingPump.ImportedPumpSheet;
    if (sheet.pointsCount > 0 && newUnit != oldUnit &&
        Dialogs().AskYesNo(
            TDialogKind::Confirmation,
            QStringLiteral("Existing NPSHr values were entered in ") + q(unitName(oldUnit)) + "\r\r" +
                "If the actual NPSHr values entered should have " + "\r" + "related to " + q(unitName(newUnit)) +
                " then the software can" + "\r" + "change the units associated with the values." + "\r\r" +
                "Were the entered values meant to be associated with " + q(unitName(newUnit)) + "?" + "\r",
            this)) {
        const int n = std::min(sheet.pointsCount, MaxPumpSheetPoints);
        for (int i = 1; i <= n; ++i) {
            double &v = NPSHr_mHd[static_cast<std::size_t>(i)];
            v = convertHeadPressureUnit(newUnit, unt_m_hd_fluid,
                                        convertHeadPressureUnit(unt_m_hd_fluid, oldUnit, v, Density_kgm3),
                                        Density_kgm3);
        }
    }
    yUnit = newUnit;
    writeGridTitle();
    PumpSheetImageOverlayUpdatePoints();
}

void TPumpSheetImageForm::scaleBoxEdited(TRightEdit *box, double &value, bool leaving)
{
    if (filling_)
        return;
    double v = 0;
    switch (readTypedEntry(box, v)) {
    case TTypedEntry::Empty:
        return;
    case TTypedEntry::Number:
        value = v;
        return;
    case TTypedEntry::Unfinished:
        // Nothing of a number still being typed stands; left so, it is refused.
        value = 0;
        if (leaving)
            ShowInvalidNumericEntry(box, Qt::yellow, x(), y(), 0, 0);
        return;
    case TTypedEntry::Refused:
        value = 0;
        ShowInvalidNumericEntry(box, Qt::yellow, x(), y(), 0, 0);
        return;
    }
}

void TPumpSheetImageForm::speedEdited()
{
    if (filling_ || HeldText(RightEditSpeed).isEmpty())
        return;
    bool valid = false;
    const int v = ReadIntegerFromEdit(RightEditSpeed, valid, true, false);
    WorkingPump.ImportedPumpSheet.PumpSpeed_rpm = valid ? v : 0;
    if (!valid) {
        ShowInvalidNumericEntry(RightEditSpeed, Qt::yellow, x(), y(), 0, 0);
    }
}

void TPumpSheetImageForm::diameterEdited()
{
    if (filling_)
        return;
    double v = 0;
    const TTypedEntry entry = readTypedEntry(RightEditDiameter, v);
    if (entry == TTypedEntry::Empty)
        return;
    WorkingPump.ImportedPumpSheet.PumpImpellerDiameter_m =
        entry == TTypedEntry::Number ? convertUnit(WorkingPump.ImpellerDiameterDisplayUnit, unt_m, v) : 0;
    // A number still being typed is refused only if the box is left so.
    if (entry == TTypedEntry::Refused || (entry == TTypedEntry::Unfinished && !RightEditDiameter->hasFocus())) {
        ShowInvalidNumericEntry(RightEditDiameter, Qt::yellow, x(), y(), 0, 0);
    }
}

// --- saving ----------------------------------------------------------------------------------

void TPumpSheetImageForm::SaveDataToPumpClick()
{
    bool validSpeed = false, validDiameter = false;
    const int speed = ReadIntegerFromEdit(RightEditSpeed, validSpeed, true, false);
    const double diameter = ReadRealFromEdit(RightEditDiameter, validDiameter, true, false);
    if (!validSpeed || speed <= 0) {
        Dialogs().ShowMessage(
            TDialogKind::Information,
            QStringLiteral("A valid Pump Speed for these points must be entered before the data can be saved.\r"),
            this);
        return;
    }
    if (!validDiameter || !(diameter > 0)) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("A valid Pump Impeller Diameter for these points must be entered before "
                                             "the data can be saved.\r"),
                              this);
        return;
    }
    // A curve of fewer than three points cannot be fitted: refuse it rather
    // than replace the pump's curve with one nothing can use.
    if (PointsCount < 3) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("At least 3 points on the pump curve must be selected before the data "
                                             "can be saved.\r"),
                              this);
        return;
    }
    TPump &p = WorkingPump;
    TImportedPumpSheet &sheet = p.ImportedPumpSheet;
    const double diameter_m = convertUnit(p.ImpellerDiameterDisplayUnit, unt_m, diameter);
    if (isMassFlowUnit(xUnit) &&
        !Dialogs().AskYesNo(
            TDialogKind::Confirmation,
            QStringLiteral("The pump's flow rate is defined in units of mass flow.\r\rFluid in the pipe for current "
                           "pump has a density of \r") +
                q(formatFixed(unitDecimals(unt_kg_m3), Density_kgm3)) + " " + q(unitName(unt_kg_m3)) + "\r\r" +
                "This density will be used to convert the mass flow to a volumetric flow that " +
                "is used as the base data that defines the pump performance." + "\r\r" +
                "Please check that the mass flow entered for your pump performance is " +
                "indeed correct for the current fluid used with this pump." + "\r\r" +
                "Do you wish to save the pump now?",
            this))
        return;

    sheet.PumpSpeed_rpm = speed;
    p.Speed_rpm = speed;
    sheet.PumpImpellerDiameter_m = diameter_m;
    p.ImpellerDiameter_m = diameter_m;
    const bool fluidHead = isFluidHeadUnit(yUnit);
    p.PumpPoints.SetHead_Stored_mH2O = !fluidHead;
    // NPSHr is written in metres of fluid, whatever the pump held before.
    p.PumpPoints.SetNPSHr_Stored_mH2O = false;
    ++filling_;
    for (int i = 1; i <= PointsCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        TPumpPoint &point = p.PumpPoints.Points[i];
        const double xv = Calibration.XValueOfPixel(Points[k].x());
        const double yv = Calibration.YValueOfPixel(Points[k].y());
        point.Flow_kgs = FlowConvert(xUnit, unt_kg_sec, xv, Density_kgm3);
        point.Flow_m3s = FlowConvert(xUnit, unt_m3_sec, xv, Density_kgm3);
        point.Head_mHd = convertHeadPressureUnit(yUnit, fluidHead ? unt_m_hd_fluid : unt_m_H2O, yv, Density_kgm3);
        point.EfficiencyPercent = Effic[k];
        point.NPSHr_mHd = NPSHr_mHd[k];
        sheet.Points[i] = TPumpSheetPixel{Points[k].x(), Points[k].y()};
        sheet.EfficPoints[i] = Effic[k];
        sheet.NPSHrPoints_mHd[i] = NPSHr_mHd[k];
        StringGridPoints->item(i, 0)->setText(QString());
        StringGridPoints->item(i, 1)->setText(QString());
    }
    --filling_;
    p.PumpPoints.PointsCount = PointsCount;
    sheet.pointsCount = PointsCount;
    p.PumpPoints.FlowDisplayUnit = xUnit;
    p.PumpPoints.HeadDisplayUnit = yUnit;

    const TPumpSheetCalibration &c = Calibration;
    sheet.xAxisMinImageX = c.XStart.x();
    sheet.xAxisMinImageY = c.XStart.y();
    sheet.xAxisMaxImageX = c.XEnd.x();
    sheet.xAxisMaxImageY = c.XEnd.y();
    sheet.yAxisMinImageX = c.YStart.x();
    sheet.yAxisMinImageY = c.YStart.y();
    sheet.yAxisMaxImageX = c.YEnd.x();
    sheet.yAxisMaxImageY = c.YEnd.y();
    sheet.xMin = c.xMin;
    sheet.xMax = c.xMax;
    sheet.yMin = c.yMin;
    sheet.yMax = c.yMax;
    sheet.xUnits = xUnit;
    sheet.yUnits = yUnit;
    sheet.Imported = true;
    sheet.SaveImportedBitmap = CheckBoxSaveImage->isChecked();
    if (sheet.SaveImportedBitmap) {
        sheet.PumpSheetBitmap.Assign(FromQImage(UnfadedImage));
    } else {
        QImage white(PumpSheetImageWidth, PumpSheetImageHeight, QImage::Format_RGB32);
        white.fill(Qt::white);
        sheet.PumpSheetBitmap.Assign(FromQImage(white));
        FadedImage.fill(Qt::white);
        ImagePumpSheet->Picture.fill(Qt::white);
    }
    p.CopyBaseDataFromRunningData();
    p.PumpGraphOptions.ShowImportedPumpSheet = true;
    Saved = true;
    accept();
}

} // namespace tessaran
