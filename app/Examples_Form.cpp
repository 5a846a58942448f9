// The example systems browser.
#include "app/Examples_Form.h"

#include "app/NetworkForm.h"
#include "app/Program_Folder.h"
#include "app/Status_Bar.h"
#include "network/Network_Class.h"
#include "network/User_Interface_Seam.h"
#include "platform/Codepage1252.h"
#include "platform/Stream.h"
#include "platform/qt/Dialog_Service.h"
#include "units/widgets/Memo_Margins.h"
#include "platform/qt/Text_Box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace tessaran {

namespace {

// Sets the object name and returns the same pointer, so each widget can be created, named and
// stored in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

const QString NoDescriptionText = QStringLiteral("No description file is present for this example system.");

// Passes the network's messages on and notes whether the load refused the
// file: the network then clears itself and says so, and reports nothing else.
class LoadWatch : public TUserInterfaceSeam {
public:
    // next must be non-null and outlive the watch, because every call is forwarded to it.
    explicit LoadWatch(TUserInterfaceSeam *next) : next_(next) {}
    void ShowMessage(TMessageKind kind, const std::string &text) override
    {
        // Two texts set the flag: the format message exactly, trailing "\r" included, and any text
        // that begins with the version prefix. Every message, whether it matches or not, is still
        // passed on to the next seam.
        if (text == "The file does not have the correct format and cannot be loaded.\r" ||
            text.starts_with("The file was produced by Tessaran version "))
            Refused = true;
        next_->ShowMessage(kind, text);
    }
    // Questions, message processing and the test-results mode go straight to the wrapped seam, so
    // the load behaves as it would without the watch.
    bool AskYesNo(TMessageKind kind, const std::string &text) override { return next_->AskYesNo(kind, text); }
    void ProcessMessages() override { next_->ProcessMessages(); }
    int TestResultsMode() const override { return next_->TestResultsMode(); }
    // Once set, the flag stays set for the life of the watch; only messages from one load are
    // seen, because a fresh watch is made per load.
    bool Refused = false;

private:
    TUserInterfaceSeam *next_;
};

} // namespace

TExamplesForm::TExamplesForm(TNetworkForm &MainWindow, QWidget *parent) : QDialog(parent), main_(MainWindow)
{
    setObjectName(QStringLiteral("ExamplesForm"));
    setWindowTitle(QStringLiteral("Example Systems"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // The banner: the title on a band across the whole width.
    Image1 = named(new QLabel(this), "Image1");
    Image1->setStyleSheet(QStringLiteral("background-color: #1F4E79;"));
    Label5 = named(new QLabel(QStringLiteral("Load, View, and Run Calculations"), Image1), "Label5");
    Label5->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: bold;"));
    auto *banner = new QHBoxLayout(Image1);
    banner->setContentsMargins(16, 10, 16, 10);
    banner->addWidget(Label5);
    banner->addStretch(1);
    // A label takes its height from its own (empty) text, not from the
    // title laid over it: the band is as tall as the title in its font.
    Label5->ensurePolished();
    Image1->setMinimumHeight(banner->sizeHint().height());
    Label1 = named(new QLabel(QStringLiteral("Select an Example System"), this), "Label1");

    TabControlExampleSystems = named(new QTabBar(this), "TabControlExampleSystems");
    TabControlExampleSystems->addTab(QStringLiteral("Liquids (Non-Compressible)"));
    TabControlExampleSystems->addTab(QStringLiteral("Gases (Compressible)"));
    TabControlExampleSystems->setExpanding(false);
    TabControlExampleSystems->setDrawBase(false);
    ListBoxFilenames = named(new QListWidget(this), "ListBoxFilenames");
    ListBoxFilenames->installEventFilter(this);

    Label3 = named(new QLabel(QStringLiteral("Double Click on the image or Click on the 'Load Example System' "
                                             "button to open the system.  "),
                              this),
                   "Label3");
    GroupBoxImage = named(new QGroupBox(this), "GroupBoxImage");
    GroupBoxImage->setAutoFillBackground(true);
    ImageExample = named(new QLabel(GroupBoxImage), "ImageExample");
    // The pictures are drawn at 560 x 350; the picture's place keeps its
    // size while a system without one shows the note in its stead.
    ImageExample->setMinimumSize(560, 350);
    ImageExample->setScaledContents(true);
    QSizePolicy keepRoom = ImageExample->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    ImageExample->setSizePolicy(keepRoom);
    ImageExample->installEventFilter(this);
    // The note shares grid cell (0, 0) with the picture below. showPicture shows exactly one of
    // the two at a time.
    LabelNoImageFile = named(new QLabel(QStringLiteral("There is no image file for this system."), GroupBoxImage),
                             "LabelNoImageFile");
    LabelNoImageFile->hide();
    auto *picture = new QGridLayout(GroupBoxImage);
    picture->setContentsMargins(3, 3, 3, 3);
    picture->addWidget(ImageExample, 0, 0);
    picture->addWidget(LabelNoImageFile, 0, 0, Qt::AlignCenter);

    LabelDescription = named(new QLabel(QStringLiteral("Example Description"), this), "LabelDescription");
    MemoExampleText = named(new TPlainTextBox(this), "MemoExampleText");
    // Read only and without a text cursor: the text can be read and selected
    // with the mouse, never seemingly typed into.
    MemoExampleText->setReadOnly(true);
    MemoExampleText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MemoExampleText->setCursorWidth(0);
    // Room for a description of a few lines; a longer one scrolls.
    MemoExampleText->setMaximumHeight(MemoExampleText->fontMetrics().lineSpacing() * 7);
    Label4 = named(new QLabel(QStringLiteral("After loading, Click on 'Calculate' to solve the flow rates and "
                                             "pressure drops throughout the system."),
                              this),
                   "Label4");

    BitBtnLoad = named(new QPushButton(QStringLiteral("Load Example System"), this), "BitBtnLoad");
    BitBtnCancel = named(new QPushButton(QStringLiteral("Close"), this), "BitBtnCancel");
    BitBtnClose = named(new QPushButton(QStringLiteral("Close"), this), "BitBtnClose");
    // Cancel and Close carry the same caption. Only Cancel is visible here, and nothing in this
    // file shows Close again.
    BitBtnClose->hide();
    // Enter loads the selected example from anywhere but a focused button.
    BitBtnLoad->setDefault(true);

    // The list of systems at the left; the chosen one's picture and
    // description at the right; the note and the buttons below both.
    auto *body = new QGridLayout;
    body->setContentsMargins(16, 8, 14, 12);
    body->setHorizontalSpacing(14);
    body->setVerticalSpacing(4);
    body->addWidget(Label1, 0, 0);
    body->addWidget(TabControlExampleSystems, 1, 0);
    // The list spans rows 2 to 4, so it runs beside the picture, the description heading and the
    // description. Row 2 takes any extra height.
    body->addWidget(ListBoxFilenames, 2, 0, 3, 1);
    body->addWidget(Label3, 0, 1);
    body->addWidget(GroupBoxImage, 1, 1, 2, 1);
    body->addWidget(LabelDescription, 3, 1);
    body->addWidget(MemoExampleText, 4, 1);
    body->addWidget(Label4, 5, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {BitBtnLoad, BitBtnCancel, BitBtnClose}) {
        button->setMinimumWidth(166);
        buttons->addWidget(button);
    }
    body->addLayout(buttons, 6, 0, 1, 2);
    body->setRowStretch(2, 1);
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    // The window is as large as its contents, as a fixed-size dialog.
    form->setSizeConstraint(QLayout::SetFixedSize);
    form->addWidget(Image1);
    form->addLayout(body);

    connect(TabControlExampleSystems, &QTabBar::currentChanged, this, &TExamplesForm::TabControlExampleSystemsChange);
    connect(ListBoxFilenames, &QListWidget::itemClicked, this, &TExamplesForm::ListBoxFilenamesClick);
    // A row change from the keyboard or the mouse refreshes the picture and description. While the
    // list is rebuilt, its signals are blocked, and the refresh is done once afterwards.
    connect(ListBoxFilenames, &QListWidget::currentRowChanged, this, [this] {
        if (ListBoxFilenames->signalsBlocked())
            return;
        UpdateFormFromSelection();
    });
    // A double-click on a name loads the system, just as the button does.
    connect(ListBoxFilenames, &QListWidget::itemDoubleClicked, this, &TExamplesForm::BitBtnLoadClick);
    connect(BitBtnLoad, &QPushButton::clicked, this, &TExamplesForm::BitBtnLoadClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TExamplesForm::BitBtnCancelClick);
    connect(BitBtnClose, &QPushButton::clicked, this, &TExamplesForm::BitBtnCloseClick);
    // The folder starts as the liquids folder, which matches the first tab that a new tab bar has
    // selected.
    FormCreate();
}

void TExamplesForm::FormCreate() { ExampleFolderName = "ExampleSystems"; }

// Returns a reference to the remembered row of the shown tab: gases for tab 1 and liquids for any
// other index. Callers both read it and assign through it.
int &TExamplesForm::CurrentExampleIndex()
{
    return TabControlExampleSystems->currentIndex() == 1 ? ExampleIndexGases : ExampleIndexLiquids;
}

// Maps tab 1 to the compressible folder and every other tab to the liquids folder; it must run
// before folderPath() whenever the tab may have changed.
void TExamplesForm::folderFromTab()
{
    ExampleFolderName =
        TabControlExampleSystems->currentIndex() == 1 ? "ExampleSystemsCompressible" : "ExampleSystems";
}

std::string TExamplesForm::folderPath() const { return ProgramFolder() + ExampleFolderName + "/"; }

// Return or Enter in the list, and a double-click on the picture, both load the selected system.
// Returning true consumes the event, so the list does not also handle the key. Every other event
// goes to the base class.
bool TExamplesForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBoxFilenames && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            BitBtnLoadClick();
            return true;
        }
    }
    if (watched == ImageExample && event->type() == QEvent::MouseButtonDblClick) {
        BitBtnLoadClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The load flag and the held tab are reset on each call, and the network is stored for
// BitBtnLoadClick to use. When the form is modal, exec() blocks until the form is accepted or
// rejected, and FileLoaded is then true only after a successful load. When it is not modal,
// FileLoaded is false at once. If an exception occurs, FileLoaded is left unchanged.
void TExamplesForm::OpenForm(TNetwork &TheNetwork, bool &FileLoaded, bool ShowFormModal)
{
    try {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0xF1, 0xFA, 0xFF));
        setPalette(colours);
        loaded_ = false;
        heldOnTab_ = 0;
        network_ = &TheNetwork;
        SetMemoMargins(*MemoExampleText, 6, 6, 4, 2);
        UpdateFormExampleSystemsList();
        if (ShowFormModal) {
            // Centres the form over its parent before it is shown.
            if (parentWidget())
                move(parentWidget()->geometry().center() - rect().center());
            exec();
        }
        FileLoaded = loaded_;
    } catch (...) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("An error occured while attempting to read the example systems "
                                             "folder.\r\rPlease check that your program was installed correctly "
                                             "without errors."),
                              this);
    }
}

void TExamplesForm::TabControlExampleSystemsChange()
{
    folderFromTab();
    UpdateFormExampleSystemsList();
}

// The list is rebuilt under a signal blocker, so clearing it and setting the row fire no row
// change. The picture and description are refreshed once, after the blocker's scope ends. Files
// are listed group by group in the order of Prefixes, and each group is sorted by name; hidden and
// system files are included.
void TExamplesForm::UpdateFormExampleSystemsList()
{
    {
        const QSignalBlocker blocker(ListBoxFilenames);
        ListBoxFilenames->clear();
        const QDir folder(QString::fromStdString(folderPath()));
        for (const char *prefix : Prefixes) {
            const QStringList names = folder.entryList({QString::fromLatin1(prefix) + QStringLiteral("*.trz")},
                                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QString &name : names)
                AddSystem(*ListBoxFilenames, folderPath(), name.toStdString());
        }
        int &position = CurrentExampleIndex();
        // A remembered row that no longer fits falls back to 0. For example, a remembered row 5
        // with three files now listed selects row 0.
        if (position < 0 || position >= ListBoxFilenames->count())
            position = 0;
        if (ListBoxFilenames->count() > 0)
            ListBoxFilenames->setCurrentRow(position);
    }
    UpdateFormFromSelection();
}

void TExamplesForm::showPicture(const QString &jpegPath)
{
    QImage picture;
    // The picture is shown only if the file exists and decodes. Otherwise the note is shown in the
    // picture's place, and the group box is filled with the form's light blue.
    if (QFileInfo(jpegPath).isFile() && picture.load(jpegPath)) {
        ImageExample->setPixmap(QPixmap::fromImage(picture));
        ImageExample->show();
        LabelNoImageFile->hide();
        // A default palette undoes the light blue fill that was left behind by a system without a
        // picture.
        GroupBoxImage->setPalette(QPalette());
    } else {
        QPalette colours = GroupBoxImage->palette();
        colours.setColor(QPalette::Window, QColor(0xF1, 0xFA, 0xFF));
        GroupBoxImage->setPalette(colours);
        ImageExample->clear();
        ImageExample->hide();
        LabelNoImageFile->show();
    }
}

// The file is read whole as Windows-1252 and converted to UTF-8, every "\r" is dropped and one
// final line feed is removed. For example, "Pump\r\nloop\r\n" shows as "Pump\nloop". A read error
// shows the no-description note; any other exception passes to the caller.
void TExamplesForm::showDescription(const QString &textPath)
{
    MemoExampleText->clear();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(textPath.toStdString());
    } catch (const EStreamError &) {
        MemoExampleText->setPlainText(NoDescriptionText);
        return;
    }
    QString text = QString::fromStdString(
        Cp1252ToUtf8(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())));
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    MemoExampleText->setPlainText(text);
}

void TExamplesForm::AddSystem(QListWidget &TheListBox, const std::string &path, const std::string &file_name)
{
    TheListBox.addItem(QString::fromStdString(file_name));
    LabelNoImageFile->hide();
    // The picture and description share the system file's base name. For example, "Loop1.trz"
    // looks for "Loop1.jpg" and "Loop1.txt" in the same folder.
    const QString base = QString::fromStdString(path) + QFileInfo(QString::fromStdString(file_name)).completeBaseName();
    showPicture(base + QStringLiteral(".jpg"));
    showDescription(base + QStringLiteral(".txt"));
}

// The folder is re-derived from the tab, and the shown row is remembered for that tab. If no row
// is current, row 0 is selected with signals blocked so that this function is not entered again.
// An empty list throws into the catch, which shows the folder note in the description box.
void TExamplesForm::UpdateFormFromSelection()
{
    try {
        folderFromTab();
        if (ListBoxFilenames->currentRow() >= 0)
            CurrentExampleIndex() = ListBoxFilenames->currentRow();
        if (ListBoxFilenames->currentRow() < 0 && ListBoxFilenames->count() > 0) {
            const QSignalBlocker blocker(ListBoxFilenames);
            ListBoxFilenames->setCurrentRow(0);
        }
        const QListWidgetItem *item = ListBoxFilenames->currentItem();
        if (!item)
            throw std::runtime_error("no example selected");
        LabelDescription->setText(item->text());
        const QString base =
            QString::fromStdString(folderPath()) + QFileInfo(item->text()).completeBaseName();
        showPicture(base + QStringLiteral(".jpg"));
        showDescription(base + QStringLiteral(".txt"));
    } catch (...) {
        MemoExampleText->clear();
        MemoExampleText->setPlainText(QStringLiteral("Cannot read \"") + QString::fromStdString(ExampleFolderName) +
                                      QStringLiteral("\" folder.\nPlease check that this folder exists beneath the "
                                                     "folder where Tessaran is installed."));
    }
}

void TExamplesForm::BitBtnLoadClick()
{
    try {
        const QListWidgetItem *item = ListBoxFilenames->currentItem();
        if (!item || !network_)
            throw std::runtime_error("no example selected");
        const std::string fileName = item->text().toStdString();
        const std::string path = folderPath() + fileName;
        // One file, one tab: the example another tab holds stays there,
        // and the main window goes to that tab.
        heldOnTab_ = main_.OtherTabHoldingFile(path);
        if (heldOnTab_ != 0) {
            heldFile_ = path;
            if (isVisible())
                reject();
            return;
        }
        // The file name, window title, tab caption and status panel are set before the load. On a
        // failure, the catch below calls FileNewClick.
        main_.CurrentFilename = path;
        main_.setWindowTitle(QString::fromStdString(main_.WindowTitle) + " - " + item->text());
        main_.SetTabCaption(main_.CurrentTabIndex, item->text());
        main_.StatusBar1->SetPanelText(2, QStringLiteral(" "));

        TMemoryStream stream;
        // NetworkFileByteLimit() caps how much of the file is read into the stream.
        stream.LoadFromFile(path, NetworkFileByteLimit());
        // A file the network refuses is a failed load, not an example loaded.
        TUserInterfaceSeam *userInterface = network_->UserInterface;
        // The watch sits between the network and its interface only for this load. The original
        // pointer is restored on both the normal and the throwing path, so the network never keeps
        // a pointer to this local object.
        LoadWatch watch(userInterface);
        network_->UserInterface = &watch;
        try {
            network_->Load(stream);
        } catch (...) {
            network_->UserInterface = userInterface;
            throw;
        }
        network_->UserInterface = userInterface;
        if (watch.Refused)
            throw std::runtime_error("example could not be read");

        // The flag is set before accept(), so OpenForm reports the load once exec() returns.
        loaded_ = true;
        accept();
        // The loaded row is remembered for the current tab, so the next opening of the form
        // selects it again.
        CurrentExampleIndex() = ListBoxFilenames->currentRow();
        main_.AddRecentFile(path);
        main_.RefillFluidZoneList();
        main_.ClickCalculateTextOnOff();
    } catch (...) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("An error occured while attempting to load an example system.\r\r"
                                             "Please check that your program was installed correctly without "
                                             "errors."),
                              this);
        close();
        main_.FileNewClick();
    }
}

} // namespace tessaran
