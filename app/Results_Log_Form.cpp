/*
 * Builds the modal results log dialog shown after a solve attempt: a banner, the log text, a
 * two-line summary and buttons that close it and report which next view was picked.
 * ResultsSummaryFor turns the solve outcome and the warning and comment counts into the summary
 * texts and colour flags. showSummary applies them and shows either the three solved-case buttons
 * or Ok alone. OpenForm sets the summary and runs the dialog, while ShowAgain reruns it with
 * whatever summary was last set. runModal resets both choice flags, runs the dialog, then copies
 * the flags set by the clicked button out to the caller.
 */
#include "app/Results_Log_Form.h"

#include "platform/qt/Qt_Canvas.h"
#include "platform/qt/Text_Box.h"
#include "platform/qt/Window_Fit.h"

#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tessaran {

namespace {

constexpr TColor Yellow = 0x00FFFF;
constexpr TColor LightBlue = 0xFFFAF1;

void fillBackground(QWidget *widget, const QColor &colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

template <typename Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

// Picks the singular text only for a count of exactly 1, so 0 and 2 both get the plural form.
std::string plural(int count, const char *one, const char *more) { return count == 1 ? one : more; }

} // namespace

// An unsolved network returns early with Yellow and Bold but not Red, and the hint about tolerance
// picks Text2; SolutionOk and the counts are ignored in that case.
TResultsSummary ResultsSummaryFor(bool Solved, bool SolutionOk, int WarningsCount, int CommentsCount,
                                  bool ToleranceMaybeTooSmall)
{
    TResultsSummary s;
    if (!Solved) {
        s.Text = "The network was not solved.";
        s.Text2 = ToleranceMaybeTooSmall
                      ? "The Final Pressure balance tolerance may be set too low.\r\rPlease review the details above "
                        "and scroll to the end of the log."
                      : "Please review the log details above (scroll through for details).\r\rAnd then review the "
                        "design of your system.";
        s.Yellow = true;
        s.Bold = true;
        return s;
    }
    const std::string warnings = std::to_string(WarningsCount);
    const std::string comments = std::to_string(CommentsCount);
    // For example, 1 warning and 3 comments give "Solved with 1 WARNING *** plus 3 comments.", and
    // 2 warnings with no comments give "Solved with 2 WARNINGS ***.".
    if (WarningsCount < 1 && CommentsCount < 1)
        s.Text = "The network was solved successfully.";
    else if (CommentsCount < 1)
        s.Text = "Solved with " + warnings + plural(WarningsCount, " WARNING ***.", " WARNINGS ***.");
    else if (WarningsCount > 0)
        s.Text = "Solved with " + warnings + plural(WarningsCount, " WARNING *** plus ", " WARNINGS *** plus ") +
                 comments + plural(CommentsCount, " comments", " comments.");
    else
        s.Text = "The network was solved successfully. The log contains " + comments + " comments for review.";
    // The colour and weight flags follow warnings only, so a log with comments alone keeps a plain
    // summary.
    s.Yellow = WarningsCount > 0;
    s.Red = WarningsCount > 0;
    s.Bold = WarningsCount > 0;
    // The prefix is added after the count text, so it covers every solved case and leaves the
    // colour flags as they are.
    if (!SolutionOk)
        s.Text = "INVALID SOLUTION: " + s.Text;
    s.Text2 = "The solution values are displayed on the drawing.";
    return s;
}

TResultsLogForm::TResultsLogForm(QWidget *parent) : QDialog(parent)
{
    setObjectName("ResultsLogForm");
    setWindowTitle("Results Log");
    setModal(true);

    Image1 = named(new QLabel(this), "Image1");
    // A coloured strip at least 40 high, as wide as the window.
    Image1->setMinimumHeight(40);
    Image1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The gradient runs over the first 600 pixels, the width asked of FitWindowToScreen below; a
    // wider window pads the rest with the end colour.
    QLinearGradient banner(0, 0, 600, 0);
    banner.setColorAt(0, QColor(0, 70, 140));
    banner.setColorAt(1, QColor(120, 180, 230));
    QPalette bannerColours = Image1->palette();
    bannerColours.setBrush(QPalette::Window, banner);
    Image1->setPalette(bannerColours);
    Image1->setAutoFillBackground(true);

    Label1 = named(new QLabel("Tessaran - Results Log", this), "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    MemoLog = named(new TPlainTextBox(this), "MemoLog");
    MemoLog->setReadOnly(true);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    PrivateLog = named(new TPlainTextBox(this), "PrivateLog");
    PrivateLog->hide();

    GroupBox1 = named(new QGroupBox(this), "GroupBox1");
    LabelResultsMessage = named(new QLabel(GroupBox1), "LabelResultsMessage");
    LabelResultsMessage2 = named(new QLabel(GroupBox1), "LabelResultsMessage2");
    for (QLabel *label : {LabelResultsMessage, LabelResultsMessage2}) {
        QFont font("Arial");
        font.setPixelSize(13);
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    // Only the first label fills its background, so the Window colour set in showSummary shows
    // behind it alone.
    LabelResultsMessage->setAutoFillBackground(true);

    BitBtnViewDrawing = named(new QPushButton("View Results Drawing", this), "BitBtnViewDrawing");
    BitBtnViewResults = named(new QPushButton("View Results Sheet", this), "BitBtnViewResults");
    BitBtnCreatePDF = named(new QPushButton("Create PDF Report", this), "BitBtnCreatePDF");
    ButtonOk = named(new QPushButton("Ok", this), "ButtonOk");
    connect(ButtonOk, &QPushButton::clicked, this, &TResultsLogForm::ButtonOkClick);
    connect(BitBtnViewDrawing, &QPushButton::clicked, this, &TResultsLogForm::BitBtnViewDrawingClick);
    connect(BitBtnViewResults, &QPushButton::clicked, this, &TResultsLogForm::BitBtnViewResultsClick);
    connect(BitBtnCreatePDF, &QPushButton::clicked, this, &TResultsLogForm::BitBtnCreatePDFClick);

    // Laid out by Qt: the log takes what room the screen leaves.
    auto *summary = new QVBoxLayout(GroupBox1);
    summary->addWidget(LabelResultsMessage);
    summary->addWidget(LabelResultsMessage2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnViewDrawing);
    buttons->addStretch();
    buttons->addWidget(BitBtnViewResults);
    buttons->addWidget(ButtonOk);
    buttons->addStretch();
    buttons->addWidget(BitBtnCreatePDF);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(Image1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 12);
    body->addWidget(Label1);
    // Stretch factor 1 gives the log all the height the other rows leave.
    body->addWidget(MemoLog, 1);
    body->addWidget(GroupBox1);
    body->addLayout(buttons);
    rows->addLayout(body);
    MemoLog->setMinimumHeight(120);
    FitWindowToScreen(this, QSize(600, 622));
}

// Lines are joined with '\n' and no trailing newline; an empty vector gives an empty log.
void TResultsLogForm::SetLogLines(const std::vector<std::string> &Lines)
{
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += Lines[i];
    }
    SetLogText(text);
}

void TResultsLogForm::SetLogText(const std::string &Text) { MemoLog->setPlainText(QString::fromStdString(Text)); }

std::string TResultsLogForm::LogText() const { return MemoLog->toPlainText().toStdString(); }

void TResultsLogForm::showSummary(const TResultsSummary &summary, bool solved)
{
    QFont font = LabelResultsMessage->font();
    font.setBold(summary.Bold);
    LabelResultsMessage->setFont(font);
    QPalette colours = LabelResultsMessage->palette();
    // When the summary is not yellow, the label takes the dialog's Button colour rather than the
    // window's light blue.
    colours.setColor(QPalette::Window, summary.Yellow ? ToQColor(Yellow) : palette().color(QPalette::Button));
    colours.setColor(QPalette::WindowText, summary.Red ? QColor(Qt::red) : QColor(Qt::black));
    LabelResultsMessage->setPalette(colours);
    // The summary texts use '\r' as a line break, so "\r\r" shows as a blank line between
    // sentences.
    auto lines = [](const std::string &text) {
        return QString::fromStdString(text).replace('\r', '\n');
    };
    LabelResultsMessage->setText(lines(summary.Text));
    LabelResultsMessage2->setText(lines(summary.Text2));
    // The view and PDF buttons only make sense with results, so an unsolved network offers Ok
    // alone.
    BitBtnViewDrawing->setVisible(solved);
    BitBtnViewResults->setVisible(solved);
    BitBtnCreatePDF->setVisible(solved);
    ButtonOk->setVisible(!solved);
    // Enter goes on to the drawing, as Ok does when there is none.
    (solved ? BitBtnViewDrawing : ButtonOk)->setDefault(true);
}

void TResultsLogForm::OpenForm(bool Solved, bool SolutionOk, int WarningsCount, int CommentsCount,
                               bool &ShowResultsTable, bool &ShowCreatePDF, bool ToleranceMaybeTooSmall)
{
    // The background is set on each open, before the summary and the modal run.
    fillBackground(this, ToQColor(LightBlue));
    showSummary(ResultsSummaryFor(Solved, SolutionOk, WarningsCount, CommentsCount, ToleranceMaybeTooSmall), Solved);
    runModal(ShowResultsTable, ShowCreatePDF);
}

// Reruns the dialog without touching the summary, so it shows what the last OpenForm set.
void TResultsLogForm::ShowAgain(bool &ShowResultsTable, bool &ShowCreatePDF)
{
    runModal(ShowResultsTable, ShowCreatePDF);
}

void TResultsLogForm::runModal(bool &ShowResultsTable, bool &ShowCreatePDF)
{
    // Both flags start false, so closing the dialog without a button, e.g. by Escape, reports
    // neither choice.
    ShowResultsTableChosen = false;
    ShowCreatePDFChosen = false;
    // Centres the dialog on the primary screen's available area; with no primary screen it stays
    // where it was.
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    repaint();
    // A set ModalRunner takes the place of exec and must return only once the dialog is closed,
    // since the flags are read right after.
    if (ModalRunner)
        ModalRunner(*this);
    else
        exec();
    // The flags are copied out only after the dialog returns, so the caller sees the last button
    // pressed.
    ShowResultsTable = ShowResultsTableChosen;
    ShowCreatePDF = ShowCreatePDFChosen;
}

void TResultsLogForm::ButtonOkClick()
{
    ShowResultsTableChosen = false;
    ShowCreatePDFChosen = false;
    done(QDialog::Accepted);
}

// Viewing the drawing reports the same as Ok: neither the sheet nor the PDF.
void TResultsLogForm::BitBtnViewDrawingClick() { ButtonOkClick(); }

void TResultsLogForm::BitBtnViewResultsClick()
{
    ShowResultsTableChosen = true;
    ShowCreatePDFChosen = false;
    done(QDialog::Accepted);
}

void TResultsLogForm::BitBtnCreatePDFClick()
{
    // Only one choice is true at a time; the caller reads the two flags as exclusive.
    ShowCreatePDFChosen = true;
    ShowResultsTableChosen = false;
    done(QDialog::Accepted);
}

void TResultsLogForm::FormShow() { repaint(); }

} // namespace tessaran
