/*
 * Edits a network's PDF report options in a modal dialog, and can save or load them as a file
 * holding the options followed by a company logo JPEG. OpenForm copies the network's ReportOptions
 * into WorkingOptions and fills the three column checklists from the network's own result tables
 * through the hidden WorkGrid. It then shows the options, runs the dialog and writes
 * WorkingOptions back. During a run, WorkingOptions is gathered from the widgets only by the
 * Create and Save buttons and replaced only by a successful load. The logo lives in Logo, apart
 * from the options. settingChecks_ marks when code rather than the user changes check marks, so
 * the limit on chosen columns applies only to user clicks.
 */
#include "app/Report_Options_Form.h"

#include "app/Program_Folder.h"
#include "dialogs/Dialog_Look.h"
#include "network/Network_Class.h"
#include "platform/Jpeg_Image.h"
#include "platform/Picture_Budget.h"
#include "platform/qt/Dialog_Keys.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Stored_Text_Check.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessaran {
namespace {

const char *const CannotLoadText = "Cannot load selected file.\r\rSpecified file may not exist or \rthere may be a "
                                   "problem with the file permissions.";
const char *const ReportOptionsFilter = "Tessaran Network Report Options (*.trzrep)";

// A file that opened but does not read as report options: which file, why,
// and what the user can do.
QString DamagedFileText(const QString &path, const std::string &reason)
{
    return "Cannot load the report options file\r" + path + "\r\r" + QString::fromStdString(reason) +
           "\r\rThe file may be damaged, or it may not be a report options file. The report options have not "
           "been changed: please choose another report options file, or save the report options again.";
}

TJPEGImage JpegFromImage(const QImage &source, int quality)
{
    // Converting to RGB32 first lets each scan line be read as QRgb values, whatever the source
    // format.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    TBitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            bitmap.SetPixel(x, y, TColor(qRed(line[x]) | (qGreen(line[x]) << 8) | (qBlue(line[x]) << 16)));
    }
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(EncodeJpeg(bitmap, quality, false));
    return jpeg;
}

// The program's own logo for the cover sheet, drawn in the advised 2:1 shape.
TJPEGImage DefaultLogo()
{
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 84, 147));
    painter.drawRoundedRect(QRectF(40, 60, 720, 200), 30, 30);
    painter.setBrush(QColor(0, 160, 220));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(130 + i * 60, 160), 18, 18);
    painter.setPen(QPen(QColor(0, 160, 220), 8));
    painter.drawLine(QPointF(130, 160), QPointF(250, 160));
    painter.setPen(Qt::white);
    QFont big("Liberation Sans", 1);
    big.setPixelSize(96);
    big.setBold(true);
    painter.setFont(big);
    painter.drawText(QRectF(290, 60, 460, 200), Qt::AlignVCenter | Qt::AlignLeft, "Tessaran");
    painter.setPen(QColor(0, 84, 147));
    QFont small("Liberation Sans", 1);
    small.setPixelSize(40);
    painter.setFont(small);
    painter.drawText(QRectF(40, 280, 720, 80), Qt::AlignCenter, "Pipe Network Design");
    painter.end();
    return JpegFromImage(image, 90);
}

TJPEGImage BlankLogo()
{
    // A plain white picture in the same proportion as the default, used as the "none" logo. It is
    // still a real JPEG, so options saved with it carry a picture that a later load accepts.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    return JpegFromImage(image, 90);
}

void ShowJpeg(QLabel *label, const TJPEGImage &jpeg)
{
    const auto &bytes = jpeg.SaveToBytes();
    QImage image;
    // If the bytes do not decode and the picture is empty, the label gets a null pixmap and shows
    // nothing.
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "JPG");
    if (image.isNull() && !jpeg.Empty()) {
        // The picture's own decoded pixels when the toolkit has no JPEG reader.
        const TBitmap &bitmap = jpeg.Bitmap();
        image = QImage(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) {
                const TColor c = bitmap.Pixel(x, y);
                // Unpacks TColor in the reverse order of JpegFromImage: red from the low byte,
                // blue from the third.
                image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            }
    }
    label->setPixmap(QPixmap::fromImage(image));
}


QCheckBox *Box(const char *name, const char *caption, QWidget *parent)
{
    auto *box = Named<QCheckBox>(name, QString::fromLatin1(caption), parent);
    return box;
}

QLineEdit *TextEdit(const char *name, const char *text, QWidget *parent)
{
    auto *edit = Named<QLineEdit>(name, QString::fromLatin1(text), parent);
    // The same capacity that Stored cuts to, so the user cannot type more than the options keep.
    edit->setMaxLength(TReportOptions::TextCapacity);
    WarnOfCharactersNotStored(edit);
    // Room for a company or project name of some twenty letters, however
    // wide the lists beside it ask to be.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 22);
    return edit;
}

std::string Stored(const QLineEdit *edit)
{
    return edit->text().left(TReportOptions::TextCapacity).toStdString();
}

} // namespace

// Builds and wires every widget and makes the default and blank logos; no network is known until
// OpenForm.
TFormPDFConfig::TFormPDFConfig(QWidget *parent) : QDialog(parent), WorkGrid(WorkGridColumns, 3)
{
    setObjectName("FormPDFConfig");
    setWindowTitle("PDF Report Generator");
    resize(902, 691);

    GroupBox1 = Named<QGroupBox>("GroupBox1", " Company Information ", this);
    LabelCompanyName = Named<QLabel>("LabelCompanyName", "Company Name", GroupBox1);
    LabelProjectName = Named<QLabel>("LabelProjectName", "Project Name", GroupBox1);
    LabelEngineerRef = Named<QLabel>("LabelEngineerRef", "Engineer Reference", GroupBox1);
    EditCompanyName = TextEdit("EditCompanyName", "Your Company", GroupBox1);
    EditProjectName = TextEdit("EditProjectName", "Your Project", GroupBox1);
    EditEngineerRef = TextEdit("EditEngineerRef", "Your Engineer Ref", GroupBox1);
    auto *company = new QGridLayout(GroupBox1);
    company->addWidget(LabelCompanyName, 0, 0);
    company->addWidget(EditCompanyName, 0, 1);
    company->addWidget(LabelProjectName, 1, 0);
    company->addWidget(EditProjectName, 1, 1);
    company->addWidget(LabelEngineerRef, 2, 0);
    company->addWidget(EditEngineerRef, 2, 1);

    GroupBox3 = Named<QGroupBox>("GroupBox3", " Header Information  ", this);
    CheckBoxCompanyName = Box("CheckBoxCompanyName", "Include Company Name", GroupBox3);
    CheckBoxProjectName = Box("CheckBoxProjectName", "Include Project Name", GroupBox3);
    CheckBoxEngineerRef = Box("CheckBoxEngineerRef", "Include Engineer Reference", GroupBox3);
    CheckBoxDate = Box("CheckBoxDate", "Include Date", GroupBox3);
    auto *header = new QVBoxLayout(GroupBox3);
    for (QWidget *w : {CheckBoxCompanyName, CheckBoxProjectName, CheckBoxEngineerRef, CheckBoxDate})
        header->addWidget(w);

    GroupBox4 = Named<QGroupBox>("GroupBox4", " Page Information ", this);
    CheckBoxPageNumber = Box("CheckBoxPageNumber", "Include Page Number", GroupBox4);
    CheckBoxIncludeLog = Box("CheckBoxIncludeLog", "Include Results Log Summary", GroupBox4);
    CheckBoxShowGridLines = Box("CheckBoxShowGridLines", "Show Grid Lines on Drawing", GroupBox4);
    // Hidden, but still set from and read into the options, so a stored showGridLines value passes
    // through unchanged.
    CheckBoxShowGridLines->setVisible(false);
    auto *pageInfo = new QVBoxLayout(GroupBox4);
    for (QWidget *w : {CheckBoxPageNumber, CheckBoxIncludeLog, CheckBoxShowGridLines})
        pageInfo->addWidget(w);

    GroupBox5 = Named<QGroupBox>("GroupBox5", " Cover Sheet ", this);
    CheckBoxCoverSheet = Box("CheckBoxCoverSheet", "Include Cover Sheet", GroupBox5);
    Label2 = Named<QLabel>("Label2", "Title", GroupBox5);
    Label3 = Named<QLabel>("Label3", "Subtitle", GroupBox5);
    EditTitle = TextEdit("EditTitle", "", GroupBox5);
    EditSubtitle = TextEdit("EditSubtitle", "", GroupBox5);
    auto *cover = new QGridLayout(GroupBox5);
    cover->addWidget(CheckBoxCoverSheet, 0, 0, 1, 2);
    cover->addWidget(Label2, 1, 0);
    cover->addWidget(EditTitle, 1, 1);
    cover->addWidget(Label3, 2, 0);
    cover->addWidget(EditSubtitle, 2, 1);

    GroupBox6 = Named<QGroupBox>("GroupBox6", " PDF Page Ratio  ", this);
    RadioButtonPageAuto = Named<QRadioButton>("RadioButtonPageAuto", "Auto Orientation (Best fit)", GroupBox6);
    RadioButtonPagePortrait = Named<QRadioButton>("RadioButtonPagePortrait", "Portrait", GroupBox6);
    RadioButtonPageLandscape = Named<QRadioButton>("RadioButtonPageLandscape", "Landscape", GroupBox6);
    auto *ratio = new QVBoxLayout(GroupBox6);
    for (QWidget *w : {RadioButtonPageAuto, RadioButtonPagePortrait, RadioButtonPageLandscape})
        ratio->addWidget(w);

    GroupBox7 = Named<QGroupBox>("GroupBox7", " Cover Sheet Image (Small Scale Preview)", this);
    Panel2 = Named<QWidget>("Panel2", GroupBox7);
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel2->setPalette(white);
    Panel2->setFixedSize(240, 120);
    ImageCompanyLogo = Named<QLabel>("ImageCompanyLogo", Panel2);
    ImageCompanyLogo->setScaledContents(true);
    ImageCompanyLogo->setGeometry(0, 0, 240, 120);
    ImageLogoDefault = Named<QLabel>("ImageLogoDefault", GroupBox7);
    ImageLogoClear = Named<QLabel>("ImageLogoClear", GroupBox7);
    ImageLogoDefault->setVisible(false);
    ImageLogoClear->setVisible(false);
    Label1 = Named<QLabel>("Label1",
                           "Loaded images should have X:Y ratio of 2:1 with the max width being 1600 pixels. ",
                           GroupBox7);
    Label1->setWordWrap(true);
    BitBtnImageResetDefault = Named<QPushButton>("BitBtnImageResetDefault", "Reset to Default", GroupBox7);
    BitBtnImageClear = Named<QPushButton>("BitBtnImageClear", "Clear Image (None)", GroupBox7);
    BitBtnImageLoad = Named<QPushButton>("BitBtnImageLoad", "Load JPEG Image", GroupBox7);
    auto *logoBox = new QGridLayout(GroupBox7);
    logoBox->addWidget(Panel2, 0, 0, 3, 1);
    logoBox->addWidget(BitBtnImageResetDefault, 0, 1);
    logoBox->addWidget(BitBtnImageClear, 1, 1);
    logoBox->addWidget(BitBtnImageLoad, 2, 1);
    logoBox->addWidget(Label1, 3, 0, 1, 2);

    GroupBoxReportData = Named<QGroupBox>("GroupBoxReportData", " Select Report Data ", this);
    CheckBoxFluidData = Box("CheckBoxFluidData", "Fluid Data", GroupBoxReportData);
    CheckBoxPumpData = Box("CheckBoxPumpData", "Pump Data", GroupBoxReportData);
    CheckBoxPipeData = Box("CheckBoxPipeData", "Pipe Data", GroupBoxReportData);
    CheckBoxEnergyData = Box("CheckBoxEnergyData", "Energy Data", GroupBoxReportData);
    CheckBoxNodeData = Box("CheckBoxNodeData", "Node Data", GroupBoxReportData);
    CheckBoxPumpGraph = Box("CheckBoxPumpGraph", "Pump Graph", GroupBoxReportData);
    CheckBoxPipeFittings = Box("CheckBoxPipeFittings", "Pipe Fittings", GroupBoxReportData);
    CheckBoxPipeMaterials = Box("CheckBoxPipeMaterials", "Pipe Materials", GroupBoxReportData);
    CheckBoxPipeFactors = Box("CheckBoxPipeFactors", "Pipe Factors", GroupBoxReportData);
    CheckBoxComponents = Box("CheckBoxComponents", "Components", GroupBoxReportData);
    CheckBoxFCVs = Box("CheckBoxFCVs", "FCVs", GroupBoxReportData);
    CheckBoxPRVs = Box("CheckBoxPRVs", "PRVs", GroupBoxReportData);
    CheckBoxBPVs = Box("CheckBoxBPVs", "BPVs", GroupBoxReportData);
    auto *sections = new QGridLayout(GroupBoxReportData);
    int at = 0;
    for (QWidget *w : {CheckBoxFluidData, CheckBoxPumpData, CheckBoxPipeData, CheckBoxEnergyData, CheckBoxNodeData,
                       CheckBoxPumpGraph, CheckBoxPipeFittings, CheckBoxPipeMaterials, CheckBoxPipeFactors,
                       CheckBoxComponents, CheckBoxFCVs, CheckBoxPRVs, CheckBoxBPVs}) {
        // Fills columns of seven: the first seven boxes go down column 0 and the other six down
        // column 1. CheckBoxPipeMaterials, the eighth, therefore sits at row 0, column 1.
        sections->addWidget(w, at % 7, at / 7);
        ++at;
    }

    auto listGroup = [this](QGroupBox *&group, const char *groupName, const char *caption, QListWidget *&list,
                            const char *listName) {
        group = Named<QGroupBox>(groupName, QString::fromLatin1(caption), this);
        list = Named<QListWidget>(listName, group);
        auto *layout = new QVBoxLayout(group);
        layout->addWidget(list);
        // Every check change in a list reaches checkListClicked with the item's row. itemChanged
        // also fires when code sets a check state, which is why settingChecks_ exists.
        connect(list, &QListWidget::itemChanged, this,
                [this, list](QListWidgetItem *item) { checkListClicked(list, list->row(item)); });
    };
    listGroup(GroupBoxPipeData, "GroupBoxPipeData", " Choose Pipe Data ", CheckListBoxPipes, "CheckListBoxPipes");
    listGroup(GroupBoxEnergyData, "GroupBoxEnergyData", " Choose Energy Data ", CheckListBoxEnergy,
              "CheckListBoxEnergy");
    listGroup(GroupBoxNodeData, "GroupBoxNodeData", " Choose Node Data ", CheckListBoxNodes, "CheckListBoxNodes");

    // Hidden; showWorkGrid copies WorkGrid into it.
    StringGridPDFReport = Named<QTableWidget>("StringGridPDFReport", 3, WorkGridColumns, this);
    StringGridPDFReport->setVisible(false);
    WorkGrid.FixedCols = 1;
    // One heading column and two heading rows; PopulateCheckListBoxes reads the column headings
    // from rows 0 and 1.
    WorkGrid.FixedRows = 2;

    BitBtnCreatePDF = Named<QPushButton>("BitBtnCreatePDF", "Create PDF Report", this);
    BitBtnSaveReportOptions = Named<QPushButton>("BitBtnSaveReportOptions", "Save Report Options", this);
    BitBtnLoadReportOptions = Named<QPushButton>("BitBtnLoadReportOptions", "Load Report Options", this);
    BitBtnCancelAndExit = Named<QPushButton>("BitBtnCancelAndExit", "Exit and Close", this);

    auto *left = new QVBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(GroupBox3),
                       static_cast<QWidget *>(GroupBox4), static_cast<QWidget *>(GroupBox5),
                       static_cast<QWidget *>(GroupBox6)})
        left->addWidget(w);
    auto *middle = new QVBoxLayout;
    middle->addWidget(GroupBox7);
    middle->addWidget(GroupBoxReportData);
    auto *lists = new QHBoxLayout;
    for (QWidget *w : {GroupBoxPipeData, GroupBoxEnergyData, GroupBoxNodeData})
        lists->addWidget(w);
    middle->addLayout(lists);
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : {BitBtnCreatePDF, BitBtnSaveReportOptions, BitBtnLoadReportOptions, BitBtnCancelAndExit})
        buttons->addWidget(w);
    auto *columns = new QHBoxLayout;
    // The middle column gets twice the stretch of the left one.
    columns->addLayout(left, 1);
    columns->addLayout(middle, 2);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addLayout(buttons);

    connect(BitBtnCreatePDF, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnCreatePDFClick);
    // Enter creates the report, Escape cancels.
    SetDialogKeys(this, BitBtnCreatePDF);
    connect(BitBtnCancelAndExit, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnCancelAndExitClick);
    connect(BitBtnImageResetDefault, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnImageResetDefaultClick);
    connect(BitBtnImageClear, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnImageClearClick);
    connect(BitBtnImageLoad, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnImageLoadClick);
    connect(BitBtnSaveReportOptions, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnSaveReportOptionsClick);
    connect(BitBtnLoadReportOptions, &QPushButton::clicked, this, &TFormPDFConfig::BitBtnLoadReportOptionsClick);
    connect(CheckBoxCoverSheet, &QCheckBox::toggled, this, &TFormPDFConfig::CheckBoxCoverSheetClick);
    connect(CheckBoxPipeData, &QCheckBox::toggled, this, &TFormPDFConfig::CheckBoxPipeDataClick);
    connect(CheckBoxNodeData, &QCheckBox::toggled, this, &TFormPDFConfig::CheckBoxNodeDataClick);
    // The energy handler also serves the component and valve boxes, where it
    // still follows the energy box.
    for (QCheckBox *box : {CheckBoxEnergyData, CheckBoxComponents, CheckBoxFCVs, CheckBoxPRVs, CheckBoxBPVs})
        connect(box, &QCheckBox::toggled, this, &TFormPDFConfig::CheckBoxEnergyDataClick);

    // Both built-in logos are made once, here. Logo starts as the default and is replaced by value
    // when the user picks another.
    LogoDefault = DefaultLogo();
    LogoClear = BlankLogo();
    Logo = LogoDefault;
    ShowJpeg(ImageLogoDefault, LogoDefault);
    ShowJpeg(ImageLogoClear, LogoClear);
    showLogo();
}

void TFormPDFConfig::OpenForm(TNetwork &TheNetwork, bool &GeneratePDF)
{
    PaintDialogBackground(this, QColor(0xF1, 0xFA, 0xFF));
    // Reset on each opening, so a run that ends without Create reports no PDF.
    createPDF_ = false;
    network_ = &TheNetwork;
    // The form works on a copy. The network's options change when this copy is written back after
    // exec, or earlier when a load reads into them directly.
    WorkingOptions = TheNetwork.ReportOptions;
    // The lists must be filled before the options are applied, since SetChecklistBoxCheckedItems
    // checks items by row and an empty list has nothing to check.
    PopulateCheckListBoxes();
    UpdateFormFromReportOptions(WorkingOptions);
    exec();
    // Runs after Create and Cancel alike. Cancelling keeps options gathered by a save or read by a
    // load during this run, but drops edits that were never gathered.
    TheNetwork.ReportOptions = WorkingOptions;
    GeneratePDF = createPDF_;
}

void TFormPDFConfig::ClearStringGrid(TStringGrid &TheStringGrid)
{
    // Every cell is blanked, so a longer earlier table cannot leave headings that
    // PopulateCheckListBoxes would count as columns of the next one.
    for (int c = 0; c < TheStringGrid.ColCount(); ++c)
        for (int r = 0; r < TheStringGrid.RowCount(); ++r)
            TheStringGrid.SetCell(c, r, "");
}

void TFormPDFConfig::showWorkGrid()
{
    // Only the row count follows WorkGrid; the column count was fixed at WorkGridColumns when the
    // table was made. setItem deletes the item it replaces, so repeated calls do not pile up
    // items.
    StringGridPDFReport->setRowCount(WorkGrid.RowCount());
    for (int r = 0; r < WorkGrid.RowCount(); ++r)
        for (int c = 0; c < WorkGridColumns; ++c)
            StringGridPDFReport->setItem(r, c, new QTableWidgetItem(QString::fromStdString(WorkGrid.Cell(c, r))));
}

void TFormPDFConfig::PopulateCheckListBoxes()
{
    WorkGrid.FixedCols = 1;
    WorkGrid.FixedRows = 2;
    // Adding items and setting their check state emit itemChanged; the flag makes checkListClicked
    // ignore those signals.
    settingChecks_ = true;
    struct TList {
        QListWidget *List;
        // Pointer to the TNetwork member that fills a grid with one result table.
        void (TNetwork::*Populate)(TStringGrid &, int, int &) const;
        bool Energy;
    };
    for (const TList &entry : {TList{CheckListBoxPipes, &TNetwork::PopulateStringGridPipeSummaryResults, false},
                               TList{CheckListBoxEnergy, &TNetwork::PopulateStringGridEnergyResults, true},
                               TList{CheckListBoxNodes, &TNetwork::PopulateStringGridNodeResults, false}}) {
        ClearStringGrid(WorkGrid);
        int finishRow = 0;
        (network_->*entry.Populate)(WorkGrid, 0, finishRow);
        entry.List->clear();
        // The work grid is wider than any table: the table's columns are
        // those up to its last heading.
        int columns = 0;
        // Counts up to the last column with text in row 0 or 1, so a blank column inside the table
        // still gets an item. Item indices therefore stay equal to grid columns, which is what the
        // saved column lists hold.
        for (int c = 0; c < WorkGrid.ColCount(); ++c)
            if (!WorkGrid.Cell(c, 0).empty() || !WorkGrid.Cell(c, 1).empty())
                columns = c + 1;
        for (int c = 0; c < columns; ++c) {
            std::string text = WorkGrid.Cell(c, 0);
            // Energy columns from the third on take their name from row 1 plus a suffix: a row-1
            // heading "Bend" becomes "Bend (Energy Loss)".
            if (entry.Energy && c >= 2)
                text = WorkGrid.Cell(c, 1) + " (Energy Loss)";
            auto *item = new QListWidgetItem(QString::fromStdString(text), entry.List);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // Wide enough for its longest heading, so none is cut at the edge.
        QListWidget &list = *entry.List;
        // Adds the scroll bar's width even when no scroll bar shows, plus 4 pixels of slack.
        list.setMinimumWidth(list.sizeHintForColumn(0) + 2 * list.frameWidth() +
                             list.verticalScrollBar()->sizeHint().width() + 4);
    }
    settingChecks_ = false;
    // The grid now holds the last table filled, the node table, and that is what the hidden table
    // shows.
    showWorkGrid();
}

void TFormPDFConfig::SetChecklistBoxCheckedItems(QListWidget &TheChecklistBox, const TReportDataColumns &Columns)
{
    for (int i = 0; i < TheChecklistBox.count(); ++i) {
        bool chosen = false;
        // Entries of -1 match no row: Columns {2, 5, -1, ...} checks items 2 and 5 only.
        for (int k = 0; k < MaxColumnsChosen; ++k)
            chosen = chosen || Columns[static_cast<std::size_t>(k)] == i;
        TheChecklistBox.item(i)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormPDFConfig::SetReportItemsFromChecklistBoxCheckedItems(const QListWidget &TheChecklistBox,
                                                                TReportDataColumns &Columns)
{
    // -1 marks unused slots, and checked rows follow in list order: checks on rows 0, 3 and 4 give
    // {0, 3, 4, -1, ...}. Rows checked beyond the array's size are dropped.
    Columns.fill(-1);
    std::size_t next = 0;
    for (int i = 0; i < TheChecklistBox.count() && next < Columns.size(); ++i)
        if (TheChecklistBox.item(i)->checkState() == Qt::Checked)
            Columns[next++] = i;
}

int TFormPDFConfig::countCheckedItems(const QListWidget &TheChecklistBox)
{
    int count = 0;
    for (int i = 0; i < TheChecklistBox.count(); ++i)
        count += TheChecklistBox.item(i)->checkState() == Qt::Checked ? 1 : 0;
    return count;
}

void TFormPDFConfig::UpdateFormFromReportOptions(const TReportOptions &o)
{
    EditCompanyName->setText(QString::fromStdString(o.companyName));
    EditProjectName->setText(QString::fromStdString(o.projectName));
    EditEngineerRef->setText(QString::fromStdString(o.engineerRef));
    CheckBoxCoverSheet->setChecked(o.includeCoverSheet);
    EditTitle->setText(QString::fromStdString(o.title));
    EditSubtitle->setText(QString::fromStdString(o.subtitle));
    CheckBoxCompanyName->setChecked(o.includeCompanyName);
    CheckBoxProjectName->setChecked(o.includeProjectName);
    CheckBoxEngineerRef->setChecked(o.includeEngineerRef);
    CheckBoxDate->setChecked(o.includeDate);
    CheckBoxPageNumber->setChecked(o.includePageNumber);
    CheckBoxShowGridLines->setChecked(o.showGridLines);
    CheckBoxIncludeLog->setChecked(o.includeLogInfo);
    RadioButtonPageAuto->setChecked(o.pageOrientation == PageOrientationAuto);
    RadioButtonPagePortrait->setChecked(o.pageOrientation == PageOrientationPortrait);
    RadioButtonPageLandscape->setChecked(o.pageOrientation == PageOrientationLandscape);
    CheckBoxFluidData->setChecked(o.includeFluidData);
    CheckBoxPumpData->setChecked(o.includePumpData);
    CheckBoxPumpGraph->setChecked(o.includePumpGraph);
    CheckBoxPipeData->setChecked(o.includePipeData);
    CheckBoxEnergyData->setChecked(o.includeEnergyData);
    CheckBoxNodeData->setChecked(o.includeNodeData);
    CheckBoxPipeFactors->setChecked(o.includePipeFactors);
    CheckBoxPipeFittings->setChecked(o.includePipeFittings);
    CheckBoxPipeMaterials->setChecked(o.includePipeMaterials);
    CheckBoxComponents->setChecked(o.includeComponents);
    CheckBoxFCVs->setChecked(o.includeFCVs);
    CheckBoxPRVs->setChecked(o.includePRVs);
    CheckBoxBPVs->setChecked(o.includeBPVs);
    // The flag stops checkListClicked from acting on the check changes made below.
    settingChecks_ = true;
    SetChecklistBoxCheckedItems(*CheckListBoxPipes, o.pipeDataColumns);
    SetChecklistBoxCheckedItems(*CheckListBoxEnergy, o.energyDataColumns);
    SetChecklistBoxCheckedItems(*CheckListBoxNodes, o.nodeDataColumns);
    settingChecks_ = false;
    // setChecked emits toggled only when the state changes, so the handlers are called directly to
    // match the enabled states to the loaded options.
    CheckBoxCoverSheetClick();
    CheckBoxPipeDataClick();
    CheckBoxNodeDataClick();
    CheckBoxEnergyDataClick();
}

void TFormPDFConfig::UpdateReportOptionsFromFormData()
{
    TReportOptions &o = WorkingOptions;
    o.companyName = Stored(EditCompanyName);
    o.projectName = Stored(EditProjectName);
    o.engineerRef = Stored(EditEngineerRef);
    o.title = Stored(EditTitle);
    o.subtitle = Stored(EditSubtitle);
    o.includeCoverSheet = CheckBoxCoverSheet->isChecked();
    o.includeCompanyName = CheckBoxCompanyName->isChecked();
    o.includeProjectName = CheckBoxProjectName->isChecked();
    o.includeEngineerRef = CheckBoxEngineerRef->isChecked();
    o.includeDate = CheckBoxDate->isChecked();
    o.includePageNumber = CheckBoxPageNumber->isChecked();
    o.showGridLines = CheckBoxShowGridLines->isChecked();
    o.includeLogInfo = CheckBoxIncludeLog->isChecked();
    // When no radio button is checked, the stored orientation stays as it was.
    if (RadioButtonPageAuto->isChecked())
        o.pageOrientation = PageOrientationAuto;
    else if (RadioButtonPagePortrait->isChecked())
        o.pageOrientation = PageOrientationPortrait;
    else if (RadioButtonPageLandscape->isChecked())
        o.pageOrientation = PageOrientationLandscape;
    o.includeFluidData = CheckBoxFluidData->isChecked();
    o.includePumpData = CheckBoxPumpData->isChecked();
    o.includePumpGraph = CheckBoxPumpGraph->isChecked();
    o.includePipeData = CheckBoxPipeData->isChecked();
    o.includeEnergyData = CheckBoxEnergyData->isChecked();
    o.includeNodeData = CheckBoxNodeData->isChecked();
    o.includePipeFactors = CheckBoxPipeFactors->isChecked();
    o.includePipeFittings = CheckBoxPipeFittings->isChecked();
    o.includePipeMaterials = CheckBoxPipeMaterials->isChecked();
    o.includeComponents = CheckBoxComponents->isChecked();
    o.includeFCVs = CheckBoxFCVs->isChecked();
    o.includePRVs = CheckBoxPRVs->isChecked();
    o.includeBPVs = CheckBoxBPVs->isChecked();
    SetReportItemsFromChecklistBoxCheckedItems(*CheckListBoxPipes, o.pipeDataColumns);
    SetReportItemsFromChecklistBoxCheckedItems(*CheckListBoxEnergy, o.energyDataColumns);
    SetReportItemsFromChecklistBoxCheckedItems(*CheckListBoxNodes, o.nodeDataColumns);
}

void TFormPDFConfig::checkListClicked(QListWidget *list, int row)
{
    // Acts only on a user change that takes the list past MaxColumnsChosen; a negative row means
    // the item is not in the list.
    if (settingChecks_ || countCheckedItems(*list) <= MaxColumnsChosen || row < 0)
        return;
    // The uncheck below emits itemChanged again; the flag makes that nested call return at once.
    settingChecks_ = true;
    // Unchecks the item just changed, which brings the count back to the limit.
    list->item(row)->setCheckState(Qt::Unchecked);
    settingChecks_ = false;
    Dialogs().ShowMessage(TDialogKind::Information,
                          QString("A maximum of ") + "12" + " items can be selected form this list " +
                              "for inclusion in the PDF report." + "\r\r" +
                              "Please deselect an existing item in order to be able to select a new item." + "\r",
                          this);
}

void TFormPDFConfig::CheckBoxCoverSheetClick()
{
    EditTitle->setEnabled(CheckBoxCoverSheet->isChecked());
    EditSubtitle->setEnabled(CheckBoxCoverSheet->isChecked());
}

void TFormPDFConfig::CheckBoxPipeDataClick() { CheckListBoxPipes->setEnabled(CheckBoxPipeData->isChecked()); }

void TFormPDFConfig::CheckBoxNodeDataClick() { CheckListBoxNodes->setEnabled(CheckBoxNodeData->isChecked()); }

void TFormPDFConfig::CheckBoxEnergyDataClick() { CheckListBoxEnergy->setEnabled(CheckBoxEnergyData->isChecked()); }

void TFormPDFConfig::BitBtnCreatePDFClick()
{
    // Gathered before accept, so OpenForm writes back what the widgets show.
    UpdateReportOptionsFromFormData();
    // OpenForm reads this after exec to tell the caller to make the report.
    createPDF_ = true;
    accept();
}

void TFormPDFConfig::BitBtnCancelAndExitClick() { reject(); }

void TFormPDFConfig::showLogo() { ShowJpeg(ImageCompanyLogo, Logo); }

void TFormPDFConfig::BitBtnImageResetDefaultClick()
{
    Logo = LogoDefault;
    showLogo();
}

void TFormPDFConfig::BitBtnImageClearClick()
{
    Logo = LogoClear;
    showLogo();
}

void TFormPDFConfig::BitBtnImageLoadClick()
{
    // The outer handler covers the file dialog; the inner one covers reading and decoding the
    // chosen file.
    try {
        TFileDialogRequest request;
        request.Caption = "Load JPEG Image";
        request.Folder = QString::fromStdString(ProgramFolder());
        request.Filter = "Jpeg File (*.jpg)";
        request.DefaultSuffix = "jpg";
        request.Parent = this;
        const std::optional<QString> chosen = Dialogs().OpenPictureName(request);
        // With no name chosen, Logo stays as it was.
        if (!chosen)
            return;
        try {
            const std::vector<std::uint8_t> bytes = ReadWholeFile(chosen->toStdString());
            // The logo is saved with the report options: one beyond the limit
            // per picture is refused here, before it is decoded or saved.
            const std::int64_t pixels = JpegDeclaredPixels(bytes);
            // A refused picture leaves Logo unchanged.
            if (pixels > TPictureBudget::MaxPicturePixels) {
                Dialogs().ShowMessage(TDialogKind::Information,
                                      QString::fromStdString("Image File cannot be loaded: it holds " +
                                                             PixelCountText(pixels) + "; the limit is " +
                                                             PixelCountText(TPictureBudget::MaxPicturePixels) +
                                                             ".\r"),
                                      this);
                return;
            }
            TJPEGImage loaded;
            // Only a decoded picture reaches Logo; a throw here leaves the previous logo in place.
            loaded.LoadFromBytes(bytes);
            Logo = loaded;
            showLogo();
        } catch (const std::exception &) {
            Dialogs().ShowMessage(TDialogKind::Information, CannotLoadText, this);
        }
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information, "Error opening Load Jpeg windows.\r", this);
    }
}

namespace {
// The user's own folder for report options, made on first use.
QString reportOptionsFolder()
{
    const std::string folder = WritableProgramDataFolder("ReportOptions");
    // Made before the folder is handed to a file dialog as its starting place.
    MakeWritableFolder(folder);
    return QString::fromStdString(folder);
}
} // namespace

void TFormPDFConfig::SaveReportOptionsFile(const std::string &path)
{
    TMemoryStream stream;
    // Writes network_->ReportOptions, not WorkingOptions, so the caller must copy the working
    // options to the network first.
    network_->SaveReportOptions(stream);
    const auto &logo = Logo.SaveToBytes();
    // The logo's JPEG bytes follow the options directly and end the file; LoadReportOptionsFile
    // takes everything after the options to be the logo.
    stream.WriteBuffer(logo.data(), logo.size());
    // Saved as the network file is: whole or not at all, synced, keeping its
    // permissions, through an exclusive temporary.
    SaveFileAtomically(path, stream.Bytes());
}

void TFormPDFConfig::LoadReportOptionsFile(const std::string &path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    // Kept so that a failed read can put back the network's options, which each loader overwrites
    // as it reads.
    const TReportOptions before = network_->ReportOptions;
    std::int64_t leftOutPixels = 0;
    // Takes the TNetwork loader as a member pointer, so the same logo checks serve both layouts.
    auto readWith = [&](void (TNetwork::*load)(TStream &)) {
        // Reset on each attempt, so a count from a failed first attempt does not carry into the
        // retry.
        leftOutPixels = 0;
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), bytes.size());
        stream.Seek(0);
        (network_->*load)(stream);
        // Everything the loader did not read is treated as the logo.
        const std::int64_t rest = stream.Remaining();
        const std::span<const std::uint8_t> logoBytes(bytes.data() + stream.Position(), static_cast<std::size_t>(rest));
        const char *const noLogo = "It holds no company logo picture after its report options, or the picture "
                                   "is damaged.";
        TJPEGImage logo;
        // A logo beyond the limit per picture is left out undecoded; the
        // options are read all the same.
        const std::int64_t pixels = JpegDeclaredPixels(logoBytes);
        if (pixels > TPictureBudget::MaxPicturePixels) {
            // An oversized logo must still span exactly the rest of the file. A length of 0 means
            // no picture was found, and a shorter length means bytes trail it.
            const std::size_t logoLength = JpegDataLength(logoBytes);
            if (logoLength == 0)
                throw EReportOptionsFile(noLogo);
            if (logoLength != logoBytes.size())
                throw EReportOptionsFile("It has " + std::to_string(logoBytes.size() - logoLength) +
                                         " bytes after the end of its company logo picture, where the file should "
                                         "end.");
            // Returns the empty logo and records the count; the caller then shows the blank logo
            // and tells the user.
            leftOutPixels = pixels;
            return logo;
        }
        try {
            logo.LoadFromBytes(logoBytes);
        } catch (const std::exception &) {
            throw EReportOptionsFile(noLogo);
        }
        // An empty picture counts as no logo, so a file that ends right after its options is
        // refused.
        if (logo.Empty())
            throw EReportOptionsFile(noLogo);
        // The logo ends the file: bytes after it mean the file is not what
        // it claims to be.
        const std::size_t logoLength = JpegDataLength(logoBytes);
        if (logoLength != logoBytes.size())
            throw EReportOptionsFile("It has " + std::to_string(logoBytes.size() - logoLength) +
                                     " bytes after the end of its company logo picture, where the file should end.");
        return logo;
    };
    TJPEGImage logo;
    try {
        // The current layout is tried first, and the first layout is tried only when the current
        // one fails.
        logo = readWith(&TNetwork::LoadReportOptions);
    } catch (const std::exception &current) {
        // Files are read as they are saved today: when the first layout
        // does not read either, what it made of the bytes is no reason the
        // user can act on.
        const auto *told = dynamic_cast<const EReportOptionsFile *>(&current);
        // The reason kept comes from the current layout's attempt, since catch (...) drops the
        // first layout's error.
        const std::string why = told ? told->what() : "Its report options could not be read.";
        // The options are restored before the retry, so it starts from the state before the load.
        network_->ReportOptions = before;
        try {
            logo = readWith(&TNetwork::LoadReportOptionsFirstV638);
        } catch (...) {
            network_->ReportOptions = before;
            throw EReportOptionsFile(why);
        }
    }
    // An oversized logo that was left out is shown as the blank logo.
    Logo = leftOutPixels > 0 ? LogoClear : logo;
    // A load changes WorkingOptions only here, after both the options and the logo have read
    // cleanly.
    WorkingOptions = network_->ReportOptions;
    showLogo();
    if (leftOutPixels > 0)
        Dialogs().ShowMessage(TDialogKind::Information,
                              QString::fromStdString(LeftOutPicturesMessage(
                                  {"The company logo, of " + PixelCountText(leftOutPixels)})),
                              this);
}

void TFormPDFConfig::BitBtnSaveReportOptionsClick()
{
    try {
        // Gathered first, so the file holds what the form shows.
        UpdateReportOptionsFromFormData();
        TFileDialogRequest request;
        request.Caption = "Save Report Options";
        request.FileName = "TRZ Report Options";
        request.Folder = reportOptionsFolder();
        request.Filter = ReportOptionsFilter;
        request.DefaultSuffix = "trzrep";
        request.Parent = this;
        const std::optional<QString> chosen = Dialogs().SaveFileName(request);
        // With no name chosen nothing is written, though WorkingOptions already holds the gathered
        // form.
        if (!chosen)
            return;
        QString path = *chosen;
        // A name with no suffix gets one: "Plant" is saved as "Plant.trzrep".
        if (QFileInfo(path).suffix().isEmpty())
            path += ".trzrep";
        // Declining the overwrite leaves the file and the network's options as they were.
        if (QFileInfo::exists(path) &&
            !Dialogs().AskYesNo(TDialogKind::Confirmation, "File already exists. Do wish to overwrite? \r", this))
            return;
        // Needed because SaveReportOptionsFile writes the network's options, not WorkingOptions.
        network_->ReportOptions = WorkingOptions;
        try {
            SaveReportOptionsFile(path.toStdString());
        } catch (const std::exception &) {
            // Only a file that exists in a folder that cannot be written gets this specific
            // message; every other failure is rethrown to the general message below.
            if (QFileInfo::exists(path) && !QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
                Dialogs().ShowMessage(
                    TDialogKind::Information,
                    "Current Report Options not saved.\r\rCould not remove existing file.\r\rPlease check the file "
                    "permissions of the existing file or\rchoose 'Save As' to save the current report options "
                    "under a different file name.",
                    this);
                return;
            }
            throw;
        }
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information, "Error Saving Report Options.\r", this);
    }
}

void TFormPDFConfig::BitBtnLoadReportOptionsClick()
{
    try {
        TFileDialogRequest request;
        request.Caption = "Load Report Options";
        request.Folder = reportOptionsFolder();
        request.Filter = ReportOptionsFilter;
        request.DefaultSuffix = "trzrep";
        request.Parent = this;
        const std::optional<QString> chosen = Dialogs().OpenFileName(request);
        if (!chosen)
            return;
        try {
            LoadReportOptionsFile(chosen->toStdString());
        } catch (const EReportOptionsFile &e) {
            Dialogs().ShowMessage(TDialogKind::Information, DamagedFileText(*chosen, e.what()), this);
        } catch (const std::exception &) {
            Dialogs().ShowMessage(TDialogKind::Information, CannotLoadText, this);
        }
        // Runs after success and failure alike. The form then shows WorkingOptions, so edits not
        // gathered by Create or Save are replaced either way.
        UpdateFormFromReportOptions(WorkingOptions);
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information, "Error opening Report Options  windows.\r", this);
    }
}

} // namespace tessaran
