#pragma once
// The main window: four network tabs over one drawing viewport, the side
// panels, tool bars and status bar, and the objects every command works on
// (the tab networks, the clipboard network, the renderer, the databases).
// Its methods are spread over NetworkForm_*.cpp by concern.

#include "app/Item_Dialogs.h"
#include "dialogs/Main_Window_Services.h"
#include "app/Network_Tab.h"
#include "app/Print_Images.h"
#include "app/Qt_Dialog_Service.h"
#include "app/Recent_File_Strings.h"
#include "model/FileHeader.h"
#include "model/Fitting_Set_Class.h"
#include "model/Fluid_Class.h"
#include "model/Node_Class.h"
#include "model/Pipe_Class.h"
#include "network/Network_Class.h"
#include "network/Network_States.h"
#include "platform/Fingerprint.h"
#include "platform/Graphics.h"
#include "platform/Metafile.h"

#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QMainWindow>

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QMouseEvent;
class QContextMenuEvent;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTabBar;
class QTimer;
class QToolButton;

namespace tessaran {

class TActionLog;
struct TActionRecord;
class TConfigForm;
class TExamplesForm;
class TFittingSet;
class THelpForm;
class TMetaFileDrawing;
class TFormPDFConfig;
class TPdfReports;
class TPrintingForm;
class TPipeNominalSizeSet;
class TPumpDatabase;
class TRightEdit;
class TSplashScreenForm;
class TStatusBar;
struct TToolChoice;

// The screen image of the drawing: the renderer's picture stretched to the
// view. Mouse handlers of the drawing tools hook in here.
class TNetworkImage : public QWidget {
    Q_OBJECT
public:
    explicit TNetworkImage(QWidget *parent = nullptr);
    QImage Picture;
    std::function<void()> OnResize;
    // A double click arrives as a second press.
    std::function<void(QMouseEvent *)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

public:
    std::function<void(QContextMenuEvent *)> OnContextMenu;
};

class TNetworkForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int MaxTabs = 4;
    static constexpr int TabWidth = 165;
    static constexpr const char *ProgramTitle = " Tessaran v7.40";

    // Messages reach the user through the installed message-and-dialog
    // service; the networks' questions go the same way.
    explicit TNetworkForm(QWidget *parent = nullptr);
    ~TNetworkForm() override;

    // --- start-up and shutdown (NetworkForm.cpp, NetworkForm_Startup.cpp) ---------
    void FormCreate();
    void FormShow();
    void FormInitialise();
    void setWindowSizeToAvailableScreen();
    // A second start of the program brings this window forward, restored
    // from the task bar in the state it had.
    void ComeForward();
    bool FormCloseQuery();
    void FormClose();
    void Exit1Click();
    void About1Click();
    void TimerSplashOffTimer();
    void GlobalExceptionHandler(const std::exception &error);
    void ShowSplashLoadInfo(const std::string &text);
    // Length unit of the current network from the user's country.
    void SetLengthUnitFromCountryCode(const std::string &countryCode);

    // The single command-line argument, opened by the first show.
    std::vector<std::string> CommandLineArguments;
    // The user's country code; the locale's unless a caller sets another.
    std::string CountryCode;

    // --- viewport (NetworkForm_Viewport.cpp) ------------------------------------
    void RefreshScreen(bool ShowGridLines);
    void RefreshScreenImageOnly(bool ShowGridLines);
    void RefreshScreenOnKeyPress(int Key);
    static void ClearNetworkStates(TNetworkStates &TheNetworkStates, TDrawingObjectEnum &CurrentTool);
    void ClearNetworkStates(TNetworkStates &TheNetworkStates);
    static void ImageClear(QImage &TheImage);
    void DrawNetworkImageFromMetaFileAutomatic(int MetaFileFromX, int MetaFileFromY);
    // How often the drawing has been played onto the screen image. A 1000-pipe
    // drawing takes milliseconds a play, so a view change should cost one.
    int NetworkImagePlays = 0;
    void DrawImageFromMetaFile(QImage &TheImage, int MetaFileFromX, int MetaFileFromY, int CaptureWidth,
                               int CaptureHeight);
    int GetMetaFileDrawingX(int NetworkImageX) const;
    int GetMetaFileDrawingY(int NetworkImageY) const;
    void CalcMetaFileDrawingXY(int NetworkImageX, int NetworkImageY, int &MetaFileX, int &MetaFileY) const;
    void CalcSnapToGridXY(int &MetaFileX, int &MetaFileY) const;
    void CalcMetaFileDrawingSnapToGridXY(int NetworkImageX, int NetworkImageY, int &MetaFileX,
                                         int &MetaFileY) const;
    void SetSelectedNodesXYSnapToGrid();
    void NetWorkImageRescale(double NewMetaFileScale, bool ReDrawImage);
    void NetWorkImageRescaleFromIndex(int FromComboboxIndex, int NumIntervals, bool RepaintIntervals);
    void ToolButtonZoomInClick();
    void ToolButtonZoomOutClick();
    void ScaleComboBox1Click();
    void FormMouseWheel(int WheelDelta);
    void ZoomtoFitonScreen1Click();
    void ToolButtonZoomCentreClick() { ZoomtoFitonScreen1Click(); }
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ZoomtoPipe();
    void ZoomtoPipeLeftOfScreen();
    void ZoomtoPipeBottomOfScreen();
    void ZoomtoNode();
    void ZoomtoNodeBottomOfScreen();
    void BitBtnZoomToPipeClick() { ZoomtoPipe(); }
    void BitBtnZoomToNodeClick() { ZoomtoNode(); }
    void ComboBoxPipeIdChange();
    void ComboBoxNodeIdChange();
    int ViewWidth() const;
    int ViewHeight() const;
    // The picture the viewport stretches: the renderer's metafile.
    const TMetafile &DrawingMetaFile() const;

    // --- tabs and chrome (NetworkForm_Tabs.cpp, NetworkForm_Chrome.cpp) ---------
    void SaveNetworkTab(int TabIndex);
    void LoadNetworkTab(int TabIndex);
    void ClearNetworkTab(int TabIndex);
    void CopyNetworkTab(int FromTabIndex, int ToTabIndex);
    // Puts a file name on a tab as the user named the file: an ampersand
    // shows as itself, and the whole name is the tooltip where the tab
    // shortens it.
    void SetTabCaption(int TabIndex, const QString &FileName);
    void NewTabSetPosition(int TheCurrentTabIndex);
    void SwitchToTab(int t);
    void TabControl1MouseDown(const QPoint &position);
    void SpeedButtonNewTabClick();
    void SpeedButtonDeleteTabClick();
    void detachDeleteTabButton();
    int deleteTabButtonRoom() const;
    int TabCount() const;
    void ShowLeftPanel();
    void HideLeftPanel();
    void ButtonLeftMenuCollapse1Click();
    void TabControlLeftMenuChange();
    void StatusBar1DrawPanel(QPainter &painter, int panelIndex, const QRect &rect);
    void TimerStatusBarHintTimer();
    void UpdateDrawingMenuFromNetwork();
    void FormResize();
    void CopyInfoPanelToClipboard();
    void RefillFluidZoneList();
    // Whether the tab's network holds work not in its file: what Save would
    // write differs from what was last saved or opened, whatever command
    // made the difference (an undo back to it makes none).
    bool TabHasUnsavedChanges(int TabIndex) const;
    TNetwork *NetworkOfTab(int TabIndex) const;
    // What Save would write of a network, as a fingerprint.
    static TFingerprint FileImageOf(TNetwork &Network);
    // The network as it is now is what its file holds (saved, opened, made
    // new, or calculated from such).
    void RememberSavedImage(TNetwork *Network);
    // The file image of each tab's network when it was last saved, opened
    // or made new; a network without one (recovered from a backup) holds
    // work saved nowhere.
    std::map<const TNetwork *, TFingerprint> SavedImages;

    // --- drawing tools (NetworkForm_Tools.cpp) -----------------------------------
    void ToolButtonTank1Click();
    void ToolButtonDemandPressureClick();
    void ToolButtonDemandFlowClick();
    void ToolButtonPumpAdd1Click();
    void ToolButtonFittingsAddClick();
    void ToolButtonComponentPressureLossAddClick();
    void ToolButtonFlowControlAddClick();
    void ToolButtonJoint1Click();
    void ToolButtonPipeAdd1Click();
    void ToolButtonHand1Click();
    void ToolButtonCursorArrowClick();
    void ToolButtonDragNodeClick();
    void ToolButtonTextClick();
    void ToolButtonClosePipeClick();
    void ToolButtonSelectionClick();
    void ToolButtonSelection2Click();

    // --- the canvas's mouse (NetworkForm_Mouse.cpp); canvas pixels -----------------
    // Shift state: whether the left button is held, and whether the press is
    // the second of a double click.
    void NetworkImageMouseDown(Qt::MouseButton Button, bool LeftHeld, bool DoubleClick, int X, int Y);
    void NetworkImageMouseMove(bool LeftHeld, int X, int Y);
    void NetworkImageMouseUp(Qt::MouseButton Button, int X, int Y);
    // Keys the window previews; Escape is a right press on the canvas.
    void FormKeyPress(int Key);

    // --- item placement (NetworkForm_Placement.cpp); drawing units ----------------
    void AddTankContainer(int X, int Y, int NodeImageIndex);
    void AddDemandPressure(int X, int Y, int NodeImageIndex);
    void AddDemandFlow(int X, int Y, int NodeImageIndex);
    int AddJoint(int X, int Y, int NodeImageIndex, double Elevation_m);
    bool AddPipeLink(int TheFromNodeId, int ToNodeId);
    void AddPump(int MetaFileX, int MetaFileY, int MetaFileXSnappedToGrid, int MetaFileySnappedToGrid);
    void AddFittings(int MetaFileX, int MetaFileY, int MetaFileXSnappedToGrid, int MetaFileySnappedToGrid);
    void AddComponentPressureLoss(int MetaFileX, int MetaFileY, int MetaFileXSnappedToGrid,
                                  int MetaFileySnappedToGrid);
    void AddFlowControl(int MetaFileX, int MetaFileY, int MetaFileXSnappedToGrid, int MetaFileySnappedToGrid);
    void AddFreeText(int MetaFileX, int MetaFileY, int MetaFileXSnappedToGrid, int MetaFileySnappedToGrid);
    // The pump dialog for the pipe's pump; a pump the user deletes leaves
    // the pipe and empties the undo log.
    void OpenPumpDialog(int PipeId);
    // The item under the mouse in the Show Item Info tool opens its dialog.
    void OpenPipeItemsSelectPopupMenuIfNeeded();
    // The pipe-size database on the highlighted pipe ("Diam?", "Material").
    void BitBtnPipeDiameterClick();
    void BitBtnPipeMaterialClick();
    void BitBtnPipeDefaultsClick();

    // --- pipe menus, zoom to selection, image import (NetworkForm_PipeMenus.cpp) ---
    void ShowFittings1Click();
    void ShowControlValve1Click();
    void ShowComponent1Click();
    void ShowPump1Click();
    // Whether the pipe context menu opens for a right click at a canvas point.
    bool NetworkImageContextPopup(int X, int Y);
    void PreventBackflow1Click();
    void ClosePipe1Click();
    void BitBtnPipePopupMenuClick();
    void ToolButtonZoomSelectionClick();
    void ImportImageClick();
    // Shows a pop-up menu at a screen point and returns the item chosen
    // (already run), or none; tests put a script here.
    std::function<QAction *(QMenu &, const QPoint &)> ExecPopupMenu;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *ShowFittings1 = nullptr, *ShowControlValve1 = nullptr, *ShowComponent1 = nullptr, *ShowPump1 = nullptr;
    // The hover panel's texts for a node or a pipe.
    void UpdatePanelResultNodeInfo(int NodeId);
    void UpdatePanelResultPipeInfo(int PipeId);

    // --- editing commands and the undo log (NetworkForm_Edit.cpp) ----------------
    void ToolButtonUndo1Click();
    void ToolButtonRedo1Click();
    void Undo1Click() { ToolButtonUndo1Click(); }
    void Redo1Click() { ToolButtonRedo1Click(); }
    void Delete1Click();
    void ToolButtonDeleteClick() { Delete1Click(); }
    void MovePipe1Click();

    // --- clipboard and drawing transforms (NetworkForm_Clipboard.cpp) ---
    void createClipboardCommands();
    void Cut1Click();
    void ToolButtonCutClick() { Cut1Click(); }
    void Copy1Click();
    void ToolButtonCopyClick() { Copy1Click(); }
    void Paste1Click();
    void ToolButtonPasteClick() { Paste1Click(); }
    void SetIsometricDrawingMode1Click();
    void SetStandardDrawingMode1Click();
    void ToolButtonIsometricClick();
    void IsometricTankViewFromLeft1Click();
    void IsometricTankViewFromRight1Click();
    void RotateMirror1Click();
    void RotateInvert1Click();
    void SelectionRotate90Degrees1Click();
    void SelectionRotate90Degrees2Click();
    void SelectionMirror1Click();
    void ToolButtonMirrorClick() { SelectionMirror1Click(); }
    void SelectionInvert1Click();
    void ToolButtonInvertClick() { SelectionInvert1Click(); }
    QToolButton *ToolButtonCut = nullptr, *ToolButtonCopy = nullptr, *ToolButtonPaste = nullptr,
                *ToolButtonMirror = nullptr, *ToolButtonInvert = nullptr;
    QToolButton *ToolButtonUndo1 = nullptr, *ToolButtonRedo1 = nullptr, *ToolButtonDelete = nullptr;
    // The item panels' scroller inside the left panel.
    QScrollArea *ScrollBoxLeftPanel = nullptr;
    // The drawing tools, of which one at a time looks pressed.
    QList<QToolButton *> drawingToolButtons() const;
    // Places the red invalid-solution warning clear of the results keys.
    void keepInvalidSolutionBannerInSight();

private:
    void copySelectionToClipboard();
    bool pasteAllowedBeforeDrawingChecks();
    bool pasteAllowedOnDrawing();
    void zoomToFitKeepingScale(int ScaleItemIndex);
    bool selectionToTransform(const char *verb);
    void selectionTransformed();

public:
    // --- hit tests (NetworkForm_HitTests.cpp); drawing units ---------------------
    static bool CheckXYMatch(int X1, int Y1, int X2, int Y2, int tolerance);
    int CheckNodeClick(int X, int Y) const;
    int CheckPipeClick(int X, int Y) const;
    int CheckClosedPipeClick(int X, int Y) const;
    int CheckPumpClick(int X, int Y) const;
    void CheckPipeFittingClick(int X, int Y, int &PipeId, TFittingPosition &FittingPosition) const;
    int CheckPipeComponentPressureClick(int X, int Y) const;
    int CheckTessaranControlClick(int X, int Y) const;
    int CheckPipeTextClick(int X, int Y) const;
    int CheckNodeDemandInClick(int X, int Y) const;
    int CheckNodeDemandOutClick(int X, int Y) const;
    int CheckNodeTextClick(int X, int Y) const;
    int CheckFreeTextClick(int X, int Y) const;
    void CheckBackgroundImageClick(int X, int Y, int &ImageId, int &Handle) const;

    // --- methods the panel, fluid, results and file commands fill --------------
    void UpdatePanelsNode(int NodeId, bool Highlight);
    void UpdatePanelsPipe(int PipeId, bool Highlight);
    void UpdateFluidDisplay(bool UseCurrentPipeIdSelected);
    void UpdatePanelResultsKey();
    void UpdatePanelResultsColorKey();
    void SetResultsMode();
    void SetDesignMode();
    void StatusBarShowCalculationEngine();
    void StatusBarShowPipe(int PipeId);
    void StatusBarShowNode(int NodeId);
    void ClickCalculateTextOnOff();
    void ClearActionLog();
    void LoadFileName(const std::string &FileName);
    void FileNewClick();
    void NewTab1Click();
    // An open results sheet shows the units chosen in the form, unless its
    // caller fills the sheet itself (RefreshOpenSheet false).
    bool OpenConfigForm(TConfigTabs TheTab, TConfigOptions &TheConfigOptions, TNetwork &TheNetwork, bool ResultsMode,
                        bool TickSelectedPipes, bool RefreshOpenSheet = true);

    // --- calculation and results display (NetworkForm_Calculate.cpp, NetworkForm_Results.cpp) ---
    void createCalculationComponents();
    void createResultsKeys();
    void BitBtnCalculateClick();
    void ButtonStopCalculatingClick();
    void TimerCalculatingTimer();
    void BitBtnShowLogClick();
    // Frame delay of the start animation for a number of pipe links.
    static int CalculationAnimationDelay(int NodeLinksCount);
    // Progress timer interval for a number of nodes.
    static int CalculationTimerInterval(int NodeCount);
    void SetSelectionMode();
    // The window or the editing state is in selection mode (the state
    // alone once an edit has reset the current tool).
    bool InSelectionMode() const
    {
        return DrawingObject == DrawingSelection || NetworkStates.DrawingObject == DrawingSelection;
    }
    void StatusBarShowPump(int PipeId);
    void StatusBarShowFitting(int PipeId);
    void StatusBarShowComponent(int PipeId);
    void StatusBarShowFlowControl(int PipeId);
    // The colour key into any image (text size, text colour, axis colour,
    // tick length), and framed with its title into a rectangle of a canvas.
    void DrawResultsColorKey(QImage &Image, int TextSize, TColor TextColor, TColor AxisColor, int TickLength);
    void UpdateResultsColorKeyOnCanvas(class TCanvas &Canvas, int X1, int Y1, int X2, int Y2, int TextSize,
                                       TColor TextColor, TColor AxisColor, int TickLength);
    // Decimals of the canvas key's scale labels for a converted axis maximum.
    static int ColorKeyDecimals(TResultsColorItemEnum Item, double AxisMax);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ResultsColorsSelect();
    void BitBtnResultsTableClick();
    // True from the start of a calculation until its window lock-down ends.
    // The solver lets events through meanwhile: every command that would
    // change the network, or put another one in its place, does nothing.
    bool CalculationRunning = false;
    QPushButton *BitBtnCalculate = nullptr;
    QPushButton *ButtonStopCalculating = nullptr;
    QLabel *LabelCalculating = nullptr, *LabelIterationCount = nullptr;
    QMenu *MainMenuBlank = nullptr;
    QLabel *LabelresultsKeyTitle = nullptr, *LabelResultsKey = nullptr, *LabelColorKeyTitle = nullptr,
           *ImageResultsColors = nullptr;
    QPushButton *BitBtnresultsKeyLabel = nullptr, *BitBtnResultsKeyUnits = nullptr, *BitBtnResultsColorKey = nullptr,
                *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
    class TResultsLogForm *ResultsLogForm = nullptr;
    // The log the checks and the solver write; the results log form shows it.
    TResultsLog CalculationLog, CalculationPrivateLog;
    // --- end of calculation and results display ----------------------------------

    // --- fluid zones and node icons (NetworkForm_Fluids.cpp, NetworkForm_NodeTypes.cpp) ---
    void createFluidCommands();
    void BitBtnFluidClick();
    void ChangeFluid1Click();
    void EditCurrentFluid1Click();
    void CreateNewFluidZone1Click();
    void DeleteCurrentFluidZone1Click();
    void ChangeColorforthisFluid1Click();
    void SelectAddPipestothisFluidZone1Click();
    void OnOffShowColorforthisFluidZone1Click();
    void ResetFluidZonestoDefaultColors1Click();
    void ComboBoxFluidZoneClick(int Index);
    void ComboBoxFluidZoneDrawItem(QPainter &Painter, int Index, const QRect &Rect);
    void ComboBoxFluidZoneMouseEnter();
    void ComboBoxFluidZoneMouseLeave();
    void ChangeFluidZone1Click();
    // FluidZone1Click to FluidZone20Click: the highlighted pipe into that zone.
    void FluidZoneClick(int Zone);
    // "Zone 2: Water [998 kg/m3 at 0.0bar.g, 20°C]"
    std::string FluidZoneText(int Zone) const;
    bool FluidChanged = false;      // the last fluid dialog took a fluid
    bool CreatingFluidZone = false; // the fluid dialog is open for a new zone
    QPushButton *BitBtnFluid = nullptr;
    QLineEdit *EditFluid = nullptr;
    QMenu *PopupMenuFluids = nullptr;
    QMenu *Fluid1 = nullptr;
    QMenu *ChangeFluidZone1 = nullptr;
    std::array<QAction *, TNetwork::MaxFluidZones + 1> FluidZoneItems{}; // 1-based

    // The node icon chooser over the node panel.
    void createNodeTypeChooser();
    void ButtonTankTypeClick();
    void ListBoxNodeTypesDrawItem(QPainter &Painter, int Index, const QRect &Rect);
    void ListBoxNodeTypesClick(int Index);
    void ListBoxNodeTypesMouseMove();
    void PanelTankTypesMouseLeave() {}
    void ComboBoxIconSizeChange();
    void BitBtnNodeLiquidColorClick();
    void BitBtnSavePumpIconClick();
    QWidget *PanelIconSize = nullptr;
    QComboBox *ComboBoxIconSize = nullptr;
    QPushButton *BitBtnNodeLiquidColor = nullptr;
    QListWidget *ListBoxNodeTypes = nullptr;
    QPushButton *BitBtnSavePumpIcon = nullptr;
    // --- end of fluid zones and node icons ------------------------------------------

    // --- file commands (NetworkForm_Files.cpp) ---------------------------------------
    void createFileCommands();
    void Open1Click();
    void Save1Click() { SaveFile(); }
    void ToolButtonSaveClick() { SaveFile(); }
    void SaveAs1Click() { SaveFileAs(); }
    void SaveFile();
    void SaveFileAs();
    // The recent-file item at this index of the File menu was chosen.
    void RecentFileStringsClick(int MenuIndex);
    void OpenRecoverfromAutosaveFiles1Click();
    void PurgeAutoSavedFiles1Click();
    void TimerAutoSaveTimer();
    // Writes the automatic saves now without a word, as the program ends
    // because the session does (a termination signal): every tab with
    // unsaved changes is kept, then a value typed and not yet confirmed in
    // one of the window's boxes is taken as a close takes it and kept too.
    // Nobody answers a box from then on (SetNobodyToAnswer): what a box
    // would say goes to the error output.
    void AutoSaveBeforeEnding();
    // Reads the recent-file list and shows it on the File menu (start-up).
    void LoadRecentFileList();
    // A file loaded or saved joins the recent-file list, which is written
    // and shown again; raises when the list file cannot be written.
    void AddRecentFile(const std::string &FileName);
    // Where the current network is saved automatically.
    std::string AutoSaveFileName() const;
    // The current file's name without folder and extension, or the "No Name"
    // its tab shows when it was never saved.
    std::string VisibleFileBaseName() const;
    // BaseName + Ending as a backup's file name, which the file system takes
    // (with the temporary name of its save) whatever the length of BaseName:
    // too long, it is cut where a character begins and marked so that two
    // long names stay apart.
    static std::string FittedBackupName(const std::string &BaseName, const std::string &Ending);
    // One automatic save for each network that has one: the current tab's
    // always, under AutoSaveFileName(), and every other tab's with unsaved
    // changes; names that would be the same, or that a backup of an earlier
    // session holds, get the tab's number.
    struct TAutoSaveTarget {
        TNetwork *Network;
        std::string Path;
        std::string Origin; // the tab's file, empty when never saved
        bool Unsaved = false;
    };
    std::vector<TAutoSaveTarget> AutoSaveTargets(bool OnlyUnsaved) const;
    void autoSave(bool OnlyUnsaved, bool Quiet);
    // Called with each file a round of automatic saves is about to write,
    // and with none after the last, so that a test can stop a round at any
    // step (or make a write fail) and see what the folder then holds.
    std::function<void(const std::string &File)> BackupRoundStep;
    // A backup in the AutoSaveFiles folder that holds work saved nowhere
    // else: its file name there and the file its network came from (empty
    // for a network never saved).
    struct TPendingBackup {
        std::string Name;
        std::string Origin;
        // The tab's network this session wrote it for; none for a backup
        // of an earlier session.
        const TNetwork *Network = nullptr;
        // When the work it holds was made: written again unchanged (a round
        // with nothing new, the session ending), it keeps this time; work
        // recovered keeps the time of the work recovered (RecoveredTabs).
        // The record carries it; a record line without one gives the file's.
        QDateTime Written{};
        // A digest of the bytes this session last wrote there, by which a
        // write of the same work is known.
        QByteArray Content{};
        // Recovered work saved since under another name (Origin): the file
        // it was recovered from, which it may still be written over, and
        // when the work recovered from it was made (Written is the time of
        // the work the backup holds).
        std::string OwnFile{};
        QDateTime OwnFileWritten{};
    };
    // Left by earlier sessions that did not end normally and not yet
    // recovered, or written by the exception handler: nothing writes over
    // them or removes them but a purge.
    std::vector<TPendingBackup> EarlierBackups;
    // Written by this session for tabs with unsaved changes, or recovered
    // into a tab, one a tab; a tab keeps its backup's name while it waits.
    // A session that ends normally has asked about every one of them and
    // lets them go.
    std::vector<TPendingBackup> SessionBackups;
    // The record of pending backups kept beside them (read at start-up).
    void ReadBackupRecord();
    void WriteBackupRecord(bool WithSessionBackups);
    // A record that is there but cannot be read may list backups still
    // waiting: it is left as it is, and no backup file is written over.
    bool BackupRecordUnreadable = false;
    // The work a tab's backups held is saved, or given up on purpose
    // (discarded, or another file opened over it): they wait no longer, and
    // the record says so at once.
    void ReleaseBackupsOf(const TNetwork *Network);
    // Temporaries that killed automatic saves left in the folder (start-up).
    void RemoveTemporariesOfKilledBackups();
    // At start-up: backups of a session that did not end are there; says so
    // once, naming each with its file and time, and offers the recovery
    // command.
    void OfferRecoveryOfEarlierBackups();
    // A backup file just opened into the current tab: the tab stands for the
    // file the backup came from (or for no file), holds unsaved changes, and
    // the backup stays recorded as the tab's own until its work is saved or
    // given up.
    void TakeOverRecoveredBackup(const std::string &BackupPath);
    // The digest a backup's entry keeps of the bytes written there.
    static QByteArray BackupDigest(const std::vector<std::uint8_t> &Bytes);
    // Writes one tab's backup at Path (a temporary, renamed over it) and
    // returns the record's entry for it. The time of its work: for a tab
    // recovered, the time of the work recovered, whatever was done to it
    // since; else the time the tab's entry gives while the bytes are the
    // same as that entry's, or the time of this write. Raises when not
    // written, leaving what Path held.
    TPendingBackup WriteTabBackup(const TNetwork *Network, const std::string &Path, const std::string &Origin,
                                  const std::vector<std::uint8_t> &Bytes);
    // The exception handler's backup of the current tab, at Path (when
    // Write), as a round writes it: afterwards the tab's backup, this one or
    // the last good one before it when this is not written, is kept past
    // the close that follows, and the record says so. Raises when not
    // written.
    void KeepCurrentTabBackupPastTheEnd(const std::string &Path, bool Write);
    // The name a tab's backup takes in the AutoSaveFiles folder: the one its
    // recorded backup has while that waits, else the file's name with
    // Ending, or with the tab's number where that name is held by a backup
    // that waits, by another tab's, or by one Taken says is taken.
    std::string TabBackupName(int Tab, const TNetwork *Network, const std::string &FileName, const std::string &Ending,
                              const std::function<bool(const std::string &)> &Taken = {}) const;
    // A tab recovered from a backup, until its work is written to the file
    // it came from or given up (a copy saved under another name ends
    // nothing): its first Save names the file it writes over, and never
    // makes a file that is not there without asking where. Whatever is done
    // to it meanwhile (edits, a calculation, a Save As elsewhere), it holds
    // the work of Written and nothing saved in its file since: every backup
    // of it carries that time and that file, and every save over that file
    // says when the file is later.
    struct TRecoveredTab {
        const TNetwork *Network = nullptr;
        // The file the backup's record names, even where another tab holds
        // it and this tab stands for no file.
        std::string Origin;
        QDateTime Written{};
        // The time of the work the backup held: a save over any other file
        // saved after it says so. For a backup of work saved under another
        // name it is later than Written.
        QDateTime WorkWritten{};
        // The files this tab has written since, each with its time then:
        // while a file is as the tab left it, it holds nothing later.
        std::vector<std::pair<std::string, QDateTime>> FilesWritten{};
    };
    std::vector<TRecoveredTab> RecoveredTabs;
    const TRecoveredTab *RecoveredWorkOf(const TNetwork *Network) const;
    // The tab other than the current one that holds this file, or 0.
    int OtherTabHoldingFile(const std::string &FileName) const;
    // One file, one tab: says that the file is open on that tab, where Open
    // goes and onto which Save As writes nothing.
    void SayFileIsOnAnotherTab(int Tab, const std::string &FileName);
    // While the calculate command runs, the network as the person left it
    // when it began: the solver works on the network itself, so a backup
    // taken meanwhile (the timer, the session ending) writes this instead.
    class TBackupBeforeCalculation {
    public:
        TBackupBeforeCalculation(TNetworkForm &Form, TNetwork &Network);
        ~TBackupBeforeCalculation();
        TBackupBeforeCalculation(const TBackupBeforeCalculation &) = delete;
        TBackupBeforeCalculation &operator=(const TBackupBeforeCalculation &) = delete;

    private:
        TNetworkForm &form_;
    };
    const TNetwork *NetworkBeingCalculated = nullptr;
    std::vector<std::uint8_t> NetworkBeforeCalculation;
    TFingerprint NetworkImageBeforeCalculation{};
    std::unique_ptr<TRecentFileStrings> RecentFileStrings;
    QAction *FileNew1 = nullptr, *NewTab1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr,
            *OpenRecoverfromAutosaveFiles1 = nullptr, *PurgeAutoSavedFiles1 = nullptr;
    std::array<QAction *, 4> RecentFile{}; // RecentFile1 to RecentFile4
    QToolButton *ToolButtonNewGrid = nullptr, *ToolButtonLoad = nullptr, *ToolButtonSave = nullptr;
    QWidget *PanelClickCalculateText = nullptr;
    QLabel *LabelClickCalculateText = nullptr;
    // --- end of file commands ----------------------------------------------------------

    // --- options and units commands (NetworkForm_Options.cpp) --------------------
    void createOptionCommands();
    void RefreshAfterOptions(bool WithFluidDisplay);
    void ChangeUnits1Click();
    void ToolButtonConfigureUnitsClick();
    void BitBtnUnitsClick();
    void Preferences1Click();
    void ConfigureLabelling1Click();
    void ToolButtonConfigureLabellingClick();
    void ToolButtonDefaultPipeClick();
    void ChangeDefaultPipeData1Click();
    void BitBtnAlterDefaultsClick();
    void ToolButtonAdjustPipesClick();
    void ToolButtonAdjustNodesClick();
    void ToolButtonCalculationsClick();
    void ImperialUnits1Click();
    void MetricUnits1Click();
    void changeUnitSystem(bool Imperial);
    void RadioButtonImperialUnitsClick();
    void RadioButtonMetricUnitsClick();
    void EditGridClick();
    void EditGrid2Click();
    void ToolButtonEditGridClick();
    void ToolButton6Click();
    void ToolButton8Click();
    // True while code sets the Imperial/Metric buttons: the units commands do nothing.
    bool UnitsRadioSilent = false;
    bool AskBeforeUnitsChange = true;
    TConfigForm *ConfigForm = nullptr; // a child window, made at its first opening and kept to exit
    QAction *ChangeUnits1 = nullptr, *ImperialUnits1 = nullptr, *MetricUnits1 = nullptr, *Preferences1 = nullptr,
            *ConfigureLabelling1 = nullptr, *ChangeDefaultPipeData1 = nullptr;
    QToolButton *ToolButtonConfigureUnits = nullptr, *ToolButtonConfigureLabelling = nullptr,
                *ToolButtonDefaultPipe = nullptr, *ToolButtonAdjustPipes = nullptr, *ToolButtonAdjustNodes = nullptr,
                *ToolButtonCalculations = nullptr, *ToolButtonEditGrid = nullptr, *ToolButton6 = nullptr,
                *ToolButton8 = nullptr;
    QPushButton *BitBtnUnits = nullptr;
    // --- end of options and units commands ------------------------------------------
    // --- results sheet (NetworkForm_ResultsSheet.cpp) -----------------------------
    // Opens the results sheet on the current network's tables (results mode
    // only); the "Results Sheet" button's work before its pause and redraw.
    void ShowResultsSheet();
    // The sheet's row follows the drawing's selection (results mode only).
    void ResultsSheetShowPipe(int PipeId);
    void ResultsSheetShowNode(int NodeId);
    void ResultsSheetShowSelected();
    // An open sheet fills its page again in the current network's units.
    void ResultsSheetShowUnits();
    // Back to design mode: the sheet closes.
    void CloseResultsSheet();
    // A tab switch: the sheet reopens on the tab's network, page and column
    // widths when the tab had it open, else it hides.
    void ResultsSheetFollowTab();
    // The sheet window, made at its first use and kept to exit.
    class TFormResults *ResultsSheetForm();
    class TFormResults *resultsSheet_ = nullptr;
    std::shared_ptr<class TResultsSheetHost> resultsSheetHost_;
    // --- end of results sheet ---------------------------------------------------------
    // --- PDF reports (NetworkForm_Reports.cpp) ------------------------------------
    void createReportCommands();
    void CreatePDFSystemDrawingClick();
    void CreatePDFCustomizedReportClick();
    bool PDFCreateFileSystemDrawing(const std::string &PDFfilename);
    bool PDFCreateFileSpreadsheetResults(const std::string &PDFfilename, const TReportOptions &TheReportOptions);
    // The report generators with their PDF engine, and the report options
    // dialog with the work grid; both made on first use.
    TPdfReports &PdfReports();
    TFormPDFConfig &FormPDFConfig();
    QAction *CreatePDFSystemDrawing = nullptr;
    std::shared_ptr<TPdfReports> pdfReports_;
    TFormPDFConfig *formPDFConfig_ = nullptr;

    // --- state ------------------------------------------------------------------
    bool FormInitialised = false;
    std::array<std::unique_ptr<TNetwork>, MaxTabs + 1> Networks; // 1-based
    std::array<TNetworkTab, MaxTabs + 1> NetworkTabs;            // 1-based
    int CurrentTabIndex = 1;
    std::string CurrentFilename;
    std::string CurrentFileDir;
    std::string WindowTitle;

    TNetwork *CurrentNetwork = nullptr;
    TNetworkStates NetworkStates;
    TDrawingObjectEnum DrawingObject = DrawingNone;
    bool ResultsMode = false;
    int MetaFileOffsetX = 0;
    int MetaFileOffsetY = 0;
    double MetaFileScale = 1.0;
    int SavedScaleItemIndex = 8;
    int DragStatus = 0;
    int DragNodeId = 0;
    TColor lastFreeTextColor = 0;
    int lastFreeTextSize = 7;
    TFontStyles lastFreeTextStyle;
    int lastFreeTextAngle = 0;
    TColor StatusBarDefaultColor = 0xFFFAF1;
    TColor StatusBarHintColor = 0xFFFAF1;
    bool AutoSaveErrorShown = false;
    bool PDFFirstReportPending = false;
    // The user's data folder could be made and written at start-up; when not,
    // that one message stands for every file the program keeps there.
    bool UserFolderWritable = true;
    bool RecentFilesErrorShown = false;

    std::unique_ptr<TNetwork> ClipboardNetwork;
    bool CopyBufferFilled = false;
    std::array<TNode, 3> ScratchNodes;
    std::array<std::unique_ptr<TPipe>, 2> ScratchPipes;
    TFluid ScratchFluid;
    std::unique_ptr<TPumpDatabase> PumpDatabase;
    TFileHeader FittingsFileHeader;
    std::unique_ptr<TFittingSet> FittingSet;
    std::unique_ptr<TPipeNominalSizeSet> PipeNominalSizeSet;
    std::unique_ptr<TMetaFileDrawing> MetaFileDrawing; // the one renderer, the whole sheet
    QImage OffScreenImage;
    std::array<QCursor, 18> Cursors; // slots 2 to 17 are the tools' own

    // What the results windows showed for the current tab (the results log
    // and results sheet keep it while they are open).
    std::string MemoLogText;
    std::string LabelResultsMessageText;
    std::string LabelResultsMessage2Text;
    bool FormResultsVisible = false;
    int ResultsSheetTabIndex = 0;
    std::array<int, TNetworkTab::ResultsSheetColumns> ResultsSheetColWidths{};
    // The results sheet window, when one exists: zooming keeps items clear of it.
    QWidget *FormResults = nullptr;

    // --- node and pipe panels (NetworkForm_Panels.cpp) ---
    void createPanelControls();
    void layOutItemPanels();
    void FillPipeColorList();
    void UpdatePanelsNodeImage(TNode &TheNode, TColor TheBgColor);
    void UpdatePanelsNodeImageClear(TColor TheBgColor);
    void TimerNodePanelHighlightTimer();
    void TimerPipePanelHighlightTimer();
    void EditNodeNameChange();
    void EditPipeNameChange();
    void MemoNodeNotesChange();
    void MemoPipeNotesChange();
    void RightEditPipeLengthChange();
    void RightEditPipeDiameterChange();
    void RightEditPipeRoughnessChange();
    void RightEditSurfacePressureChange();
    void RightEditLiquidLevelChange();
    void RightEditTankElevationChange();
    void RightEditJointElevationChange();
    void RightEditDemandOutFlowChange();
    void RightEditDemandInFlowChange();
    void ComboBoxNodeTypeChange();
    void BitBtnPipeFittingsClick();
    void BitBtnPumpClick();
    void BitBtnComponentPressureClick();
    void BitBtnFlowControlClick();
    void CheckBoxCalcFittingsClick();
    void CheckBoxCalcComponentPressureClick();
    void CheckBoxCalcFlowControlClick();
    void CheckBoxCalcPumpClick();
    void BitBtnDemandOutFlowClick();
    void BitBtnDemandInFlowClick();
    void BitBtnReversePipeClick();
    void ComboBoxPipeColorsClick(int Index);
    void PanelNodeHeaderClick();
    void PanelNodeDetailSupplyClick();
    void PanelNodeDetailJointClick();
    void PanelPipesClick();
    void UpDownPipeClick(bool Up);
    void UpDownNodeClick(bool Up);
    // The line colours and widths of the pipe colour list: entry i is colour
    // i mod 6 at width i div 6.
    static constexpr std::array<TColor, 6> PipeLineColors = {0x000000, 0x008080, 0x0000FF, 0x00FF00, 0xFFB000, 0xC0C0C0};
    static constexpr std::array<int, 3> PipeLineWidths = {0, 3, 5};
    QLabel *LabelNodeName = nullptr, *LabelSymbol = nullptr, *LabelNodeType = nullptr, *LabelSurfacePressure = nullptr,
           *LabelSurfacePressureUnits = nullptr, *LabelLiquidLevel = nullptr, *LabelLiquidLevelUnits = nullptr,
           *LabelElevation = nullptr, *LabelElevationUnits = nullptr, *ImageTankGas1 = nullptr,
           *LabelJointElevation = nullptr, *LabelJointElevationUnits = nullptr, *LabelDemandOutFlow = nullptr,
           *LabelDemandOutFlowUnits = nullptr, *LabelDemandInFlow = nullptr, *LabelDemandInFlowUnits = nullptr,
           *LabelNodeNotes = nullptr, *LabelPipeName = nullptr, *LabelPipeLength = nullptr,
           *LabelPipeDiameter = nullptr, *LabelPipeRoughness = nullptr, *LabelPipeLengthUnits = nullptr,
           *LabelPipeDiameterUnits = nullptr, *LabelPipeRoughnessUnits = nullptr, *LabelPipeSize = nullptr,
           *LabelPipeMaterial = nullptr, *LabelPipeSchedule = nullptr,
           *LabelInclude = nullptr;
    QPushButton *ButtonTankType = nullptr, *BitBtnDemandOutFlow = nullptr, *BitBtnDemandInFlow = nullptr,
                *BitBtnPipeDiameter = nullptr, *BitBtnPipeMaterial = nullptr, *BitBtnPipeDefaults = nullptr,
                *BitBtnAlterDefaults = nullptr, *BitBtnPipePopupMenu = nullptr, *BitBtnPipeFittings = nullptr,
                *BitBtnComponentPressure = nullptr, *BitBtnFlowControl = nullptr, *BitBtnPump = nullptr;
    QCheckBox *CheckBoxCalcFittings = nullptr, *CheckBoxCalcComponentPressure = nullptr,
              *CheckBoxCalcFlowControl = nullptr, *CheckBoxCalcPump = nullptr;
    TRightEdit *RightEditDemandOutFlow = nullptr, *RightEditDemandInFlow = nullptr;
    QToolButton *UpDownNodeUp = nullptr, *UpDownNodeDown = nullptr, *UpDownPipeUp = nullptr,
                *UpDownPipeDown = nullptr, *ToolButtonZoomSelection = nullptr;
    // --- end of node and pipe panels ------------------------------------------------

    // --- components (named as the design names them) ---------------------------
    QWidget *ToolBar1 = nullptr;
    QWidget *ToolBar2 = nullptr;
    QWidget *PanelDrawingToolbar = nullptr;
    QToolButton *ToolButtonZoomIn = nullptr;
    QToolButton *ToolButtonZoomOut = nullptr;
    QToolButton *ToolButtonZoomCentre = nullptr;
    QToolButton *ToolButtonIsometric = nullptr;
    QComboBox *ScaleComboBox1 = nullptr;
    QRadioButton *RadioButtonImperialUnits = nullptr;
    QRadioButton *RadioButtonMetricUnits = nullptr;
    QPushButton *BitBtnLoadExamples = nullptr;
    QPushButton *BitBtnNextExample = nullptr;
    QPushButton *BitBtnQuickStartGuide = nullptr;
    QFrame *ToolButtonExampleSystemSeparator = nullptr;
    QPushButton *BitBtnResultsTable = nullptr;
    QPushButton *BitBtnResultsPDF = nullptr;
    QPushButton *BitBtnShowLog = nullptr;
    QLabel *ImageTessaranLogo = nullptr;
    QLabel *ImageDrawCursorType = nullptr;

    QWidget *TabRow = nullptr;
    QTabBar *TabControl1 = nullptr;
    QToolButton *SpeedButtonNewTab = nullptr;
    QToolButton *SpeedButtonDeleteTab = nullptr;

    QWidget *LeftPanel1 = nullptr;
    QPushButton *ButtonLeftMenuCollapse1 = nullptr;
    QTabBar *TabControlLeftMenu = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QWidget *PanelNodeHeader = nullptr;
    QWidget *PanelTankTypes = nullptr;
    QWidget *PanelNodeDetailSupply = nullptr;
    QWidget *PanelNodeDetailJoint = nullptr;
    QWidget *PanelNodeNotes = nullptr;
    QWidget *PanelPipes = nullptr;
    QLineEdit *EditNodeName = nullptr;
    QComboBox *ComboBoxNodeType = nullptr;
    QComboBox *ComboBoxNodeId = nullptr;
    QPushButton *BitBtnZoomToNode = nullptr;
    QLabel *ImageNodeSymbol = nullptr;
    TRightEdit *RightEditSurfacePressure = nullptr;
    TRightEdit *RightEditLiquidLevel = nullptr;
    TRightEdit *RightEditTankElevation = nullptr;
    TRightEdit *RightEditJointElevation = nullptr;
    QLabel *ImageTank1 = nullptr;
    QLabel *ImageTank1Empty = nullptr;
    QLabel *ImageEndPressure = nullptr;
    QPlainTextEdit *MemoNodeNotes = nullptr;
    QLineEdit *EditPipeName = nullptr;
    QComboBox *ComboBoxPipeId = nullptr;
    QPushButton *BitBtnZoomToPipe = nullptr;
    TRightEdit *RightEditPipeLength = nullptr;
    TRightEdit *RightEditPipeDiameter = nullptr;
    TRightEdit *RightEditPipeRoughness = nullptr;
    QPlainTextEdit *MemoPipeNotes = nullptr;
    QPushButton *BitBtnReOpenPipe = nullptr;
    QPushButton *BitBtnShutOff = nullptr;
    QPushButton *BitBtnReversePipe = nullptr;
    QFrame *Bevel1 = nullptr;
    QFrame *Bevel2 = nullptr;
    QComboBox *ComboBoxPipeColors = nullptr;
    QComboBox *ComboBoxFluidZone = nullptr;
    QWidget *PanelResultInfo = nullptr;
    QLabel *LabelInfoTitle = nullptr;
    QLabel *LabelInfo1 = nullptr;
    QWidget *PanelResultsKey = nullptr;
    QWidget *PanelResultsColorKey = nullptr;
    QWidget *PanelCalculating = nullptr;
    QWidget *PanelCalculating2 = nullptr;
    QGroupBox *GroupBoxCalculating = nullptr;
    QLabel *LabelCalculatingUpdate = nullptr;
    QWidget *PanelInvalidSolution = nullptr;

    QWidget *ScrollBox1 = nullptr;
    TNetworkImage *NetworkImage = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QScrollBar *ScrollBar2 = nullptr;
    TStatusBar *StatusBar1 = nullptr;

    QMenu *File1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *About1 = nullptr;
    QAction *ZoomtoFitonScreen1 = nullptr;
    QAction *CreatePDFCustomizedReport = nullptr;
    QAction *Undo1 = nullptr, *Redo1 = nullptr, *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr,
            *Delete1 = nullptr;
    QAction *SelectionRotate90Degrees1 = nullptr, *SelectionRotate90Degrees2 = nullptr,
            *SelectionMirror1 = nullptr, *SelectionInvert1 = nullptr;
    QAction *EditGrid = nullptr, *EditGrid2 = nullptr;
    QAction *SetStandardDrawingMode1 = nullptr, *SetIsometricDrawingMode1 = nullptr,
            *IsometricTankViewFromLeft1 = nullptr, *IsometricTankViewFromRight1 = nullptr,
            *RotateMirror1 = nullptr, *RotateInvert1 = nullptr;

    QToolButton *ToolButtonCursorArrow = nullptr, *ToolButtonHand1 = nullptr, *ToolButtonTank1 = nullptr,
                *ToolButtonPipeAdd1 = nullptr, *ToolButtonJoint1 = nullptr, *ToolButtonDemandPressure = nullptr,
                *ToolButtonDemandFlow = nullptr, *ToolButtonPumpAdd1 = nullptr, *ToolButtonFittingsAdd = nullptr,
                *ToolButtonComponentPressureLossAdd = nullptr, *ToolButtonFlowControlAdd = nullptr,
                *ToolButtonDragNode = nullptr, *ToolButtonText = nullptr, *ToolButtonClosePipe = nullptr,
                *ToolButtonSelection = nullptr, *ToolButtonSelection2 = nullptr;
    std::vector<QPixmap> ImageListCursorTypes;

    QTimer *TimerAutoSave = nullptr;
    QTimer *TimerSplashOff = nullptr;
    QTimer *TimerNodePanelHighlight = nullptr;
    QTimer *TimerPipePanelHighlight = nullptr;
    QTimer *TimerStatusBarHint = nullptr;
    QTimer *TimerCalculating = nullptr;

    TSplashScreenForm *SplashScreenForm = nullptr;
    TDialogSeam Messages;
    // The one undo log of all tabs.
    std::unique_ptr<TActionLog> ActionLog;
    // The item and pump dialogs; none installed opens nothing.
    TItemDialogs *ItemDialogs = nullptr;
    // Where the last press was, drawing units: the anchor of panning.
    int PressPointX = 0, PressPointY = 0;
    // The editor state when a selection move started: its rectangle is the
    // rectangle before the move.
    TNetworkStates SelectionMoveStart;
    // The drawing's overlaps when selection mode began (drawingOverlaps).
    std::set<std::pair<int, int>> OverlapsBeforeSelection;
    // The position along the pipe of the fittings under the last press.
    TFittingPosition PressFittingPosition = EntryFitting;

    // --- printing, screen images, examples, e-mail, documents and help -----------
    // (NetworkForm_Printing.cpp)
    void createPrintingCommands();
    void Print1Click();
    void ToolButtonPrintClick() { Print1Click(); }
    void PrintSetup2Click();
    void PrintImageDisplayedOnScreen(const std::string &PageHeading, int PagesWide, int PagesHigh);
    void SaveScreenImage1Click();
    void SaveScree1Click();
    void OpenExamples1Click();
    void ReviewExampleSystems1Click() { OpenExamples1Click(); }
    void BitBtnLoadExamplesClick() { OpenExamples1Click(); }
    void BitBtnNextExampleClick();
    void Emai1Click();
    void ToolButtonEmailClick() { Emai1Click(); }
    void EmailScreenImage1Click();
    void ToolButtonEmailScreenClick() { EmailScreenImage1Click(); }
    void Contents1Click();
    void Index1Click();
    void OpenDocumentCommand(int DocumentIndex);
    void ImageTessaranLogoClick();
    void GoToWebSite1Click();
    // The visible sheet area drawn onto an image of the given width.
    QImage VisibleDrawingImage(int ImageWidth, int ImageHeight);
    std::unique_ptr<TPrinterJob> Printer;
    TPrintingForm *PrintingForm = nullptr;
    TExamplesForm *ExamplesForm = nullptr;
    THelpForm *HelpForm = nullptr;
    // Draws the results colour key into an image (text size, text colour,
    // axis colour, tick length); set by the results display.
    std::function<void(QImage &, int, TColor, TColor, int)> UpdateResultsColorKey;
    // --- end of printing block ----------------------------------------------------

    // What the dialogs and pump forms may ask of this window.
    TMainWindowServices &Services();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool ownedByMainWindow(const QObject *object) const;
    bool heldBackWhileCalculating(QObject *watched, QEvent *event) const;

private:
    void createComponents();
    void createMenus();
    void createToolBars(QWidget *parent);
    void createTabRow(QWidget *parent);
    void createLeftPanel(QWidget *parent);
    void createDrawingArea(QWidget *parent);
    void createTimers();
    void createToolButtons();
    // With no printer installed, asks for a PDF file to print to; false when
    // the user cancels.
    bool chooseOutputWhenNoPrinter();
    bool printingToPdfFile_ = false;
    // The tool bars' pictures, names, menus and keys (NetworkForm_ToolBars.cpp).
    void createDesktopLayout();
    void arrangeLeftPanel();
    // Lays the left panel out again at once after parts of it are shown or hidden.
    void settleLeftPanel();
    void createEditToolButtons();
    void arrangeToolBars();
    void dressToolButtons();
    void assignStandardKeys();
    void loadCursorTypeImages();
    void showToolCursorImage(int imageIndex);
    void flashStatusBarHint();
    void chooseTool(const TToolChoice &choice, int clearing, bool refreshWholeWindow);
    void applyStartUpColours();
    void applyLeftPanelGeometry();
    void loadFittingsDatabase();
    void loadPipeTables();
    // Start-up messages wait until the splash window is gone: above it, they
    // would be hidden behind it.
    void startUpMessage(TMessageKind kind, const std::string &text);
    void showStartUpMessages();
    bool collectingStartUpMessages_ = false;
    std::vector<std::pair<TMessageKind, std::string>> startUpMessages_;
    // Event filters on the window's widgets that call back into the window.
    // Destroying the widgets still sends them events (children removed,
    // focus lost) once this object is no longer a TNetworkForm, so the
    // destructor removes these filters first.
    template <typename Filter>
    Filter *windowEventFilter(Filter *filter)
    {
        windowEventFilters_.emplace_back(filter);
        return filter;
    }
    std::vector<QPointer<QObject>> windowEventFilters_;
    void renderNetwork(bool ShowGridLines);
    void refreshPanels();
    bool handlePanelEditorTab(QObject *editor);
    void repaintNetworkImage();
    // Mouse helpers (NetworkForm_Mouse.cpp).
    void mouseDownLeft(int rawX, int rawY, int snappedX, int snappedY, bool nearGrid, bool doubleClick);
    void mouseDownRight(int rawX, int rawY);
    void pipeDrawingPress(int rawX, int rawY, int snappedX, int snappedY, bool nearGrid);
    void markChangedByDialog();
    void showItemInfoPress(int rawX, int rawY, int snappedX, int snappedY, bool doubleClick);
    void startPan(int code, int rawX, int rawY);
    void panTo(int X, int Y);
    void updateHoverPanel(int X, int Y, int rawX, int rawY);
    void showResultsModeStatus();
    void openPipeSizeDatabase(bool DisplayChangeMaterial);
    // Placement helpers (NetworkForm_Placement.cpp).
    bool nodeTooCloseToScaledNode(int X, int Y) const;
    void addNodeOfType(int X, int Y, int NodeImageIndex, bool tank);
    void splitPipeAtJoint(int pipeId, TNode &joint, int &jointId);
    int pipeForItemPlacement(int rawX, int rawY, int snappedX, int snappedY, const char *sameNodeText,
                             const char *blankText);
    double percentageAlongPipe(int pipeId, int rawX, int rawY) const;
    void placePump(int pipeId, int rawX, int rawY);
    void info(const std::string &text);
    bool ask(const std::string &text);
    bool refuseSaveDuringSelection();
    // The example chosen is another tab's file: said, and that tab shown.
    // True then.
    bool goToTabHoldingExample();
    void rememberSavedFile(const std::string &path);
    const TFluid &nodeFluid(int NodeId) const;
    // Takes back the records of the newest undo group and forgets them.
    void withdrawLastActionGroup();
    void undoActionGroup();
    void applyActionRecord(const TActionRecord &r, bool undo);
    void restoreLoggedNode(const TActionRecord &r);
    void showAfterUndoOrRedo();
    void deleteSelection();
    // The moving tools (NetworkForm_Drag.cpp).
    void dragPress(int rawX, int rawY);
    bool percentAlong(int pipeId, int rawX, int rawY, double &percent, bool &reversed) const;
    void dragMove(int X, int Y, int rawX, int rawY);
    void dragImageHandle(int mx, int my);
    void dropNode(int rawX, int rawY);
    void selectionPress(int rawX, int rawY);
    void selectionDropOrLeave();
    std::set<std::pair<int, int>> drawingOverlaps() const;
    bool selectionMadeAnOverlap() const;
    bool leaveSelectionModeFirst();
    void selectionMove(int X, int Y, bool LeftHeld, int rawX, int rawY);
    void selectionRelease();
    void fluidZonePress(int X, int Y, int rawX, int rawY);
    void fluidZoneMove(int X, int Y, int rawX, int rawY);
    void fluidZoneRelease();
    int pressCanvasX_ = 0, pressCanvasY_ = 0;
    void createPipeMenus();
    bool mouseDownRunning_ = false;
    int toolCursorPicture_ = -1;
    bool zoomToItemAt100(bool pipe, int &itemX, int &itemY);
    // While a view change is made in steps (both scroll bars, a scale, the
    // item's place), each step's draw of the screen image waits: the image is
    // drawn once, with the last step's offsets, when the change is done or
    // when the image is shown on the screen in between.
    class THeldImageDraws;
    int imageDrawsHeld_ = 0;
    bool imageDrawWanted_ = false;
    int wantedDrawX_ = 0, wantedDrawY_ = 0;
    double wantedDrawScale_ = 1.0;
    void playNetworkImage(int MetaFileFromX, int MetaFileFromY, double Scale);
    void drawWantedImage();
    void zoomBesideResultsSheet(bool pipe);
    void placeBesideResultsSheet(int itemX, int itemY);
    void zoomToFixedPlacement(bool pipe, int viewWidthDivisor, bool nearBottom);

    std::vector<QObject *> panelEditors_;
    std::unique_ptr<TMainWindowServices> services_;
    std::unique_ptr<TItemDialogs> programItemDialogs_;
};

} // namespace tessaran
