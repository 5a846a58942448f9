// Start-up, the splash window, closing and the application's exception handler.
#include "app/NetworkForm.h"

#include "app/Cursor_Pictures.h"
#include "app/Locale_Units.h"
#include "app/Program_Folder.h"
#include "app/Splash_Screen_Form.h"
#include "app/Status_Bar.h"
#include "app/Tessaran_Application.h"
#include "app/Viewport_Geometry.h"
#include "drawing/MetaFileDrawing_Class.h"
#include "drawing/Node_Symbols.h"
#include "model/Fitting_Set_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "network/User_Interface_Seam.h"
#include "platform/Stream.h"
#include "platform/qt/Qt_Canvas.h"
#include "pumps/Pump_Database_Class.h"
#include "pumps/Pump_Manager_Save_Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QScrollBar>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <utility>

namespace tessaran {

namespace {

const QColor PanelColour(241, 250, 255);

// Room for a title bar and borders while the desktop has not yet put its
// frame round the window (Qt then reports none): generous rather than short.
const QMargins UndecoratedFrameAllowance(8, 40, 8, 8);

void setBackground(QWidget *widget, const QBrush &brush)
{
    QPalette colours = widget->palette();
    colours.setBrush(QPalette::Window, brush);
    widget->setPalette(colours);
    widget->setAutoFillBackground(true);
}

} // namespace

void TNetworkForm::FormCreate()
{
    FormInitialised = false;
    if (auto *application = TTessaranApplication::Instance())
        application->OnException = [this](const std::exception &error) { GlobalExceptionHandler(error); };
    MetaFileDrawing = std::make_unique<TMetaFileDrawing>(SheetWidth, SheetHeight);
    // The screen's drawing refers to its background pictures: a redraw copies none.
    MetaFileDrawing->Pictures = std::make_shared<TPictureShelf>();
    MetaFileScale = 1.0;
    MetaFileOffsetX = (SheetWidth - static_cast<int>(ViewWidth() / MetaFileScale)) / 2;
    MetaFileOffsetY = (SheetHeight - static_cast<int>(ViewHeight() / MetaFileScale)) / 2;
    ScrollBar1->setRange(0, SheetWidth);
    ScrollBar2->setRange(0, SheetHeight);
    ScaleComboBox1->setCurrentIndex(ScaleIndex100);
    CountryCode = GetUserLocaleCountryCodeText();
    // The recent-file list is made by the file commands; panel 2 of the
    // status bar is painted by StatusBar1DrawPanel.
}

void TNetworkForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events also come when the window is restored; start-up runs once.
    if (!FormInitialised)
        FormShow();
}

void TNetworkForm::FormShow()
{
    QThread::msleep(100);
    FormResize();
    const bool startingUp = !FormInitialised;
    if (!FormInitialised) {
        FormInitialised = true;
        SplashScreenForm->show();
        SplashScreenForm->repaint();
        setWindowSizeToAvailableScreen();
        collectingStartUpMessages_ = true;
        FormInitialise();
        collectingStartUpMessages_ = false;
        SplashScreenForm->FormCloseDown();
        showStartUpMessages();
    }
    if (CommandLineArguments.size() == 1)
        LoadFileName(CommandLineArguments.front());

    BitBtnLoadExamples->setVisible(true);
    BitBtnLoadExamples->setEnabled(true);
    BitBtnNextExample->setVisible(true);
    BitBtnNextExample->setEnabled(true);
    BitBtnQuickStartGuide->setVisible(false);
    ToolButtonExampleSystemSeparator->setVisible(false);
    TimerAutoSave->setInterval(300000);

    SetLengthUnitFromCountryCode(CountryCode);

    RefreshScreen(true);
    RefillFluidZoneList();
    UpdateFluidDisplay(true);
    if (startingUp) {
        // The locale's length unit is the program's choice, not the person's work.
        RememberSavedImage(CurrentNetwork);
        OfferRecoveryOfEarlierBackups();
    }
}

void TNetworkForm::SetLengthUnitFromCountryCode(const std::string &countryCode)
{
    const bool inches = CountryCodeUsesInches(countryCode);
    CurrentNetwork->ConfigOptions.UnitOfLength = inches ? unt_inch : unt_m;
    // Set from code: the units commands' question and conversion stay quiet.
    QRadioButton *button = inches ? RadioButtonImperialUnits : RadioButtonMetricUnits;
    const QSignalBlocker blocker(button);
    button->setChecked(true);
}

void TNetworkForm::setWindowSizeToAvailableScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window fills the work area: maximised, the desktop fits the whole
    // frame, title bar included, into it whatever the screen's size. Placed
    // by hand the frame's size must be guessed at the first show, before
    // the desktop has decorated the window, and a 768 px screen got a 793 px
    // frame.
    if (!isMaximized()) {
        // The size the window takes when the user restores it, frame inside
        // the work area too.
        const QMargins known = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        setGeometry(screen->availableGeometry().marginsRemoved(known.isNull() ? UndecoratedFrameAllowance : known));
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TNetworkForm::ComeForward()
{
    // A minimised window comes back as it was; showNormal would drop a
    // maximised window to its restored size.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TNetworkForm::startUpMessage(TMessageKind kind, const std::string &text)
{
    if (collectingStartUpMessages_)
        startUpMessages_.emplace_back(kind, text);
    else
        Messages.ShowMessage(kind, text);
}

void TNetworkForm::showStartUpMessages()
{
    if (startUpMessages_.empty())
        return;
    // The splash stays on top while it fades: a message waits until it is gone.
    SplashScreenForm->TimerFadeOut->stop();
    SplashScreenForm->close();
    const auto messages = std::exchange(startUpMessages_, {});
    for (const auto &[kind, text] : messages)
        Messages.ShowMessage(kind, text);
}

void TNetworkForm::ShowSplashLoadInfo(const std::string &text)
{
    SplashScreenForm->ShowLoadInfo(QString::fromStdString(text));
}

void TNetworkForm::applyStartUpColours()
{
    for (QWidget *widget : std::initializer_list<QWidget *>{
             this, PanelDrawingToolbar, ToolBar2, GroupBox1, LeftPanel1, PanelNodeDetailJoint, PanelNodeDetailSupply,
             PanelNodeHeader, PanelNodeNotes, PanelPipes, PanelCalculating2, LabelCalculatingUpdate})
        setBackground(widget, PanelColour);
    QLinearGradient gradient(0, 0, 0, 40);
    gradient.setColorAt(0, QColor(183, 225, 255));
    gradient.setColorAt(1, PanelColour);
    setBackground(ToolBar1, gradient);
    setBackground(GroupBoxCalculating, Qt::white);
    StatusBarDefaultColor = 0xFFFAF1;
    StatusBarHintColor = StatusBarDefaultColor;
}

// The left panel's first state: the node and pipe panels shown with the
// supply panel, the join panel and the icon chooser hidden. Their places
// come from the panel's layout.
void TNetworkForm::applyLeftPanelGeometry()
{
    PanelTankTypes->hide(); // placed from its size hint when it opens
    PanelNodeDetailSupply->show();
    PanelNodeDetailJoint->hide();
    PanelNodeNotes->show();
    PanelPipes->show();
    BitBtnReOpenPipe->hide();
    NetworkImage->move(0, 0);
    // The pictures never take the boxes' clicks.
    for (QLabel *image : {ImageTank1, ImageTank1Empty, ImageTankGas1, ImageEndPressure})
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
    settleLeftPanel();
}

void TNetworkForm::FormInitialise()
{
    // The window's flags, colours, logo and title; design mode.
    FormInitialised = true;
    AutoSaveErrorShown = false;
    PDFFirstReportPending = true;
    CreatePDFCustomizedReport->setEnabled(false);
    applyStartUpColours();
    FormResize();
    WindowTitle = ProgramTitle;
    setWindowTitle(QString::fromStdString(WindowTitle));
    ResultsMode = false;

    // The tools' cursors, then the databases are announced on the splash window.
    Cursors = LoadToolCursors();
    loadCursorTypeImages();
    ImageDrawCursorType->hide();
    ShowSplashLoadInfo("Loading Database Files...");

    // The tab networks, each answering its questions through the
    // window's message service.
    for (int tab = 1; tab <= MaxTabs; ++tab) {
        auto &network = Networks[static_cast<std::size_t>(tab)];
        network = std::make_unique<TNetwork>();
        network->Clear();
        network->UserInterface = &Messages;
        NetworkTabs[static_cast<std::size_t>(tab)].NetworkIndex = tab;
        CurrentNetwork = network.get();
        SaveNetworkTab(tab);
        RememberSavedImage(network.get());
    }
    CurrentTabIndex = 1;
    CurrentNetwork = Networks[static_cast<std::size_t>(NetworkTabs[1].NetworkIndex)].get();
    NewTabSetPosition(1);
    ClipboardNetwork = std::make_unique<TNetwork>();
    ClipboardNetwork->Clear();
    ClipboardNetwork->UserInterface = &Messages;

    // No results yet; the drawing's buffer, scratch pipes and lists.
    BitBtnResultsTable->setEnabled(false);
    BitBtnResultsPDF->setEnabled(false);
    BitBtnShowLog->setEnabled(false);
    OffScreenImage = QImage(NetworkImage->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    ImageClear(OffScreenImage);
    for (auto &pipe : ScratchPipes)
        pipe = std::make_unique<TPipe>();
    FillPipeColorList();
    ComboBoxFluidZone->clear();

    // The status bar's texts and font; the pipe tool is current.
    StatusBar1->SetPanelText(0, " ");
    StatusBar1->SetPanelText(1, " ");
    StatusBar1->SetPanelText(
        2, " Add Pipes: Left click to select node. Left Click to draw pipe. Right click to stop rubber banding.");
    QFont statusFont = StatusBar1->font();
    statusFont.setPixelSize(std::max(8, static_cast<int>(logicalDpiY() * 8 / 72)));
    StatusBar1->setFont(statusFont);
    NetworkImage->setCursor(Qt::ArrowCursor);
    DrawingObject = DrawingPipeAdd;
    NetworkStates.DrawingObject = DrawingPipeAdd;
    showToolCursorImage(0);

    // The drawing's scale, a fresh editing state and an empty undo log.
    NetWorkImageRescaleFromIndex(ScaleComboBox1->currentIndex(), 1, false);
    const TDrawingObjectEnum tool = NetworkStates.DrawingObject;
    NetworkStates = TNetworkStates{};
    NetworkStates.DrawingObject = tool;
    ClearActionLog();

    // The side panels empty, the results keys hidden, no file, the recent files
    // and the fluid shown.
    applyLeftPanelGeometry();
    QImage symbol(48, 48, QImage::Format_RGB32);
    symbol.fill(QColor(0xE0, 0xDF, 0xE3));
    {
        TQtCanvas canvas(&symbol);
        DrawTankSymbol0(canvas, 20, 20, 0xFF8000, clBlack, 0, 0, 1);
    }
    ImageNodeSymbol->setPixmap(QPixmap::fromImage(symbol));
    UpdatePanelsNode(0, false);
    UpdatePanelsPipe(0, false);
    PanelResultsKey->hide();
    PanelResultsColorKey->hide();
    PanelCalculating->hide();
    CurrentFilename.clear();
    CurrentFileDir.clear();
    UserFolderWritable = MakeWritableFolder(UserDataFolder());
    if (!UserFolderWritable)
        startUpMessage(TMessageKind::Warning, UnwritableFolderMessage(UserDataFolder()));
    LoadRecentFileList();
    RemoveTemporariesOfKilledBackups();
    ReadBackupRecord();
    UpdateFluidDisplay(true);
    UpdateDrawingMenuFromNetwork();
    lastFreeTextColor = 0;
    lastFreeTextSize = 10;
    lastFreeTextStyle = TFontStyles{};
    lastFreeTextAngle = 0;

    // The pump, fittings and pipe databases.
    PumpDatabase = std::make_unique<TPumpDatabase>();
    // The installed pumps are read where they are; the user's own are saved
    // into the user's folder.
    TPumpManagerSaveForm::ShippedLibraryRootOverride = QString::fromStdString(ProgramFolder() + "Pumps");
    TPumpManagerSaveForm::LibraryRootOverride = QString::fromStdString(UserDataFolder() + "Pumps");
    loadFittingsDatabase();
    loadPipeTables();
}

void TNetworkForm::loadFittingsDatabase()
{
    FittingsFileHeader = TFileHeader{};
    FittingSet = std::make_unique<TFittingSet>(5000);
    FittingSet->Clear();
    const std::string path = DataFileToRead("FittingTables/Trn_Fittings.trfi");
    ShowSplashLoadInfo("Load Fittings file: Trn_Fittings.trfi");
    try {
        std::istringstream file = ReadTextFile(path);
        FittingsFileHeader.LoadFromText(file);
        const std::string overflow = FittingSet->LoadFromTextWithoutQuantity(file);
        if (!overflow.empty())
            startUpMessage(TMessageKind::Information, overflow);
    } catch (const EFileRefused &refused) {
        // A pipe, a device or a huge file where the table should be.
        startUpMessage(TMessageKind::Information,
                       std::string("Error reading Fittings database file.\r\r") + refused.what() + "\r");
    } catch (const std::exception &) {
        startUpMessage(TMessageKind::Information,
                             "Error reading Fittings database file.\r\rPlease check read/write file permissions on:\r" +
                                 path);
    }
}

void TNetworkForm::loadPipeTables()
{
    const std::string folder = ProgramFolder() + "PipeTables";
    FittingsFileHeader = TFileHeader{};
    ShowSplashLoadInfo("Create Nominal Pipe Size Data");
    try {
        PipeNominalSizeSet = std::make_unique<TPipeNominalSizeSet>(500, 5000);
        PipeNominalSizeSet->Clear();
        // The loader reports its own failures, naming the file it was reading.
        PipeNominalSizeSet->LoadFromPipeDiameterSetData(
            folder, [this](const std::string &text) { ShowSplashLoadInfo(text); },
            [this](const std::string &warning) { startUpMessage(TMessageKind::Information, warning); },
            UserDataFolder() + "PipeTables");
    } catch (const std::exception &) {
        startUpMessage(
            TMessageKind::Information,
            "Error reading Pipe Nominal Size Set file.\r\rPlease check read/write file permissions on:\r" + folder);
    }
}

void TNetworkForm::Exit1Click() { close(); }

void TNetworkForm::About1Click()
{
    TimerSplashOff->start(6000);
    SplashScreenForm->show();
    SplashScreenForm->FormShow();
    SplashScreenForm->repaint();
}

void TNetworkForm::TimerSplashOffTimer()
{
    TimerSplashOff->stop();
    SplashScreenForm->FormCloseDown();
}

TFingerprint TNetworkForm::FileImageOf(TNetwork &Network)
{
    TFingerprintStream stream;
    const TFileHeader header = Network.FileHeader; // saving stamps it
    Network.Save(stream);
    Network.FileHeader = header;
    return stream.Fingerprint();
}

void TNetworkForm::RememberSavedImage(TNetwork *Network)
{
    if (Network != nullptr)
        SavedImages[Network] = FileImageOf(*Network);
}

TNetwork *TNetworkForm::NetworkOfTab(int TabIndex) const
{
    if (TabIndex == CurrentTabIndex)
        return CurrentNetwork;
    return Networks[static_cast<std::size_t>(NetworkTabs[static_cast<std::size_t>(TabIndex)].NetworkIndex)].get();
}

bool TNetworkForm::TabHasUnsavedChanges(int TabIndex) const
{
    TNetwork *network = NetworkOfTab(TabIndex);
    if (network == nullptr)
        return false;
    const auto saved = SavedImages.find(network);
    if (saved == SavedImages.end())
        return true;
    // The solver works on the network itself: until it is done, the network
    // is the one the person left.
    return saved->second !=
           (network == NetworkBeingCalculated ? NetworkImageBeforeCalculation : FileImageOf(*network));
}

bool TNetworkForm::FormCloseQuery()
{
    // The solver works on the current network while it pumps events: the
    // window stays open until the calculation ends or is stopped.
    if (CalculationRunning)
        return false;
    // Every tab with unsaved changes is asked about, each shown while asked.
    const int startTab = CurrentTabIndex;
    std::vector<int> order{startTab};
    for (int tab = 1; tab <= TabCount(); ++tab)
        if (tab != startTab)
            order.push_back(tab);
    for (int tab : order) {
        if (!TabHasUnsavedChanges(tab))
            continue;
        if (tab != CurrentTabIndex)
            SwitchToTab(tab);
        if (!Messages.AskYesNo(TMessageKind::Confirmation,
                               "Any changes to the existing system that have not been saved will be lost.\r\r"
                               "Do you wish to continue to close the application?"))
            return false;
    }
    return true;
}

void TNetworkForm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Every tab with unsaved changes has been asked about: this session's
    // backups are no longer waiting to be recovered.
    SessionBackups.clear();
    try {
        WriteBackupRecord(false);
    } catch (const std::exception &) {
        // A record left as it was offers those backups once more.
    }
    FormClose();
    event->accept();
}

void TNetworkForm::FormClose()
{
    try {
        QApplication::processEvents();
        QThread::msleep(200);
        for (QTimer *timer : {TimerSplashOff, TimerNodePanelHighlight, TimerPipePanelHighlight, TimerStatusBarHint}) {
            timer->setInterval(0);
            timer->stop();
        }
        TimerAutoSave->stop();
        QApplication::processEvents();
        SplashScreenForm->close();
    } catch (...) {
        // Nothing of closing is worth stopping the exit for.
    }
}

void TNetworkForm::GlobalExceptionHandler(const std::exception &)
{
    TimerAutoSave->stop();
    const std::string autoSaveFolder = WritableProgramDataFolder("AutoSaveFiles");
    MakeWritableFolder(autoSaveFolder);
    // The tab's own backup while one waits, as its rounds write it; else a
    // name no waiting backup and no other tab's holds.
    const std::string backupPath =
        autoSaveFolder + TabBackupName(CurrentTabIndex, CurrentNetwork, CurrentFilename, ".trz");
    // A network that failed mid-calculation holds the solver's prepared
    // links and stand-in items: saving it would store a damaged system.
    if (!CurrentNetwork->IsCalculating() &&
        Messages.AskYesNo(TMessageKind::Confirmation,
                          "A backup of your current system is automatically saved periodically in\r\r" +
                              autoSaveFolder.substr(0, autoSaveFolder.size() - 1) + "\r\r" +
                              "Do you wish to also try and save your current system now as " + "\r\r" + backupPath +
                              "?" + "\r\r")) {
        const QFileInfo existing(QString::fromStdString(backupPath));
        // What the folder's permissions keep is left as it is.
        const bool locked = !existing.isSymLink() && existing.exists() && !existing.isWritable();
        try {
            // Never removed before the new one is written: until then it may
            // be the only copy of the tab's work.
            KeepCurrentTabBackupPastTheEnd(backupPath, !locked);
            if (locked)
                Messages.ShowMessage(TMessageKind::Information,
                                     "Autosave of current file failed.\r\rCould not remove existing autosave file.\r\r"
                                     "Please check the file permissions of the AutoSaveFiles folder:\r\r" +
                                         autoSaveFolder.substr(0, autoSaveFolder.size() - 1) + "\r\r");
        } catch (const std::exception &error) {
            Messages.ShowMessage(TMessageKind::Information,
                                 "Autosave of current file failed.\r\rCould not write the file:\r" + backupPath +
                                     "\r\rThe error was: " + error.what());
        }
    }
    Messages.ShowMessage(TMessageKind::Information, "The Tessaran application will now be closed.\r\r"
                                                    "You may then restart Tessaran and continue with your work.\r\r");
    // Closing runs from the event loop, clear of the failed handler.
    QTimer::singleShot(0, this, [this] { close(); });
}

} // namespace tessaran
