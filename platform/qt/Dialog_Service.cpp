#include "platform/qt/Dialog_Service.h"

#include <QStandardPaths>

#include <stdexcept>

namespace tessaran {

namespace {
TDialogService *installed = nullptr;
}

void TDialogService::ShowMessage(TDialogKind kind, const QString &text, QWidget *parent)
{
    ShowMessageBox({kind, text, DialogOk, parent, std::nullopt, QString()});
}

bool TDialogService::AskYesNo(TDialogKind kind, const QString &text, QWidget *parent)
{
    return ShowMessageBox({kind, text, DialogYesNo, parent, std::nullopt, QString()}) == DialogYes;
}

TDialogButton TDialogService::AskYesNoCancel(TDialogKind kind, const QString &text, QWidget *parent)
{
    return ShowMessageBox({kind, text, DialogYesNoCancel, parent, std::nullopt, QString()});
}

TDialogService &Dialogs()
{
    if (!installed)
        throw std::logic_error("No message and dialog service is installed");
    return *installed;
}

TDialogService *InstalledDialogs() { return installed; }

TDialogService *InstallDialogs(TDialogService *service)
{
    TDialogService *previous = installed;
    installed = service;
    return previous;
}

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
    return QString();
}

QString DialogDisplayText(const QString &text)
{
    QString result = text;
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString NoDesktopHandlerText(const QString &handler, const QString &what, const QString &file)
{
    const QString why =
        QStandardPaths::findExecutable(handler).isEmpty()
            ? QStringLiteral(" could not be opened: the desktop's handler \"") + handler +
                  QStringLiteral("\" is not installed (it comes with the package xdg-utils).")
            : QStringLiteral(" could not be opened: no program of this desktop opens it.");
    return what + why + QStringLiteral("\r\rThe file is here:\r\r") + file;
}

bool OpenWithDesktopOrTell(const QString &file, const QString &what, QWidget *parent)
{
    if (Dialogs().OpenWithDesktop(file))
        return true;
    Dialogs().ShowMessage(TDialogKind::Information, NoDesktopHandlerText(QStringLiteral("xdg-open"), what, file),
                          parent);
    return false;
}

} // namespace tessaran
