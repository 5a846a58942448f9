// The main window's printing, screen image, example system, e-mail,
// document, help and web commands.
#include "app/NetworkForm.h"

#include "app/Email_Links.h"
#include "app/Examples_Form.h"
#include "app/Print_Images.h"
#include "app/Program_Folder.h"
#include "app/Status_Bar.h"
#include "drawing/Canvas_Drawings.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "platform/Stream.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "printing/Abort_Dialog.h"
#include "printing/PrnUtils.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <memory>
#include <utility>

namespace tessaran {

namespace {

// Sets the object name so that later findChild lookups by that name reach this object, and hands
// back the same pointer so construction and naming fit in one expression.
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Every plain notice in this file goes through the dialog service as an information message owned
// by the given parent.
void plainMessage(QWidget *parent, const QString &text)
{
    Dialogs().ShowMessage(TDialogKind::Information, text, parent);
}

// Searches all descendants of the window for a QLabel with that object name; when no such label
// exists, the caption is an empty string and the drawn text is blank.
QString labelCaption(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Keeps the folder and everything before the last suffix, e.g. "/data/pump.v1.trz" with ".pdf"
// gives "/data/pump.v1.pdf". An empty name yields an empty proposal, so the dialog starts without
// a file name.
QString withExtension(const std::string &fileName, const QString &extension)
{
    if (fileName.empty())
        return {};
    const QFileInfo info(QString::fromStdString(fileName));
    return info.dir().filePath(info.completeBaseName() + extension);
}

} // namespace

// Needs File1, ToolBar2's owner, the Help menu lookup and the three BitBtn buttons in place
// beforehand, since File1 and the buttons are used without checks. It creates the printer job and
// the printing, examples and help forms that the handlers below rely on.
void TNetworkForm::createPrintingCommands()
{
    Printer = std::make_unique<TQtPrinterJob>();
    PrintingForm = new TPrintingForm(*this, this);
    ExamplesForm = new TExamplesForm(*this, this);
    HelpForm = new THelpForm(this);

    auto *print = named(new QAction(QStringLiteral("Print..."), this), "Print1");
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    auto *pageSetup = named(new QAction(QStringLiteral("Page Setup..."), this), "PrintSetup2");
    auto *saveImage = named(new QAction(QStringLiteral("Save Screen Image..."), this), "SaveScreenImage1");
    auto *saveEmf = named(new QAction(QStringLiteral("Save Screen as EMF MetaFile"), this), "SaveScree1");
    auto *openExamples = named(new QAction(QStringLiteral("Open Examples..."), this), "OpenExamples1");
    openExamples->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    auto *emailSystem = named(new QAction(QStringLiteral("Email System..."), this), "Emai1");
    auto *emailScreen = named(new QAction(QStringLiteral("Email Screen Image..."), this), "EmailScreenImage1");
    // A null entry stands for a separator in the loop below.
    QList<QAction *> fileCommands{openExamples, nullptr, print, pageSetup, saveImage, saveEmf, nullptr,
                                  emailSystem, emailScreen, nullptr};
    // Each item is inserted ahead of the menu's current last action, so the whole block keeps this
    // list's order and sits just above that last item. In an empty menu the items are appended.
    QAction *before = File1->actions().isEmpty() ? nullptr : File1->actions().constLast();
    for (QAction *action : fileCommands) {
        if (action)
            File1->insertAction(before, action);
        else
            File1->insertSeparator(before);
    }
    connect(print, &QAction::triggered, this, &TNetworkForm::Print1Click);
    connect(pageSetup, &QAction::triggered, this, &TNetworkForm::PrintSetup2Click);
    connect(saveImage, &QAction::triggered, this, &TNetworkForm::SaveScreenImage1Click);
    connect(saveEmf, &QAction::triggered, this, &TNetworkForm::SaveScree1Click);
    connect(openExamples, &QAction::triggered, this, &TNetworkForm::OpenExamples1Click);
    connect(emailSystem, &QAction::triggered, this, &TNetworkForm::Emai1Click);
    connect(emailScreen, &QAction::triggered, this, &TNetworkForm::EmailScreenImage1Click);

    // The Documentation menu goes just before the Help menu, or at the end of the menu bar when no
    // menu named Help1 exists.
    QMenu *documentation = named(new QMenu(QStringLiteral("&Documentation"), this), "Documentation1");
    QMenu *help = menuBar()->findChild<QMenu *>(QStringLiteral("Help1"));
    menuBar()->insertMenu(help ? help->menuAction() : nullptr, documentation);
    const auto &documents = DocumentCommands();
    for (int i = 0; i < static_cast<int>(documents.size()); ++i) {
        const TDocumentCommand &document = documents[i];
        std::string name = document.Handler;
        // Each handler name is taken to end in "Click", so "WalkThroughExample1Click" becomes the
        // object name "WalkThroughExample1".
        name.resize(name.size() - 5); // without "Click"
        auto *action = new QAction(QString::fromLatin1(document.Caption), this);
        action->setObjectName(QString::fromStdString(name));
        // Only the index is captured; OpenDocumentCommand looks the entry up again and ignores an
        // index out of range.
        connect(action, &QAction::triggered, this, [this, i] { OpenDocumentCommand(i); });
        // The walk-through goes to the top of the Help menu. Without a Help menu it lands in
        // Documentation like the rest.
        if (name == "WalkThroughExample1" && help)
            help->insertAction(help->actions().value(0), action);
        else
            documentation->addAction(action);
    }
    if (help) {
        // The anchor is read after the walk-through was placed, so the menu reads Contents, Index,
        // Load Example Systems, a separator, then the walk-through and the Help menu's earlier
        // items.
        QAction *first = help->actions().value(0);
        auto *contents = named(new QAction(QStringLiteral("Contents..."), this), "Contents1");
        contents->setShortcut(QKeySequence(Qt::Key_F1));
        auto *index = named(new QAction(QStringLiteral("Index..."), this), "Index1");
        auto *review = named(new QAction(QStringLiteral("Load Example Systems"), this), "ReviewExampleSystems1");
        auto *web = named(new QAction(QStringLiteral("Go to the web site"), this), "GoToWebSite1");
        web->setVisible(false); // no web site of its own
        for (QAction *action : {contents, index, review})
            help->insertAction(first, action);
        help->insertSeparator(first);
        help->addAction(web);
        connect(contents, &QAction::triggered, this, &TNetworkForm::Contents1Click);
        connect(index, &QAction::triggered, this, &TNetworkForm::Index1Click);
        connect(review, &QAction::triggered, this, &TNetworkForm::ReviewExampleSystems1Click);
        connect(web, &QAction::triggered, this, &TNetworkForm::GoToWebSite1Click);
    }

    connect(BitBtnLoadExamples, &QPushButton::clicked, this, &TNetworkForm::BitBtnLoadExamplesClick);
    connect(BitBtnNextExample, &QPushButton::clicked, this, &TNetworkForm::BitBtnNextExampleClick);
    // The quick start guide is document entry 0 of DocumentCommands.
    connect(BitBtnQuickStartGuide, &QPushButton::clicked, this, [this] { OpenDocumentCommand(0); });

    // The toolbar buttons are added only when the toolbar exists and has a layout to hold them.
    if (ToolBar2 && ToolBar2->layout()) {
        const std::tuple<const char *, const char *, void (TNetworkForm::*)()> buttons[] = {
            {"ToolButtonPrint", "Print", &TNetworkForm::ToolButtonPrintClick},
            {"ToolButtonEmail", "Email System (.trz file)", &TNetworkForm::ToolButtonEmailClick},
            {"ToolButtonEmailScreen", "Email Screen Image", &TNetworkForm::ToolButtonEmailScreenClick},
        };
        for (const auto &[name, hint, handler] : buttons) {
            auto *button = named(new QToolButton(ToolBar2), name);
            // The button text is the hint's first five characters, e.g. "Email System (.trz file)"
            // shows "Email" and "Print" shows whole. The tooltip keeps the full hint.
            button->setText(QString::fromLatin1(hint).left(5));
            button->setToolTip(QString::fromLatin1(hint));
            ToolBar2->layout()->addWidget(button);
            connect(button, &QToolButton::clicked, this, handler);
        }
    }
}

// --- printing ------------------------------------------------------------------------

void TNetworkForm::Print1Click() { PrintingForm->exec(); }

void TNetworkForm::PrintSetup2Click()
{
    // The dialog edits the job's own page printer, so its settings carry over to the next print.
    // Without a job or page printer nothing opens.
    if (QPrinter *printer = Printer ? Printer->PagePrinter() : nullptr) {
        QPageSetupDialog dialog(printer, this);
        dialog.exec();
    }
}

// Clears the image first, then draws the part of the metafile drawing that starts at the current
// offsets and spans the view measured in metafile units. With a view 800 wide and a scale of 2,
// that span is 400 units wide.
QImage TNetworkForm::VisibleDrawingImage(int ImageWidth, int ImageHeight)
{
    QImage image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    ImageClear(image);
    const int captureWidth = static_cast<int>(ViewWidth() / MetaFileScale);
    const int captureHeight = static_cast<int>(ViewHeight() / MetaFileScale);
    DrawImageFromMetaFile(image, MetaFileOffsetX, MetaFileOffsetY, captureWidth, captureHeight);
    return image;
}

// Returns false only when the user cancels the PDF dialog. With no page printer, or any installed
// printer, it returns true and leaves the output alone.
bool TNetworkForm::chooseOutputWhenNoPrinter()
{
    QPrinter *printer = Printer ? Printer->PagePrinter() : nullptr;
    if (!printer || !QPrinterInfo::availablePrinters().isEmpty())
        return true;
    // printingToPdfFile_ marks a file this method chose earlier. In that case the user is asked
    // again rather than having the earlier PDF written over without asking.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() &&
        !printingToPdfFile_)
        return true; // a caller chose the file itself
    // No printer is installed: the page goes to a PDF file instead, as the
    // desktop's print dialogs offer.
    TFileDialogRequest request;
    request.Caption = QStringLiteral("Print to File (PDF)");
    // The proposal follows the open system's name with a .pdf suffix, or "No Name" when the system
    // has none.
    request.FileName = withExtension(CurrentFilename.empty() ? std::string("No Name") : CurrentFilename, ".pdf");
    request.DefaultSuffix = QStringLiteral("pdf");
    request.Filter = QStringLiteral("PDF File (*.pdf)");
    request.Parent = this;
    // Repeats until a writable file is chosen or the user cancels.
    for (;;) {
        const std::optional<QString> fileName = Dialogs().SaveFileName(request);
        if (!fileName)
            return false;
        if (CanWriteFile(*fileName)) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(*fileName);
            printingToPdfFile_ = true;
            return true;
        }
        // The examples' folder of an installation is read-only: the user
        // learns why and chooses again, from a folder of their own.
        const QString folder = QFileInfo(*fileName).absolutePath();
        Dialogs().ShowMessage(TDialogKind::Warning,
                              QStringLiteral("The PDF file cannot be written in the folder:\r\r") + folder +
                                  QStringLiteral("\r\rPlease choose a folder you can write to."),
                              this);
        // The next round opens in the program's writable data folder and keeps the file name the
        // user typed.
        request.Folder = QString::fromStdString(WritableProgramDataFolder(""));
        request.FileName = QFileInfo(*fileName).fileName();
    }
}

// Renders the visible drawing into a bitmap 4096 pixels wide, adds the results keys in results
// mode, converts it to a device-independent bitmap and tiles it across PagesWide by PagesHigh
// pages.
void TNetworkForm::PrintImageDisplayedOnScreen(const std::string &PageHeading, int PagesWide, int PagesHigh)
{
    // A job still running refuses a second one instead of interleaving pages.
    if (Printer->Printing()) {
        plainMessage(this, QStringLiteral("Already printing... Please try again later!"));
        return;
    }
    RefreshScreen(false);
    THeapBlock header, bits;
    int bitmapWidth = 0, bitmapHeight = 0;
    {
        // A view without width or height (a collapsed window) has nothing to print.
        const int viewWidth = ViewWidth(), viewHeight = ViewHeight();
        const bool visible = viewWidth > 0 && viewHeight > 0 && static_cast<int>(viewWidth / MetaFileScale) > 0 &&
                             static_cast<int>(viewHeight / MetaFileScale) > 0;
        // The height keeps the view's proportions, e.g. a 1000 by 600 view gives 4096 * 600 / 1000
        // = 2457 rows.
        const int imageHeight = visible ? static_cast<int>(4096.0 * viewHeight / viewWidth) : 0;
        if (!visible || imageHeight <= 0) {
            plainMessage(this, QStringLiteral("Bitmap load error"));
            return;
        }
        QImage image = VisibleDrawingImage(4096, imageHeight);
        // The results key box sits in the top right corner, 350 wide and 80 high from W - 360.
        // With W = 4096 it spans x 3736 to 4086.
        if (ResultsMode) {
            const int W = image.width();
            TQtCanvas canvas(&image);
            DrawFilledRectangle(canvas, W - 360, 2, W - 10, 82, 0xFFFFFF);
            DrawStyledRectangle(canvas, W - 360, 2, W - 20, 72, 0x000000, TPenStyle::psSolid, TBrushStyle::bsClear);
            DrawCanvasText(canvas, W - 350, 7, "Tessaran Results Key", 0x000000, 18);
            DrawCanvasText(canvas, W - 340, 40, labelCaption(*this, "LabelResultsKey").toStdString(), 0x000000, 18);
            if (CurrentNetwork->ConfigOptions.UseResultsColors) {
                // The colour key box lies 650 wide to the left, from 3076 to 3726 when W is 4096,
                // leaving a 10 pixel gap before the results key.
                const int x = W - 1020;
                DrawFilledRectangle(canvas, x, 2, x + 650, 82, 0xFFFFFF);
                DrawStyledRectangle(canvas, x, 2, x + 640, 72, 0x000000, TPenStyle::psSolid, TBrushStyle::bsClear);
                // The 600 by 60 key is drawn into a rectangle from x + 21 to x + 618 and from 7 to
                // 67, slightly squeezed in width.
                QImage key(600, 60, QImage::Format_RGB32);
                key.fill(Qt::white);
                if (UpdateResultsColorKey)
                    UpdateResultsColorKey(key, 12, 0x000000, 0x000000, 8);
                // Through the canvas's own painter: a second one on the
                // picture would paint nothing.
                canvas.Painter().drawImage(QRect(QPoint(x + 21, 7), QPoint(x + 619 - 1, 68 - 1)), key,
                                           QRect(0, 0, 600, 60));
                // 650 / 9 is integer division, so the title starts at x + 72.
                DrawCanvasText(canvas, x + 650 / 9, 8, labelCaption(*this, "LabelColorKeyTitle").toStdString(),
                               0x000000, 18);
            }
        }
        // From here on, header and bits hold memory blocks that every exit path must release
        // through freeBlocks.
        if (BitmapToDIB(FromQImage(image), header, bits, bitmapWidth, bitmapHeight) != LongTrue) {
            plainMessage(this, QStringLiteral("Bitmap load error"));
            return;
        }
    }

    auto freeBlocks = [&] {
        GlobalFreeSafe(header);
        GlobalFreeSafe(bits);
    };
    if (!chooseOutputWhenNoPrinter()) {
        freeBlocks();
        return;
    }
    // The window stays disabled while pages are produced, and every return below re-enables it.
    setEnabled(false);
    try {
        // Any exception from starting the document is reported as a missing printer, and the
        // blocks are released.
        Printer->BeginDoc();
        SetShowPrintErrors(LongTrue);
        SetPrintErrorOwner(this);
    } catch (...) {
        setEnabled(true);
        plainMessage(this, QStringLiteral("Printer corrupt or not installed!"));
        freeBlocks();
        return;
    }
    // Without the abort dialog the started job is aborted, since the user would have no way to
    // cancel.
    TAbortDialog *dialog = CreateAbortDialog(window(), this);
    if (!dialog) {
        Printer->Abort();
        setEnabled(true);
        plainMessage(this, QStringLiteral("Abort dialog could not be created!"));
        freeBlocks();
        return;
    }

    // The bitmap is scaled by the smaller of the two ratios so it fits the page grid without
    // distortion. Take 2 by 1 pages of 4800 by 6600 and a 4096 by 2457 bitmap: TW = 9600, sx =
    // 2.34375 and sy = 2.686. Then DW = 9600 and DH = 5758.
    TPrintDevice &canvas = Printer->Canvas();
    PageMetrics metrics;
    GetPrinterPageMetrics(&canvas, &metrics);
    const int UW = metrics.UsableWidth, UH = metrics.UsableHeight;
    const double TW = static_cast<double>(PagesWide) * UW, TH = static_cast<double>(PagesHigh) * UH;
    const double sx = TW / bitmapWidth, sy = TH / bitmapHeight;
    int DW = 0, DH = 0;
    if (sx < sy) {
        DW = static_cast<int>(TW);
        DH = static_cast<int>(bitmapHeight * sx);
    } else {
        DH = static_cast<int>(TH);
        DW = static_cast<int>(bitmapWidth * sy);
    }

    TPrintProgress progress;
    progress.Dialog = dialog;
    // Pages run row by row, and the caption shows column:row.
    for (int i = 1; i <= PagesHigh; ++i) {
        for (int j = 1; j <= PagesWide; ++j) {
            SetAbortDialogCaption(dialog,
                                  QStringLiteral("Printing Page %1:%2 - 0%").arg(j).arg(i).toStdU16String().c_str());
            // Cancelling is checked before each page, so the page already sent is finished first.
            if (AbortDialogCanceled(dialog)) {
                Printer->Abort();
                FreeAbortDialog(dialog);
                setEnabled(true);
                freeBlocks();
                plainMessage(this, QStringLiteral("Printing Aborted!"));
                return;
            }
            // Each page moves the origin to the usable area, clips to one page and draws the whole
            // bitmap shifted by (j - 1) * UW and (i - 1) * UH. Only this page's tile falls inside
            // the clip; the second column draws at x = -UW.
            const int saved = canvas.SaveDC();
            canvas.OffsetWindowOrg(-metrics.UsableOffsetX, -metrics.UsableOffsetY);
            canvas.IntersectClipRect(TRect{0, 0, UW, UH});
            progress.Column = j;
            progress.Row = i;
            const int result = StretchDIBToDevice(&canvas, -(j - 1) * UW, -(i - 1) * UH, DW, DH, 0, 0, bitmapWidth,
                                                  bitmapHeight, header.Bytes(), bits.Bytes(), nullptr, LongTrue,
                                                  LongFalse, TRect{0, 0, UW, UH}, PrintPageProgressCallback,
                                                  &progress);
            if (result < 0) {
                canvas.RestoreDC(saved);
                FreeAbortDialog(dialog);
                Printer->Abort();
                freeBlocks();
                setEnabled(true);
                static const char *const texts[] = {"BAD_PARAMETER", "MEMORY_ALLOC_FAILED", "MEMORY_READ_FAILED",
                                                    "MEMORY_WRITE_FAILED", "USER_ABORT_OR_OTHER_ERROR!"};
                // Error codes -1 to -4 pick their own text, and -5 or any lower code falls to the
                // last entry through min(-result, 5) - 1.
                plainMessage(this, QString::fromLatin1(texts[std::min(-result, 5) - 1]));
                return;
            }
            // The page heading is printed only on the first page.
            Printer->TextOut(0, 0, i == 1 && j == 1 ? PageHeading : std::string(), metrics.PixelsPerInchY, 10,
                             true);
            canvas.RestoreDC(saved);
            // A new page is started between pages but not after the last one, so no blank sheet
            // follows.
            if (!(j == PagesWide && i == PagesHigh))
                Printer->NewPage();
        }
    }
    freeBlocks();
    FreeAbortDialog(dialog);
    Printer->EndDoc();
    setEnabled(true);
}

// --- screen images ------------------------------------------------------------------

namespace {

// The save dialog of the screen images; the chosen path, or none when the
// user cancels or declines to overwrite or the old file cannot go.
std::optional<QString> chooseScreenImageFile(QWidget *parent, const std::string &currentFile,
                                             const QString &extension)
{
    TFileDialogRequest request;
    request.Caption = QStringLiteral("Save As");
    request.FileName = withExtension(currentFile, extension);
    request.DefaultSuffix = extension.mid(1);
    request.Filter = QStringLiteral("Tessaran Screen Image (*%1)").arg(extension);
    request.Parent = parent;
    std::optional<QString> fileName = Dialogs().SaveFileName(request);
    if (!fileName)
        return std::nullopt;
    const QFileInfo existing(*fileName);
    if (existing.exists()) {
        if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                                QStringLiteral("File already exists. Do wish to overwrite? \r"), parent))
            return std::nullopt;
        // The old file goes only once the new one is complete; one the user
        // may not change is left alone.
        const bool readOnly = !existing.isWritable() ||
                              !(existing.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        // Only a writable old file passes on to be replaced, which is left to saveOrReport.
        if (readOnly) {
            plainMessage(parent, QStringLiteral("Current file not saved.\r\rCould not remove existing file.\r\r"
                                                "Please check the file permissions of the existing file."));
            return std::nullopt;
        }
    }
    return fileName;
}

// Hands the target path and the writer to ReplaceFileFromTemporary. Any exception from either
// becomes a message naming the file and is not passed to the caller.
void saveOrReport(QWidget *parent, const QString &fileName, const std::function<void(const std::string &)> &write)
{
    try {
        ReplaceFileFromTemporary(fileName.toStdString(), write);
    } catch (...) {
        plainMessage(parent, QStringLiteral("Current file not saved.\r\rCould not write ") + fileName);
    }
}

} // namespace

// Saves a JPEG the size of the view. The screen is redrawn afterwards even when the dialog was
// cancelled or the view had no size.
void TNetworkForm::SaveScreenImage1Click()
{
    if (const std::optional<QString> fileName = chooseScreenImageFile(this, CurrentFilename, QStringLiteral(".jpg"))) {
        ImageClear(NetworkImage->Picture);
        if (ViewWidth() > 0 && ViewHeight() > 0) {
            const QImage image = VisibleDrawingImage(ViewWidth(), ViewHeight());
            saveOrReport(this, *fileName, [&](const std::string &path) { SaveBitmapAsJpegFile(image, path); });
        }
    }
    RefreshScreen(true);
}

// Saves the network as an EMF file by rendering it again into the metafile drawing.
void TNetworkForm::SaveScree1Click()
{
    if (const std::optional<QString> fileName = chooseScreenImageFile(this, CurrentFilename, QStringLiteral(".emf"))) {
        // The file holds the pictures themselves, not the screen's references to them.
        const std::shared_ptr<TPictureShelf> pictures = std::exchange(MetaFileDrawing->Pictures, nullptr);
        try {
            renderNetwork(true);
        } catch (...) {
            MetaFileDrawing->Pictures = pictures;
            throw;
        }
        MetaFileDrawing->Pictures = pictures;
        saveOrReport(this, *fileName, [&](const std::string &path) { MetaFileDrawing->SaveToFile(path); });
    }
    RefreshScreen(true);
}

// --- example systems ------------------------------------------------------------------

namespace {
// The units commands act again: they were held while an example was chosen.
void armUnitsCommandsAfterExample(TNetworkForm &form)
{
    form.AskBeforeUnitsChange = true;
    form.UnitsRadioSilent = false;
}

// Resets the loaded tab's change state, releases its backups and clears the page heading. It then
// sets the units radio from the example's unit of length.
void afterExampleLoaded(TNetworkForm &form)
{
    form.StatusBar1->SetPanelText(2, QStringLiteral(" "));
    form.ToolButtonZoomCentreClick();
    form.ClearNetworkStates(form.NetworkStates);
    form.NetworkStates.SystemUpdatedSinceLoad = false;
    // The tab's work was given up for the example: its backups no longer wait.
    form.ReleaseBackupsOf(form.CurrentNetwork);
    form.PrintingForm->EditPageHeading->clear();
    const TUnit length = form.CurrentNetwork->ConfigOptions.UnitOfLength;
    // Metres, millimetres and kilometres count as metric; any other length unit selects imperial.
    const bool metric = length == unt_m || length == unt_mm || length == unt_km;
    // UnitsRadioSilent is raised before the radio is checked and lowered only after SetDesignMode,
    // with AskBeforeUnitsChange restored alongside it.
    form.UnitsRadioSilent = true;
    (metric ? form.RadioButtonMetricUnits : form.RadioButtonImperialUnits)->setChecked(true);
    // Nominal pipe sizes are refreshed only when a size set is present.
    if (form.PipeNominalSizeSet)
        form.CurrentNetwork->UpdateNominalPipeSizes(*form.PipeNominalSizeSet);
    form.SetDesignMode();
    form.AskBeforeUnitsChange = true;
    form.UnitsRadioSilent = false;
}
} // namespace

// A held tab of 0 means the example stays on this tab. Otherwise the file is already open on
// another tab: the user is told and moved there, and the caller stops before redrawing this tab.
bool TNetworkForm::goToTabHoldingExample()
{
    const int tab = ExamplesForm->HeldOnTab();
    if (tab == 0)
        return false;
    armUnitsCommandsAfterExample(*this);
    SayFileIsOnAnotherTab(tab, ExamplesForm->HeldFile());
    SwitchToTab(tab);
    return true;
}

void TNetworkForm::OpenExamples1Click()
{
    // No example replaces the network while a calculation runs.
    if (CalculationRunning)
        return;
    bool goOn = true;
    if (TabHasUnsavedChanges(CurrentTabIndex))
        goOn = Dialogs().AskYesNo(TDialogKind::Confirmation,
                                  QStringLiteral("Any changes to the existing system that have not been saved will "
                                                 "be lost.\r\rDo you wish to continue to load an example system?"),
                                  this);
    bool loaded = false;
    if (goOn) {
        // The units question stays off while the example form loads; afterExampleLoaded or
        // goToTabHoldingExample turns it back on.
        AskBeforeUnitsChange = false;
        ClearActionLog();
        ExamplesForm->OpenForm(*CurrentNetwork, loaded, true);
        if (loaded)
            afterExampleLoaded(*this);
        if (goToTabHoldingExample())
            return;
    }
    // Reached also when the user declined, so the current system is only refitted and redrawn.
    ZoomtoFitonScreen1Click();
    UpdateDrawingMenuFromNetwork();
    RefreshScreen(true);
    // The example as the program takes it (sizes brought up to date, drawn).
    if (loaded)
        RememberSavedImage(CurrentNetwork);
}

void TNetworkForm::BitBtnNextExampleClick()
{
    if (CalculationRunning)
        return;
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation,
                            QStringLiteral("Note: Existing data on current tab will not be saved.\r\rLoad Next "
                                           "Example System on current tab?\r"),
                            this))
        return;
    // The position lives in the examples form, so the advance carries over to the next press. A
    // start of -1 becomes 0, and 0 stays 0 after this guard.
    int &position = ExamplesForm->CurrentExampleIndex();
    ++position;
    if (position < 0)
        position = 0;
    AskBeforeUnitsChange = false;
    ClearActionLog();
    bool loaded = false;
    ExamplesForm->OpenForm(*CurrentNetwork, loaded, false);
    // The list, rebuilt with this tab's examples, starts again from the first after the last.
    if (position >= ExamplesForm->ListBoxFilenames->count())
        position = 0;
    ExamplesForm->ListBoxFilenames->setCurrentRow(position);
    ExamplesForm->BitBtnLoadClick();
    // Loaded() reports whether BitBtnLoadClick actually replaced the network; only then is the tab
    // reset and its saved image remembered.
    if (ExamplesForm->Loaded())
        afterExampleLoaded(*this);
    if (goToTabHoldingExample())
        return;
    ZoomtoFitonScreen1Click();
    UpdateDrawingMenuFromNetwork();
    RefreshScreen(true);
    ZoomtoFitonScreen1Click();
    if (ExamplesForm->Loaded())
        RememberSavedImage(CurrentNetwork);
}

// --- e-mail ---------------------------------------------------------------------------

namespace {
// Creates the writable data folder when missing. The file names are joined to it without adding a
// separator.
QString emailFolder()
{
    const QString folder = QString::fromStdString(WritableProgramDataFolder(""));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

void TNetworkForm::Emai1Click()
{
    // The system is written under a fixed name in that folder, replacing any earlier copy.
    const QString path = emailFolder() + QStringLiteral("TessaranSystem.trz");
    try {
        CurrentNetwork->SaveToFile(path.toStdString());
    } catch (const std::exception &) {
        // A folder that cannot be written ends the command, not the program.
        plainMessage(this, QStringLiteral("Could not write the system file for e-mailing:\r\r") + path);
        return;
    }
    EmailWait(2000);
    // The mail is described as key=value strings, with the saved file as the first attachment.
    SendEmailViaMapi(window(), {QStringLiteral("to=EmailAddress"),
                                QStringLiteral("subject=Tessaran - System Attached"),
                                QStringLiteral("body=\rA Tessaran system is attached to this email.\r\rIt can be "
                                               "viewed by running Tessaran and then opening the file.\r\r"),
                                QStringLiteral("attachment0=") + path});
}

void TNetworkForm::EmailScreenImage1Click()
{
    // The screenshot also uses a fixed name, replaced through a temporary file like the saved
    // images.
    const QString path = emailFolder() + QStringLiteral("TRZImg.jpg");
    ImageClear(NetworkImage->Picture);
    bool written = false;
    if (ViewWidth() > 0 && ViewHeight() > 0) {
        const QImage image = VisibleDrawingImage(ViewWidth(), ViewHeight());
        try {
            ReplaceFileFromTemporary(path.toStdString(),
                                     [&](const std::string &file) { SaveBitmapAsJpegFile(image, file); });
            written = true;
        } catch (...) {
            plainMessage(this, QStringLiteral("Could not write the screen image for e-mailing:\r\r") + path);
        }
    }
    RefreshScreen(true);
    // No mail is started when the view had no size or the file could not be written.
    if (!written)
        return;
    EmailWait(500);
    SendEmailViaMapi(window(), {QStringLiteral("to=EmailAddress"),
                                QStringLiteral("subject=Tessaran - ScreenShot Attached"),
                                QStringLiteral("body=\rA Tessaran system screenshot is attached to this email.\r\r"),
                                QStringLiteral("attachment0=") + path});
}

// --- documents, help and web -----------------------------------------------------------

void TNetworkForm::OpenDocumentCommand(int DocumentIndex)
{
    // An index out of range does nothing; index 0 is the quick start guide.
    const auto &documents = DocumentCommands();
    if (DocumentIndex >= 0 && DocumentIndex < static_cast<int>(documents.size()))
        OpenDocument(documents[DocumentIndex], this);
}

// Both help commands open a page of the help form by file name.
void TNetworkForm::Contents1Click() { HelpForm->ShowPage(QStringLiteral("contents.html")); }

void TNetworkForm::Index1Click() { HelpForm->ShowPage(QStringLiteral("index.html")); }

// The program has no web site to go to: the logo and the menu item that
// would open one stay quiet.
void TNetworkForm::ImageTessaranLogoClick() {}

void TNetworkForm::GoToWebSite1Click() {}

} // namespace tessaran
