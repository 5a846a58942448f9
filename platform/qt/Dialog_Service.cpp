/*
 * Holds the process-wide dialog service, together with a fallback service that shows nothing and
 * answers at once while nobody is there to answer. It also provides the usual boxes built on
 * ShowMessageBox, caption and text helpers, and a way to open files with the desktop's xdg-open.
 * Three globals hold the shared state: the installed pointer, the nobody-to-answer flag and the
 * list of requests not shown. Dialogs and InstalledDialogs prefer the fallback while the flag is
 * set, and InstallDialogs clears the flag. OpenWithDesktopHandler may leave the handler running
 * and report a later failure through whichever service is installed by then.
 */
#include "platform/qt/Dialog_Service.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <stdexcept>

namespace tessaran {

namespace {
// Only stored, never owned or deleted here.
TDialogService *installed = nullptr;
bool nobodyToAnswer = false;
// Cleared only when the flag turns from off to on, so setting it again while already on keeps the
// earlier messages.
std::vector<TMessageBoxRequest> notShown;

// The service once nobody is there: nothing shown, nothing waits.
class TUnansweredDialogs : public TDialogService {
public:
    TDialogButton ShowMessageBox(const TMessageBoxRequest &request) override
    {
        notShown.push_back(request);
        // A Closed answer counts only when the box actually has that button. Otherwise the order
        // is Cancel, then No, then OK. For example, YesNoCancel gives Cancel, YesNo gives No, Ok
        // alone gives Ok, and YesNo with Closed set to Yes gives Yes.
        const TDialogButton answer = (request.Closed != DialogNone && (request.Buttons & request.Closed))
                                         ? request.Closed
                                     : (request.Buttons & DialogCancel) ? DialogCancel
                                     : (request.Buttons & DialogNo)     ? DialogNo
                                                                        : DialogOk;
        // Line breaks become spaces and simplified collapses whitespace runs, so each message
        // takes exactly one line of the error output.
        std::fprintf(stderr, "Tessaran: not shown, as the session ends (%s): %s\n",
                     qPrintable(DialogCaption(request.Kind)),
                     qPrintable(QString(request.Text).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified()));
        return answer;
    }
    std::optional<QString> OpenFileName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> OpenPictureName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> SavePictureName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QColor> ChooseColour(const QColor &, QWidget *) override { return std::nullopt; }
    bool OpenWithDesktop(const QString &) override { return false; }
};

// A function-local static, built on first use and shared by every caller.
TDialogService &unanswered()
{
    static TUnansweredDialogs service;
    return service;
}

// xdg-open answers once the program is started; on some desktops it stays
// with the program instead, so a handler still running after this long has
// started it. Short, as the user waits.
constexpr int DesktopHandlerWaitMs = 3000;

class WaitCursor {
public:
    // The override cursor is set only in a GUI application, so a console or test run without one
    // touches no cursor. The destructor restores it only when it was set, keeping set and restore
    // paired.
    WaitCursor() : shown_(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool shown_;
};
} // namespace

void TDialogService::ShowMessage(TDialogKind kind, const QString &text, QWidget *parent)
{
    // Closed is left at DialogNone, so closing the box answers as the service decides for an
    // OK-only box.
    ShowMessageBox({kind, text, DialogOk, parent, std::nullopt, QString()});
}

bool TDialogService::AskYesNo(TDialogKind kind, const QString &text, QWidget *parent)
{
    // True only for Yes; closing the box without a button counts as no.
    return ShowMessageBox({kind, text, DialogYesNo, parent, std::nullopt, QString()}) == DialogYes;
}

TDialogButton TDialogService::AskYesNoCancel(TDialogKind kind, const QString &text, QWidget *parent)
{
    return ShowMessageBox({kind, text, DialogYesNoCancel, parent, std::nullopt, QString()});
}

TDialogService &Dialogs()
{
    // Checked before installed, so at the session's end this returns a service even when none is
    // installed, instead of throwing.
    if (nobodyToAnswer)
        return unanswered();
    if (!installed)
        throw std::logic_error("No message and dialog service is installed");
    return *installed;
}

TDialogService *InstalledDialogs() { return nobodyToAnswer ? &unanswered() : installed; }

TDialogService *InstallDialogs(TDialogService *service)
{
    TDialogService *previous = installed;
    installed = service;
    // Installing any service, null included, ends the nobody-to-answer state. After installing
    // null, Dialogs throws again.
    SetNobodyToAnswer(false);
    return previous;
}

void SetNobodyToAnswer(bool nobody)
{
    if (nobody && !nobodyToAnswer)
        notShown.clear();
    nobodyToAnswer = nobody;
}

bool NobodyToAnswer() { return nobodyToAnswer; }

const std::vector<TMessageBoxRequest> &MessagesNotShown() { return notShown; }

QString DialogCaption(TDialogKind kind)
{
    switch (kind) {
    case TDialogKind::Information:
        return QStringLiteral("Information");
    case TDialogKind::Warning:
        return QStringLiteral("Warning");
    case TDialogKind::Error:
        return QStringLiteral("Error");
    case TDialogKind::Confirmation:
        return QStringLiteral("Confirm");
    }
    // Reached only for a value outside the four enumerators.
    return QString();
}

QString DialogDisplayText(const QString &text)
{
    QString result = text;
    // The pair is replaced before a lone "\r", so "a\r\nb\rc" becomes "a\nb\nc" rather than
    // gaining an empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString NoDesktopHandlerText(const QString &handler, const QString &what, const QString &file)
{
    // Whether xdg-open can be found decides between the two reasons given to the user.
    const QString why =
        QStandardPaths::findExecutable(handler).isEmpty()
            ? QStringLiteral(" could not be opened: the desktop's handler \"") + handler +
                  QStringLiteral("\" is not installed (it comes with the package xdg-utils).")
            : QStringLiteral(" could not be opened: no program of this desktop opens it.");
    return what + why + QStringLiteral("\r\rThe file is here:\r\r") + file;
}

QString NoPdfViewerText(const QString &file)
{
    return QStringLiteral("Cannot find a PDF viewer, which is required to view PDF files.\r\r"
                          "Install a PDF viewer from your distribution's software packages.\r\r"
                          "Once you have a PDF viewer the customized PDF file will open automatically\r\r"
                          "For now the PDF report file has been saved to:\r\r") +
           file + QStringLiteral("\r");
}

bool OpenWithDesktopHandler(const QString &fileOrAddress)
{
    // Only the handler's exit code tells whether anything opened the file:
    // the handler starts even when no program for the file is there.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return false;
    const QFileInfo file(fileOrAddress);
    // An existing file is passed by its absolute path; anything else is treated as a typed address
    // and sent fully encoded.
    const QString argument = file.exists() ? file.absoluteFilePath()
                                           : QUrl::fromUserInput(fileOrAddress).toString(QUrl::FullyEncoded);
    const WaitCursor cursor;
    // Not owned by a scope: destroying a running process would end the
    // program the handler stays with.
    auto *process = new QProcess;
    // The handler and its program write to our output, not to a pipe
    // nobody reads (which would stop them once full).
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // With input from the null device, the handler can never wait on our input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(program, {argument});
    // A handler that does not start in time is deleted and counts as failure.
    if (!process->waitForStarted(DesktopHandlerWaitMs)) {
        delete process;
        return false;
    }
    // Success is returned at once in this branch. The connection then deletes the process later
    // and speaks only on an abnormal exit or a nonzero code, using the service installed at that
    // moment; with none installed, it says nothing.
    if (!process->waitForFinished(DesktopHandlerWaitMs)) {
        // Slow to answer (a loaded machine), or staying with the program it
        // started. Should it fail after all, the user still learns that the
        // file did not open and where it is.
        QObject::connect(process, &QProcess::finished, process,
                         [process, argument, file](int exitCode, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if (status == QProcess::NormalExit && exitCode == 0)
                                 return;
                             TDialogService *dialogs = InstalledDialogs();
                             if (!dialogs)
                                 return;
                             // An address gets the generic reason, a file ending in pdf (in any
                             // case) the PDF viewer text, and any other file the handler text.
                             const QString text =
                                 !file.exists() ? argument + QStringLiteral(" could not be opened: no program of this "
                                                                            "desktop opens it.")
                                 : file.suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0
                                     ? NoPdfViewerText(argument)
                                     : NoDesktopHandlerText(QStringLiteral("xdg-open"), QStringLiteral("The file"),
                                                            argument);
                             dialogs->ShowMessage(TDialogKind::Information, text);
                         });
        return true;
    }
    // Finished within the wait: only a normal exit with code 0 counts as opened.
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

bool OpenWithDesktopOrTell(const QString &file, const QString &what, QWidget *parent)
{
    // Goes through the service, so while nobody is there to answer the fallback returns false and
    // the explanation goes to the error output instead.
    if (Dialogs().OpenWithDesktop(file))
        return true;
    Dialogs().ShowMessage(TDialogKind::Information, NoDesktopHandlerText(QStringLiteral("xdg-open"), what, file),
                          parent);
    return false;
}

} // namespace tessaran
