#include "app/Program_Main.h"

#include "app/Locale_Formats.h"
#include "app/NetworkForm.h"
#include "app/Qt_Dialog_Service.h"
#include "app/Program_Folder.h"
#include "app/Single_Instance.h"
#include "app/Tessaran_Application.h"
#include "app/Termination_Signals.h"
#include "docexport/Document_Engine.h"
#include "docexport/dialogs/Pdf_Engine_Dlg.h"
#include "platform/qt/Kept_Forms.h"
#include "platform/qt/Qt_Canvas.h"
#include "platform/qt/Qt_Print_Device.h"
#include "units/Unit_Format.h"

#include <QFileInfo>
#include <QIcon>
#include <QLocale>

namespace tessaran {

int ProgramMainBlock(int argc, char **argv)
{
    TTessaranApplication application(argc, argv);
    TQtDialogService dialogs;
    InstallDialogs(&dialogs);
    // Named first: the user's data folder, where the guard's shared lock
    // goes, is named after the program.
    QApplication::setApplicationName("Tessaran");
    TSingleInstanceGuard guard(QString(), QString::fromStdString(UserDataFolder()));
    if (guard.CheckSingleInstance(SingleInstanceName, 1, [](const std::string &text) {
            Dialogs().ShowMessage(TDialogKind::Warning, QString::fromStdString(text));
        }))
        return 0;

    QGuiApplication::setDesktopFileName("tessaran");
    // The installed icon, from the desktop's theme or beside the tables.
    const QString installedIcon =
        QString::fromStdString(ProgramFolder()) + "../icons/hicolor/scalable/apps/tessaran.svg";
    QIcon icon = QIcon::fromTheme("tessaran");
    if (icon.isNull() && QFileInfo::exists(installedIcon))
        icon = QIcon(installedIcon);
    QApplication::setWindowIcon(icon);
    const QString decimalPoint = QLocale::system().decimalPoint();
    if (decimalPoint.size() == 1 && decimalPoint.at(0).unicode() < 128)
        setUserDecimalSeparator(static_cast<char>(decimalPoint.at(0).unicode()));
    SetUserDateTimeFormats(LocaleDateTimeFormats(QLocale::system()));
    InstallQtScreenMetrics();
    // Finished documents open in the desktop's program for them; without
    // one the user learns where the document is.
    TdeCustomDocumentEngine::ShellOpen = [](const std::string &fileName) {
        OpenWithDesktopOrTell(QString::fromStdString(fileName), QStringLiteral("The document"));
    };
    // Metafile pictures placed as images are drawn by the platform's player.
    TdeCustomDocumentEngine::MetafilePlayer = [](TBitmap &bitmap, const TRect &dest, const TMetafile &metafile) {
        TBitmapCanvas canvas(bitmap);
        canvas.Canvas().StretchDraw(dest, metafile);
        canvas.Flush();
    };
    InstallPDFEngineSetupDialog();

    TNetworkForm NetworkForm;
    const TKeptFormsTearDown keptForms;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
        NetworkForm.CommandLineArguments.push_back(arguments.at(i).toStdString());
    guard.OnRaiseRequested = [&NetworkForm] { NetworkForm.ComeForward(); };
    bool ending = false;
    const TTerminationSignals termination([&NetworkForm] { NetworkForm.AutoSaveBeforeEnding(); },
                                          [&ending] {
                                              ending = true;
                                              QCoreApplication::exit(0);
                                          });
    NetworkForm.show();
    // A termination signal while start-up asked its questions (the backups
    // waiting to be recovered) ended their loops: the program's is not begun.
    if (ending)
        return 0;
    return application.exec();
}

} // namespace tessaran
