// The main window's PDF commands: the system drawing and the customised
// report with its options dialog.

#include <QLabel>
#include "app/NetworkForm.h"
#include "app/Pdf_Reports.h"
#include "app/Print_Images.h"
#include "app/Report_Options_Form.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "platform/qt/Dialog_Service.h"
#include "pumps/Pump_Data_Form.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

namespace tessaran {

// Hangs the PDF commands on the existing menu object named Reports1 when there is one, otherwise
// on a new Reports menu. The customised-report action and the results PDF button are only retitled
// or connected here, so both must already exist when this runs. Both run the same handler.
void TNetworkForm::createReportCommands()
{
    QMenu *reports = menuBar()->findChild<QMenu *>("Reports1");
    if (!reports)
        reports = menuBar()->addMenu("&Reports");
    CreatePDFSystemDrawing = reports->addAction("Create PDF - System Drawing");
    CreatePDFSystemDrawing->setObjectName("CreatePDFSystemDrawing");
    connect(CreatePDFSystemDrawing, &QAction::triggered, this, &TNetworkForm::CreatePDFSystemDrawingClick);
    CreatePDFCustomizedReport->setText("Create PDF - Customized Report");
    connect(CreatePDFCustomizedReport, &QAction::triggered, this, &TNetworkForm::CreatePDFCustomizedReportClick);
    connect(BitBtnResultsPDF, &QPushButton::clicked, this, &TNetworkForm::CreatePDFCustomizedReportClick);
    // The pump editor's data sheet goes to our folder.
    TPumpDataForm::PumpSheetFolder = [] { return GetTempFolderPath(); };
}

// Creates the report engine on first use, then refreshes its context on every call. Each report
// therefore sees the current network, mode, renderer and results-key text. The callbacks capture
// this form, so when a report calls them they act on the form's state at that moment.
TPdfReports &TNetworkForm::PdfReports()
{
    if (!pdfReports_)
        pdfReports_ = std::make_shared<TPdfReports>();
    TPdfReports::TContext &c = pdfReports_->Context;
    c.Network = CurrentNetwork;
    c.NetworkStates = &NetworkStates;
    c.Renderer = MetaFileDrawing.get();
    c.ResultsMode = ResultsMode;
    // Before the results key label is built, the key text is an empty string.
    c.ResultsKeyText = LabelResultsKey ? LabelResultsKey->text().toStdString() : std::string();
    c.DrawResultsColorKey = [this](TCanvas &canvas, int x1, int y1, int x2, int y2, int textSize, TColor text,
                                   TColor axis, int tickLength) {
        UpdateResultsColorKeyOnCanvas(canvas, x1, y1, x2, y2, textSize, text, axis, tickLength);
    };
    c.SnapToGrid = [this](int &x, int &y) { CalcSnapToGridXY(x, y); };
    c.RedrawScreen = [this] {
        RefreshScreenImageOnly(true);
        repaintNetworkImage();
    };
    c.WorkGrid = &FormPDFConfig().WorkGrid;
    c.Logo = &FormPDFConfig().Logo;
    c.Parent = this;
    // The pump and the engine reach the pump form's call in swapped order.
    c.CreatePDFPumpSheet = [](TNetwork &network, int pipeId, bool resultsMode, TdePDFEngine &engine, TPump &pump) {
        TPumpDataForm::Instance().CreatePDFPumpSheet(network, pipeId, pump, engine, false, resultsMode);
    };
    return *pdfReports_;
}

// Built once, on first use, with the form as its Qt parent, so Qt deletes it with the form.
TFormPDFConfig &TNetworkForm::FormPDFConfig()
{
    if (!formPDFConfig_)
        formPDFConfig_ = new TFormPDFConfig(this);
    return *formPDFConfig_;
}

bool TNetworkForm::PDFCreateFileSystemDrawing(const std::string &PDFfilename)
{
    return PdfReports().PDFCreateFileSystemDrawing(PDFfilename);
}

// The pending-first-report flag is lent to the report object for the call and copied back
// afterwards. The form therefore keeps whatever state the report left it in.
bool TNetworkForm::PDFCreateFileSpreadsheetResults(const std::string &PDFfilename,
                                                   const TReportOptions &TheReportOptions)
{
    TPdfReports &reports = PdfReports();
    reports.PDFFirstReportPending = PDFFirstReportPending;
    const bool made = reports.PDFCreateFileSpreadsheetResults(PDFfilename, TheReportOptions);
    PDFFirstReportPending = reports.PDFFirstReportPending;
    return made;
}

// Without a network nothing happens. A failed temporary-folder lookup is reported and stops the
// command. Otherwise the drawing goes to that folder under a name made from the current file name,
// and the screen image is rebuilt and repainted afterwards.
void TNetworkForm::CreatePDFSystemDrawingClick()
{
    if (!CurrentNetwork)
        return;
    std::string folder;
    try {
        folder = GetTempFolderPath();
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              "Error creating temporary metafile in memory.\r\rPlease check system resources.\r",
                              this);
        return;
    }
    PDFCreateFileSystemDrawing(folder + PDFDrawingFileName(CurrentFilename));
    RefreshScreenImageOnly(true);
    repaintNetworkImage();
}

// The options dialog reports through generate whether to go on; when it is not set, no report is
// made but the network image is still redrawn. An exception from the folder lookup or from making
// the report gives the same message box and is not rethrown.
void TNetworkForm::CreatePDFCustomizedReportClick()
{
    if (!CurrentNetwork)
        return;
    bool generate = false;
    FormPDFConfig().OpenForm(*CurrentNetwork, generate);
    if (generate) {
        std::string folder;
        try {
            folder = GetTempFolderPath();
            PDFCreateFileSpreadsheetResults(folder + PDFReportFileName(CurrentFilename),
                                            CurrentNetwork->ReportOptions);
        } catch (const std::exception &) {
            Dialogs().ShowMessage(TDialogKind::Information,
                                  "Error creating temporary metafile in memory.\r\rPlease check system resources.\r",
                                  this);
        }
    }
    DrawNetworkImageFromMetaFileAutomatic(MetaFileOffsetX, MetaFileOffsetY);
    repaintNetworkImage();
}

} // namespace tessaran
