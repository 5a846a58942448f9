// E-mail hand-over, documents and help window.
#include "app/Email_Links.h"

#include "app/Program_Folder.h"
#include "platform/qt/Dialog_Service.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace tessaran {

namespace {

TProcessRunner &installedRunner()
{
    static TProcessRunner runner;
    return runner;
}

TWaitFunction &installedWait()
{
    static TWaitFunction wait;
    return wait;
}

QString valueOf(const QStringList &list, const QString &name)
{
    const QString prefix = name + '=';
    for (const QString &line : list)
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return {};
}

// Other windows take no input while the mail handler has the message.
class WindowsDisabled {
public:
    explicit WindowsDisabled(QWidget *keep)
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != keep && window->isEnabled() && window->isVisible()) {
                window->setEnabled(false);
                disabled_.push_back(window);
            }
    }
    ~WindowsDisabled()
    {
        for (const QPointer<QWidget> &window : disabled_)
            if (window)
                window->setEnabled(true);
    }

private:
    std::vector<QPointer<QWidget>> disabled_;
};

} // namespace

TProcessRunner InstallProcessRunner(TProcessRunner runner)
{
    TProcessRunner previous = std::move(installedRunner());
    installedRunner() = std::move(runner);
    return previous;
}

TProcessResult RunProcess(const QString &program, const QStringList &arguments)
{
    // An installed runner takes the place of starting the program, so tests can script the
    // handler's answer without launching anything.
    if (installedRunner())
        return installedRunner()(program, arguments);
    QProcess process;
    process.start(program, arguments);
    // The wait for the start is capped at 10 seconds. A program that cannot be found or started
    // within that time gives Started false with exit code 0.
    if (!process.waitForStarted(10000))
        return {false, 0};
    // After a start there is no time limit, so the caller blocks until the handler exits.
    process.waitForFinished(-1);
    // A crash counts as started with exit code -1. That is not EmailSent, so SendEmailViaMapi
    // shows its error box for it.
    if (process.exitStatus() != QProcess::NormalExit)
        return {true, -1};
    return {true, process.exitCode()};
}

// The wait hook is swapped out the same way as the process runner, and the replaced one is
// returned so it can be put back.
TWaitFunction InstallEmailWait(TWaitFunction wait)
{
    TWaitFunction previous = std::move(installedWait());
    installedWait() = std::move(wait);
    return previous;
}

// Without an installed hook, the calling thread sleeps for the given number of milliseconds.
void EmailWait(int milliseconds)
{
    if (installedWait())
        installedWait()(milliseconds);
    else
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

// The order of the arguments is "--utf8", the subject, the body, one "--attach" per file, and then
// the recipient as the last plain argument. For example, {"to=R", "subject=S", "body=x\ry",
// "attachment0=F"} gives --utf8 --subject S --body "x\ny" --attach F R.
QStringList EmailArguments(const QStringList &TheList)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // The subject and the body are passed even when they are absent from the list; each then
    // becomes an empty argument.
    arguments << QStringLiteral("--subject") << valueOf(TheList, QStringLiteral("subject"));
    // The handler's body keeps line feeds; the program's texts break lines with "\r".
    QString body = valueOf(TheList, QStringLiteral("body"));
    body.replace(QStringLiteral("\r"), QStringLiteral("\n"));
    arguments << QStringLiteral("--body") << body;
    // Attachment names are looked up as attachment0, attachment1 and so on. The first missing or
    // empty one ends the loop, so with no attachment1 an attachment2 is never read.
    for (int n = 0;; ++n) {
        const QString attachment = valueOf(TheList, QStringLiteral("attachment%1").arg(n));
        if (attachment.isEmpty())
            break;
        arguments << QStringLiteral("--attach") << attachment;
    }
    const QString to = valueOf(TheList, QStringLiteral("to"));
    // The recipient is left out entirely when it is empty, so the handler opens the message
    // without one.
    if (!to.isEmpty())
        arguments << to;
    return arguments;
}

int SendEmailViaMapi(QWidget *Handle, const QStringList &TheList)
{
    // Every exception, from building the arguments, running the handler or showing the box, ends
    // in EmailException instead of leaving this function.
    try {
        const QStringList arguments = EmailArguments(TheList);
        TProcessResult result;
        {
            // With nullptr as the window to keep, every visible, enabled top-level window is
            // disabled, Handle included. The inner scope re-enables them as soon as the handler
            // returns, before any message box is shown.
            const WindowsDisabled disabled(nullptr);
            result = RunProcess(QStringLiteral("xdg-email"), arguments);
        }
        // A handler that did not start maps to EmailHandlerNotStarted (2); otherwise the handler's
        // exit code is returned unchanged.
        const int code = !result.Started ? EmailHandlerNotStarted : result.ExitCode;
        if (code != EmailSent) {
            TMessageBoxRequest request;
            request.Kind = TDialogKind::Error;
            request.Caption = QStringLiteral("Error");
            request.Text = QStringLiteral("Error while trying to send email");
            // What is missing is named, and the file the mail was to carry
            // is still on disk: the user can send it another way.
            if (!result.Started)
                request.Text += QStringLiteral(": the desktop's handler \"xdg-email\" is not installed (it comes "
                                               "with the package xdg-utils).");
            else if (code == EmailNoMailProgram)
                request.Text += QStringLiteral(": no e-mail program of this desktop is set up.");
            // Only the first attachment's path is named in the box, and only when it is not empty.
            const QString attachment = valueOf(TheList, QStringLiteral("attachment0"));
            if (!attachment.isEmpty())
                request.Text += QStringLiteral("\r\rThe file to attach has been saved to:\r\r") + attachment;
            // Handle may be null; it is passed as the box's parent as it stands.
            request.Parent = Handle;
            Dialogs().ShowMessageBox(request);
        }
        return code;
    } catch (...) {
        return EmailException;
    }
}

const std::vector<TDocumentCommand> &DocumentCommands()
{
    static const std::vector<TDocumentCommand> documents{
        {"OpenQuickStartGuidePDF1Click", "Open Quick Start Guide PDF", "TessaranQuickStartGuide.pdf",
         "Cannot find Tessaran Quick Start Guide PDF file."},
        {"OpenUserGuidePDF1Click", "Open User Guide PDF", "TessaranUserGuide.pdf",
         "Cannot find Tessaran User Guide PDF file."},
        {"OpenNonCompressibleResultsVerificationPDF1Click", "Open Non-Compressible Results Verification PDF",
         "TessaranNonCompressibleResultsVerification.pdf",
         "Cannot find Tessaran Non-Compressible Results Verification PDF file."},
        {"OpenCompressibleResultsVerificationPDF1Click", "Open Compressible Gas Results Verification PDF",
         "TessaranCompressibleResultsVerification.pdf",
         "Cannot find Tessaran Compressible Results Verification PDF file."},
        {"OpenCompressibleFlowEquationsPDF1Click", "Open Compressible Flow Equations PDF",
         "TessaranCompressibleEquations.pdf", "Cannot find Compressible Flow Equations PDF file."},
        {"OpenTessaranBrochurePDF1Click", "Open Tessaran Brochure PDF", "TessaranBrochure.pdf",
         "Cannot find Tessaran Brochure PDF file."},
        {"WalkThroughExample1Click", "Create a System - Step by Step", "TessaranExampleStepByStep.pdf",
         "Cannot find Tessaran Example Step By Step PDF file."},
    };
    return documents;
}

bool OpenDocument(const TDocumentCommand &document, QWidget *parent)
{
    // ProgramFolder() is joined with "Documents/" without a separator, so the folder it gives is
    // expected to end in one.
    const QString path = QString::fromStdString(ProgramFolder()) + QStringLiteral("Documents/") +
                         QString::fromLatin1(document.FileName);
    // The desktop's opener starts even for a missing file; only a file that
    // is there can be opened.
    if (QFileInfo(path).isFile())
        return OpenWithDesktopOrTell(path, QStringLiteral("The document"), parent);
    Dialogs().ShowMessage(TDialogKind::Information,
                          QString::fromLatin1(document.Message) + QStringLiteral("\r\rIt should be at:\r\r") + path,
                          parent);
    return false;
}

// The window holds only the text browser, which fills the window with no margin. Links outside the
// help pages open through the desktop instead of inside the browser.
THelpForm::THelpForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Tessaran Help"));
    resize(760, 600);
    BrowserHelp = new QTextBrowser(this);
    BrowserHelp->setObjectName(QStringLiteral("BrowserHelp"));
    BrowserHelp->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BrowserHelp);
}

// The search path is set to the Help folder on every call, so relative links and images in a page
// resolve there. Each call either loads the page or shows an HTML note carrying the escaped path
// it looked for. It then shows the window and brings it to the front; it does not block.
void THelpForm::ShowPage(const QString &page)
{
    const QString folder = QString::fromStdString(ProgramFolder()) + QStringLiteral("Help/");
    const QString path = folder + page;
    BrowserHelp->setSearchPaths({folder});
    if (QFileInfo(path).isFile()) {
        BrowserHelp->setSource(QUrl::fromLocalFile(path));
    } else {
        BrowserHelp->setHtml(QStringLiteral("<p>Cannot find the help page %1.</p>").arg(path.toHtmlEscaped()));
    }
    show();
    raise();
}

} // namespace tessaran
