// The quick print dialog, the printer job over QPrinter, the page progress
// and the JPEG writer of the screen images.
#include "app/Print_Images.h"

#include "app/NetworkForm.h"
#include "platform/Jpeg_Image.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/qt/Qt_Canvas.h"
#include "platform/qt/Qt_Print_Device.h"
#include "printing/Abort_Dialog.h"
#include "units/widgets/Number_Box.h"
#include "units/widgets/RightEdit.h"
#include "platform/qt/Text_Box.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace tessaran {

// --- printer job -----------------------------------------------------------------

TQtPrinterJob::TQtPrinterJob() : ownPrinter_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_ = ownPrinter_.get();
}

TQtPrinterJob::TQtPrinterJob(QPrinter &printer) : printer_(&printer) {}

TQtPrinterJob::~TQtPrinterJob()
{
    if (painter_)
        Abort();
}

bool TQtPrinterJob::Printing() const { return painter_ != nullptr; }

void TQtPrinterJob::BeginDoc()
{
    if (painter_)
        throw std::runtime_error("Printing in progress");
    aborted_ = false;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer_))
        throw std::runtime_error("Printer could not be started");
    painter_ = std::move(painter);
    device_ = std::make_unique<TQtPrintDevice>(*painter_, printer_);
}

TPrintDevice &TQtPrinterJob::Canvas()
{
    if (!device_)
        throw std::runtime_error("Printer is not printing");
    return *device_;
}

void TQtPrinterJob::TextOut(int x, int y, const std::string &text, int pixelsPerInch, int size, bool underline)
{
    if (!painter_ || text.empty())
        return;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, size * pixelsPerInch / 72));
    font.setUnderline(underline);
    painter_->save();
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    const QFontMetrics metrics(font, printer_);
    painter_->drawText(QPoint(x, y + metrics.ascent()), QString::fromStdString(text));
    painter_->restore();
}

void TQtPrinterJob::NewPage()
{
    if (printer_ && painter_)
        printer_->newPage();
}

void TQtPrinterJob::finish()
{
    device_.reset();
    if (painter_)
        painter_->end();
    painter_.reset();
}

void TQtPrinterJob::Abort()
{
    if (!painter_)
        return;
    aborted_ = true;
    const bool printerAborted = printer_->abort();
    finish();
    // A file printer cannot take a job back: the part written goes.
    if (!printerAborted && !printer_->outputFileName().isEmpty())
        QFile::remove(printer_->outputFileName());
}

void TQtPrinterJob::EndDoc() { finish(); }

// --- page progress -----------------------------------------------------------------

TLongBool PrintPageProgressCallback(int TileIndex, int TileCount, void *UserData)
{
    auto *progress = static_cast<TPrintProgress *>(UserData);
    if (!progress)
        return LongTrue;
    // No tiles counted means nothing to show a share of.
    const unsigned percent =
        TileCount > 0 ? static_cast<unsigned>(static_cast<double>(static_cast<unsigned>(TileIndex)) /
                                              static_cast<unsigned>(TileCount) * 100)
                      : 0u;
    const QString caption = QStringLiteral("Printing Page %1:%2 - %3%")
                                .arg(progress->Column)
                                .arg(progress->Row)
                                .arg(percent);
    SetAbortDialogCaption(progress->Dialog, caption.toStdU16String().c_str());
    return AbortDialogCanceled(progress->Dialog) ? LongFalse : LongTrue;
}

// --- JPEG files ----------------------------------------------------------------------

void ReplaceFileFromTemporary(const std::string &FileName, const std::function<void(const std::string &)> &write)
{
    const QString target = QString::fromStdString(FileName);
    const QString temporary = target + QStringLiteral(".tmp~");
    QFile::remove(temporary);
    try {
        write(temporary.toStdString());
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temporary);
        throw std::runtime_error("Could not remove existing file");
    }
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        throw std::runtime_error("Could not write file");
    }
}

void SaveBitmapAsJpegFile(const QImage &Bitmap, const std::string &FileName)
{
    TJPEGImage picture;
    picture.Assign(FromQImage(Bitmap));
    picture.SaveToFile(FileName);
}

// --- the form ----------------------------------------------------------------------

namespace {
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

TPrintingForm::TPrintingForm(TNetworkForm &MainWindow, QWidget *parent) : QDialog(parent), main_(MainWindow)
{
    setObjectName(QStringLiteral("PrintingForm"));
    setWindowTitle(QStringLiteral("Print Drawing"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // Laid out by Qt so the captions keep their room in the desktop's fonts
    // and at any scale; the dialog keeps the size its contents ask for.
    PanelPrintingInfo = named(new QWidget(this), "PanelPrintingInfo");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(PanelPrintingInfo);
    auto *column = new QVBoxLayout(PanelPrintingInfo);
    column->setContentsMargins(12, 8, 12, 12);

    LabelPrintingInfo = named(new QLabel(QStringLiteral("Quick Print"), PanelPrintingInfo), "LabelPrintingInfo");
    QFont bold = LabelPrintingInfo->font();
    bold.setBold(true);
    LabelPrintingInfo->setFont(bold);
    column->addWidget(LabelPrintingInfo);
    Label3 = named(new QLabel(QStringLiteral("Note: For high resolution printing we recommend that you create a "
                                             "PDF of the system drawing. "),
                              PanelPrintingInfo),
                   "Label3");
    Label3->setWordWrap(true);
    column->addWidget(Label3);
    MemoPrintingInfo = named(new TPlainTextBox(PanelPrintingInfo), "MemoPrintingInfo");
    MemoPrintingInfo->setReadOnly(true);
    MemoPrintingInfo->setStyleSheet(QStringLiteral("background-color: #FFFBF0;"));
    const QStringList memoLines{
        QStringLiteral("Quick Print: The visible part of image will be printed. "),
        QStringLiteral("i.e. the part of the image you see on the screen."),
        QStringLiteral("To print the whole of the drawing, zoom out until all of the "),
        QStringLiteral("area you wish to print is visible on the screen."),
        QStringLiteral(" "),
        QStringLiteral("To change the orientation of the print to landscape, "),
        QStringLiteral("select 'Page Setup' and choose the appropriate settings."),
        QStringLiteral("The visible area will be scaled to fit on 1 page unless the "),
        QStringLiteral("scale to fit parameters are changed (printing over multiple"),
        QStringLiteral("pages may not be possible with all computer systems)."),
        QStringLiteral("Note: You can also create a PDF of the drawing for high "),
        QStringLiteral("resolution printing.")};
    MemoPrintingInfo->setPlainText(memoLines.join('\n'));
    // Wide enough that the note's lines do not break a second time.
    int widestLine = 0;
    for (const QString &line : memoLines)
        widestLine = std::max(widestLine, MemoPrintingInfo->fontMetrics().horizontalAdvance(line));
    MemoPrintingInfo->setMinimumWidth(widestLine + 2 * MemoPrintingInfo->frameWidth() +
                                      MemoPrintingInfo->verticalScrollBar()->sizeHint().width() + 12);
    MemoPrintingInfo->setMinimumHeight(MemoPrintingInfo->fontMetrics().lineSpacing() * 10);
    column->addWidget(MemoPrintingInfo, 1);

    // A box for one digit, with room for it in any font.
    const auto digitBox = [this](const char *name) {
        TRightEdit *box = named(new TNumberBox(QStringLiteral("00"), PanelPrintingInfo), name);
        box->setMaxLength(1);
        box->setText(QStringLiteral("1"));
        return box;
    };
    auto *scaleRow = new QHBoxLayout;
    LabelPrintScale = named(new QLabel(QStringLiteral("Scale to fit"), PanelPrintingInfo), "LabelPrintScale");
    RightEditPagesWide = digitBox("RightEditPagesWide");
    RightEditPagesWide->OnKeyPress = [](TRightEdit *sender, char16_t &key) { FilterRealKey(sender, key, false, 1, 0); };
    Label1 = named(new QLabel(QStringLiteral("pages wide by"), PanelPrintingInfo), "Label1");
    RightEditPagesHigh = digitBox("RightEditPagesHigh");
    Label2 = named(new QLabel(QStringLiteral("pages high"), PanelPrintingInfo), "Label2");
    scaleRow->addWidget(LabelPrintScale);
    scaleRow->addWidget(RightEditPagesWide);
    scaleRow->addWidget(Label1);
    scaleRow->addWidget(RightEditPagesHigh);
    scaleRow->addWidget(Label2);
    scaleRow->addStretch(1);
    column->addSpacing(6);
    column->addLayout(scaleRow);

    auto *titleRow = new QHBoxLayout;
    LabelPageHeading = named(new QLabel(QStringLiteral("Page Title"), PanelPrintingInfo), "LabelPageHeading");
    EditPageHeading = named(new QLineEdit(PanelPrintingInfo), "EditPageHeading");
    EditPageHeading->setMaxLength(100);
    LabelPageHeading->setBuddy(EditPageHeading);
    titleRow->addWidget(LabelPageHeading);
    titleRow->addWidget(EditPageHeading, 1);
    column->addLayout(titleRow);

    ButtonPrint = named(new QPushButton(QStringLiteral("Print"), PanelPrintingInfo), "ButtonPrint");
    ButtonPrintCancel = named(new QPushButton(QStringLiteral("Cancel"), PanelPrintingInfo), "ButtonPrintCancel");
    ButtonPageSetup = named(new QPushButton(QStringLiteral("Page Setup"), PanelPrintingInfo), "ButtonPageSetup");
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(ButtonPrint);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonPrintCancel);
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonPageSetup);
    column->addSpacing(16);
    column->addLayout(buttonRow);
    connect(ButtonPrint, &QPushButton::clicked, this, &TPrintingForm::ButtonPrintClick);
    connect(ButtonPrintCancel, &QPushButton::clicked, this, &TPrintingForm::ButtonPrintCancelClick);
    connect(ButtonPageSetup, &QPushButton::clicked, this, &TPrintingForm::ButtonPageSetupClick);
    FormCreate();
}

void TPrintingForm::FormCreate()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xF1, 0xFA, 0xFF)); // $FFFAF1
    setPalette(colours);
}

void TPrintingForm::ButtonPrintClick()
{
    bool wideValid = false, highValid = false;
    // Read as typed: "-5", whose minus the box refuses, is not 5 pages.
    const int pagesWide = ReadIntegerFromEdit(RightEditPagesWide, wideValid, true, true);
    const int pagesHigh = ReadIntegerFromEdit(RightEditPagesHigh, highValid, true, true);
    if (!wideValid || !highValid) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("Page wide and page high values are not valid.\r"),
                              this);
        return;
    }
    if (pagesWide < 1 || pagesWide > 9) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("Page wide value must be between 1 and 9."), this);
        return;
    }
    if (pagesHigh < 1 || pagesHigh > 9) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("Page high value must be between 1 and 9."), this);
        return;
    }
    try {
        main_.PrintImageDisplayedOnScreen(EditPageHeading->text().toStdString(), pagesWide, pagesHigh);
        main_.RefreshScreen(true);
        close();
    } catch (...) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("Printing error: exception occured during print\r\rIf printing over "
                                             "multiple pages, check your computer and printer \rhave enough memory "
                                             "to support this operation.\r\r"),
                              this);
    }
}

void TPrintingForm::ButtonPageSetupClick() { main_.PrintSetup2Click(); }

void TPrintingForm::ButtonPrintCancelClick() { close(); }

} // namespace tessaran
