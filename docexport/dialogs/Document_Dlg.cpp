/*
 * A Qt settings dialog for a document export engine, with a plain-sheet variant that adds content
 * settings and a small window that previews the background picture. The dialog is built in two
 * steps. The TNoCreate constructor only creates the widgets. FormCreate then sets the captions and
 * fills the lists. The left-hand list picks a page of the stacked widget by row number. On the
 * first show, FormShow copies the engine's settings into the fields. OK runs CheckEntries and then
 * WriteSettings, and the plain-sheet versions of both do their own fields before calling the base
 * versions.
 */
#include "docexport/dialogs/Document_Dlg.h"

#include "docexport/Plain_Sheet_Engine.h"
#include "docexport/dialogs/Enable_Child_Controls.h"
#include "platform/qt/Dialog_Service.h"
#include "platform/Stream.h"
#include "platform/qt/Text_Box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaran {

namespace {

// Sets the object name and returns the widget, so a widget can be created, named and stored in one
// expression; LoadCaptions later finds the unnamed e-mail labels by these names.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Converts between the engine's UTF-16 WideString and QString, in both directions.
QString fromWide(const WideString &text) { return QString::fromStdU16String(text); }
WideString toWide(const QString &text) { return text.toStdU16String(); }

// Joins the items with commas and does no quoting, so an item that holds a comma comes back from
// fromCommaText as two items.
QString commaText(const TStringList &list)
{
    QStringList texts;
    for (const std::string &item : list)
        texts << QString::fromStdString(item);
    return texts.join(',');
}

TStringList fromCommaText(const QString &text)
{
    TStringList list;
    // QString::split on empty text gives one empty item, so empty text is returned as an empty
    // list instead.
    if (text.isEmpty())
        return list;
    // Each item is trimmed, so "a, b" gives {"a", "b"}; an empty item between two commas is kept,
    // so "a,,b" gives three items.
    for (const QString &item : text.split(','))
        list.push_back(item.trimmed().toStdString());
    return list;
}

std::optional<int> integerOf(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are allowed and the text is read as base 10: " 25 " gives 25, while "12a"
    // or a number beyond int gives nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The picture in a file, as the engine keeps pictures: BMP or JPEG bytes.
std::optional<TdePicture> loadPicture(const QString &fileName)
{
    QByteArray bytes;
    try {
        // A file that cannot be read raises EStreamError, which gives no picture instead of an
        // exception.
        const std::vector<std::uint8_t> read = ReadWholeFile(fileName.toStdString());
        bytes = QByteArray(reinterpret_cast<const char *>(read.data()), static_cast<qsizetype>(read.size()));
    } catch (const EStreamError &) {
        return std::nullopt;
    }
    // The bytes are decoded only to check that they hold an image and to take its size. The size
    // check comes before bytes[0] and bytes[1] are read.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull() || bytes.size() < 2)
        return std::nullopt;
    TdePicture picture;
    // The format is taken from the first bytes: "BM" means BMP and FF D8 means JPEG. Any other
    // image Qt can decode, such as PNG or GIF, is turned down.
    if (bytes.startsWith("BM"))
        picture.Format = "bmp";
    else if (static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
        picture.Format = "jpeg";
    else
        return std::nullopt;
    // The file's own bytes are kept as they are, not re-encoded from the decoded image.
    picture.Data.assign(bytes.begin(), bytes.end());
    picture.Width = image.width();
    picture.Height = image.height();
    return picture;
}

QImage pictureImage(const TdePicture &picture)
{
    // Decodes the stored bytes again; empty or unreadable Data gives a null QImage.
    return QImage::fromData(reinterpret_cast<const uchar *>(picture.Data.data()),
                            static_cast<int>(picture.Data.size()));
}

} // namespace

// Builds the entry error message, for example "'12a' is not a valid integer value".
QString NotAValidInteger(const QString &text) { return "'" + text + "' is not a valid integer value"; }

// --- the general dialog ------------------------------------------------------

TdeDocumentDlg::TdeDocumentDlg(QWidget *parent) : TdeDocumentDlg(parent, TNoCreate{})
{
    // The widgets are built by the TNoCreate constructor, and captions and lists are set here,
    // once the object is fully constructed. A derived class does the same from its own
    // constructor, as TdePlainSheetDlg does.
    FormCreate();
}

TdeDocumentDlg::TdeDocumentDlg(QWidget *parent, TNoCreate) : QDialog(parent)
{
    setObjectName("TdeDocumentDlg");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont("DejaVu Sans", 8));

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    outer->addLayout(body);

    // Row n of this list selects page n of pcDocument, so the rows must follow the page order.
    lbDocumentDlg = named(new QListWidget, "lbDocumentDlg");
    lbDocumentDlg->setFixedWidth(120);
    lbDocumentDlg->setStyleSheet("QListWidget { background: #000080; color: white; }");
    body->addWidget(lbDocumentDlg);

    auto *right = new QVBoxLayout;
    // Stretch 1 gives all extra width to the caption and page column, leaving the list at its
    // fixed 120 pixels.
    body->addLayout(right, 1);
    lblDialogCaption = named(new QLabel, "lblDialogCaption");
    QFont bold = font();
    bold.setBold(true);
    lblDialogCaption->setFont(bold);
    lblDialogCaption->setAutoFillBackground(true);
    QPalette strip = lblDialogCaption->palette();
    strip.setColor(QPalette::Window, QColor(255, 255, 225));
    lblDialogCaption->setPalette(strip);
    right->addWidget(lblDialogCaption);
    pcDocument = named(new QStackedWidget, "pcDocument");
    right->addWidget(pcDocument, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = named(new QPushButton, "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton, "btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);

    // The build order fixes the page indexes: preferences 0, content 1, background 2 and e-mail 3.
    buildPreferences();
    buildContent();
    buildBackground();
    buildEMail();

    // Both signals go to the same idempotent handler, so a click that also changes the current row
    // only switches to the same page twice.
    connect(lbDocumentDlg, &QListWidget::itemClicked, this, [this] { lbDocumentDlgClick(); });
    connect(lbDocumentDlg, &QListWidget::currentRowChanged, this, [this] { lbDocumentDlgClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(479, 458);
}

QWidget *TdeDocumentDlg::AddPage(const char *name, const QString &listEntry)
{
    QWidget *page = named(new QWidget, name);
    // The e-mail page stays last: pages with list entries go before it.
    const int at = tsEMailInfo ? pcDocument->indexOf(tsEMailInfo) : pcDocument->count();
    // With four pages, a new page goes to index 3 and the e-mail page moves to 4. Its list entry
    // becomes row 3 only if the list then holds three rows. LoadCaptions clears the list, so an
    // entry added before it runs is lost.
    pcDocument->insertWidget(at, page);
    if (!listEntry.isEmpty())
        lbDocumentDlg->addItem(listEntry);
    return page;
}

void TdeDocumentDlg::buildPreferences()
{
    tsPreferences = AddPage("tsPreferences", {});
    PreferencesLayout = new QVBoxLayout(tsPreferences);
    gbPageRange = named(new QGroupBox, "gbPageRange");
    auto *range = new QGridLayout(gbPageRange);
    rbtnAll = named(new QRadioButton, "rbtnAll");
    // All pages is checked by default, which matches an empty PagesToRender.
    rbtnAll->setChecked(true);
    rbtnPages = named(new QRadioButton, "rbtnPages");
    edPages = named(new QLineEdit, "edPages");
    // Page numbers and ranges only: digits, commas and hyphens.
    edPages->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9,-]*"), edPages));
    lblPageExample = named(new QLabel, "lblPageExample");
    lblPageExample->setWordWrap(true);
    range->addWidget(rbtnAll, 0, 0, 1, 2);
    range->addWidget(rbtnPages, 1, 0);
    range->addWidget(edPages, 1, 1);
    range->addWidget(lblPageExample, 2, 0, 1, 2);
    PreferencesLayout->addWidget(gbPageRange);
    chkUseImagesAsResources = named(new QCheckBox, "chkUseImagesAsResources");
    chkOpenAfterCreate = named(new QCheckBox, "chkOpenAfterCreate");
    chkProcessAfterEachPage = named(new QCheckBox, "chkProcessAfterEachPage");
    chkActiveHyperLinks = named(new QCheckBox, "chkActiveHyperLinks");
    // Active HyperLinks sits on this general page, but only the plain-sheet dialog reads or sets
    // it.
    for (QCheckBox *box : {chkUseImagesAsResources, chkOpenAfterCreate, chkProcessAfterEachPage, chkActiveHyperLinks})
        PreferencesLayout->addWidget(box);
    PreferencesLayout->addStretch(1);

    connect(rbtnAll, &QRadioButton::clicked, this, [this] { rbtnAllClick(); });
    connect(rbtnPages, &QRadioButton::clicked, this, [this] { rbtnPagesClick(); });
    connect(edPages, &QLineEdit::textChanged, this, [this](const QString &text) { edPagesChange(text); });
}

void TdeDocumentDlg::buildContent()
{
    tsContent = AddPage("tsContent", {});
    auto *layout = new QVBoxLayout(tsContent);
    gbItemsToRender = named(new QGroupBox, "gbItemsToRender");
    auto *items = new QHBoxLayout(gbItemsToRender);
    chkText = named(new QCheckBox, "chkText");
    chkShape = named(new QCheckBox, "chkShape");
    chkImage = named(new QCheckBox, "chkImage");
    for (QCheckBox *box : {chkText, chkShape, chkImage})
        items->addWidget(box);
    layout->addWidget(gbItemsToRender);

    gbImageSettings = named(new QGroupBox, "gbImageSettings");
    auto *image = new QFormLayout(gbImageSettings);
    lblOutputImageFormat = named(new QLabel, "lblOutputImageFormat");
    cbOutputImageFormat = named(new QComboBox, "cbOutputImageFormat");
    lblJPEGQuality = named(new QLabel, "lblJPEGQuality");
    edJPEGQuality = named(new QLineEdit, "edJPEGQuality");
    // Three characters hold any quality up to 100.
    edJPEGQuality->setMaxLength(3);
    lblImagePixelFormat = named(new QLabel, "lblImagePixelFormat");
    cbImagePixelFormat = named(new QComboBox, "cbImagePixelFormat");
    lblSourceDPI = named(new QLabel, "lblSourceDPI");
    edSourceDPI = named(new QLineEdit, "edSourceDPI");
    image->addRow(lblOutputImageFormat, cbOutputImageFormat);
    image->addRow(lblJPEGQuality, edJPEGQuality);
    image->addRow(lblImagePixelFormat, cbImagePixelFormat);
    image->addRow(lblSourceDPI, edSourceDPI);
    layout->addWidget(gbImageSettings);

    gbDocInfo = named(new QGroupBox, "gbDocInfo");
    auto *info = new QFormLayout(gbDocInfo);
    // The label and edit pointers are taken by reference, so each call assigns the member fields
    // passed to it.
    const auto row = [&](QLabel *&label, QLineEdit *&edit, const char *labelName, const char *editName) {
        label = named(new QLabel, labelName);
        edit = named(new QLineEdit, editName);
        info->addRow(label, edit);
    };
    row(lblAuthor, edAuthor, "lblAuthor", "edAuthor");
    row(lblCreator, edCreator, "lblCreator", "edCreator");
    row(lblKeywords, edKeywords, "lblKeywords", "edKeywords");
    row(lblSubject, edSubject, "lblSubject", "edSubject");
    row(lblTitle, edTitle, "lblTitle", "edTitle");
    layout->addWidget(gbDocInfo);
    layout->addStretch(1);

    // A change of format can switch the JPEG quality field on or off.
    connect(cbOutputImageFormat, &QComboBox::currentIndexChanged, this, [this] { cbOutputImageFormatChange(); });
    connect(chkImage, &QCheckBox::toggled, this, [this] { chkImageClick(); });
}

void TdeDocumentDlg::buildBackground()
{
    tsBackground = AddPage("tsBackground", {});
    auto *layout = new QGridLayout(tsBackground);
    lblBackgroundImage = named(new QLabel, "lblBackgroundImage");
    imgBackgroundImage = named(new QLabel, "imgBackgroundImage");
    // A fixed size with scaled contents stretches any picture to 200 by 85 pixels, whatever its
    // aspect ratio.
    imgBackgroundImage->setFixedSize(200, 85);
    imgBackgroundImage->setFrameShape(QFrame::Box);
    imgBackgroundImage->setScaledContents(true);
    btnSelectImage = named(new QPushButton, "btnSelectImage");
    btnImgPrvw = named(new QPushButton, "btnImgPrvw");
    btnClear = named(new QPushButton, "btnClear");
    lblBackgroundDisplayType = named(new QLabel, "lblBackgroundDisplayType");
    cbBackgroundDisplayType = named(new QComboBox, "cbBackgroundDisplayType");
    lblBackgroundColor = named(new QLabel, "lblBackgroundColor");
    shpBackgroundColor = named(new TColourSwatch, "shpBackgroundColor");
    shpBackgroundColor->setFixedSize(40, 20);
    layout->addWidget(lblBackgroundImage, 0, 0, 1, 3);
    layout->addWidget(imgBackgroundImage, 1, 0, 1, 3);
    layout->addWidget(btnSelectImage, 2, 0);
    layout->addWidget(btnImgPrvw, 2, 1);
    layout->addWidget(btnClear, 2, 2);
    layout->addWidget(lblBackgroundDisplayType, 3, 0);
    layout->addWidget(cbBackgroundDisplayType, 3, 1, 1, 2);
    layout->addWidget(lblBackgroundColor, 4, 0);
    layout->addWidget(shpBackgroundColor, 4, 1);
    layout->setRowStretch(5, 1);
    // These stay disabled until ShowBackgroundPicture receives a non-empty picture.
    btnImgPrvw->setEnabled(false);
    btnClear->setEnabled(false);
    lblBackgroundDisplayType->setEnabled(false);
    cbBackgroundDisplayType->setEnabled(false);

    connect(btnSelectImage, &QPushButton::clicked, this, [this] { btnSelectImageClick(); });
    connect(btnImgPrvw, &QPushButton::clicked, this, [this] { btnImgPrvwClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    // The press is recorded and the release compared with it, so only a click on the swatch, not a
    // drag, opens the colour chooser.
    connect(shpBackgroundColor, &TColourSwatch::MouseDown, this,
            [this](Qt::MouseButton button, QPoint position) { SwatchMouseDown(button, position); });
    connect(shpBackgroundColor, &TColourSwatch::MouseUp, this, [this](Qt::MouseButton button, QPoint position) {
        SwatchMouseUp(*shpBackgroundColor, button, position);
    });
}

void TdeDocumentDlg::buildEMail()
{
    tsEMailInfo = AddPage("tsEMailInfo", {});
    auto *layout = new QVBoxLayout(tsEMailInfo);
    chkEMailAfterCreate = named(new QCheckBox, "chkEMailAfterCreate");
    layout->addWidget(chkEMailAfterCreate);
    gbEMail = named(new QGroupBox, "gbEMail");
    auto *form = new QFormLayout(gbEMail);
    // The labels are created inline and kept only by their object names, which LoadCaptions uses
    // to find them.
    const auto edit = [&](QLineEdit *&field, const char *name, const char *labelName) {
        field = named(new QLineEdit, name);
        form->addRow(named(new QLabel, labelName), field);
    };
    edit(edHost, "edHost", "lblHost");
    edit(edPort, "edPort", "lblPort");
    chkAuthentication = named(new QCheckBox, "chkAuthentication");
    form->addRow(chkAuthentication);
    gbAuthentication = named(new QGroupBox, "gbAuthentication");
    auto *authentication = new QFormLayout(gbAuthentication);
    edUserID = named(new QLineEdit, "edUserID");
    edPassword = named(new QLineEdit, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    authentication->addRow(named(new QLabel, "lblUserID"), edUserID);
    authentication->addRow(named(new QLabel, "lblPassword"), edPassword);
    form->addRow(gbAuthentication);
    edit(edFrom, "edFrom", "lblFrom");
    edit(edTo, "edTo", "lblTo");
    edit(edCC, "edCC", "lblCC");
    edit(edBCC, "edBCC", "lblBCC");
    edit(edEMailSubject, "edEMailSubject", "lblEMailSubject");
    memoBody = named(new TPlainTextBox, "memoBody");
    form->addRow(named(new QLabel, "lblBody"), memoBody);
    layout->addWidget(gbEMail);

    connect(chkEMailAfterCreate, &QCheckBox::toggled, this, [this] { chkEMailAfterCreateClick(); });
    connect(chkAuthentication, &QCheckBox::toggled, this, [this] { chkAuthenticationClick(); });
}

void TdeDocumentDlg::LoadCaptions()
{
    setWindowTitle("Document Setup");
    btnOK->setText("&OK");
    btnCancel->setText("&Cancel");
    gbPageRange->setTitle("Page Range");
    rbtnAll->setText("All Pages");
    rbtnPages->setText("Pages:");
    lblPageExample->setText("Enter page numbers and/or page ranges separated by commas. For example, 1,3,5-12");
    chkUseImagesAsResources->setText("Use Images As Resources");
    chkOpenAfterCreate->setText("Open After Create");
    chkProcessAfterEachPage->setText("Process After Each Page");
    chkActiveHyperLinks->setText("Active HyperLinks");
    gbItemsToRender->setTitle("Items To Render");
    chkText->setText("Text");
    chkShape->setText("Shape");
    chkImage->setText("Image");
    lblOutputImageFormat->setText("Output Image Format:");
    lblJPEGQuality->setText("JPEG Quality:");
    lblImagePixelFormat->setText("Image Pixel Format:");
    lblSourceDPI->setText("Source DPI:");
    gbDocInfo->setTitle("Document Information");
    lblAuthor->setText("Author:");
    lblCreator->setText("Creator:");
    lblKeywords->setText("Keywords:");
    lblSubject->setText("Subject:");
    lblTitle->setText("Title:");
    lblBackgroundImage->setText("Background Image:");
    btnSelectImage->setText("Select Image");
    btnImgPrvw->setText("Preview");
    btnClear->setText("Clear");
    lblBackgroundDisplayType->setText("Background Display Type:");
    lblBackgroundColor->setText("Background Color:");
    shpBackgroundColor->setToolTip("Click to Select Background Color");
    chkEMailAfterCreate->setText("EMail After Create");
    chkAuthentication->setText("Server Requires Authentication");
    const std::pair<const char *, const char *> labels[] = {
        {"lblHost", "Host: "},   {"lblPort", "Port #: "},   {"lblUserID", "UserID: "},
        {"lblPassword", "Password: "}, {"lblFrom", "From: "}, {"lblTo", "To: "},
        {"lblCC", "CC: "},       {"lblBCC", "BCC: "},       {"lblEMailSubject", "Subject: "},
        {"lblBody", "Message: "}};
    // Every name in the table is given to a label in buildEMail, so findChild finds a label for
    // each one.
    for (const auto &[name, text] : labels)
        findChild<QLabel *>(name)->setText(text);
    // Three rows are rebuilt, for pages 0 to 2. The e-mail page gets no row.
    lbDocumentDlg->clear();
    lbDocumentDlg->addItems({"Preferences", "Content", "Background"});
}

void TdeDocumentDlg::FillLists()
{
    static const char *const displayTypes[] = {"Tile",        "Top-Left", "Top-Center",  "Top-Right",
                                               "Center-Left", "Center",   "Center-Right", "Bottom-Left",
                                               "Bottom-Center", "Bottom-Right"};
    cbBackgroundDisplayType->clear();
    // Each item carries its position as data, so the index and the data value stay equal.
    for (int i = 0; i < 10; ++i)
        cbBackgroundDisplayType->addItem(displayTypes[i], i);
    static const char *const formats[] = {"BMP", "JPEG", "GIF", "PNG", "Metafile", "CCITT3", "CCITT4"};
    cbOutputImageFormat->clear();
    for (int i = 0; i < 7; ++i)
        cbOutputImageFormat->addItem(formats[i], i);
    // With no format selected, cbOutputImageFormatChange sees an empty text and disables the JPEG
    // quality field, and WriteSettings leaves the engine's format unchanged.
    cbOutputImageFormat->setCurrentIndex(-1); // chosen from the engine only by an engine's own dialog
    static const char *const pixelFormats[] = {"Device", "1 bit",  "4 bit",  "8 bit", "15 bit",
                                               "16 bit", "24 bit", "32 bit", "Custom"};
    cbImagePixelFormat->clear();
    for (int i = 0; i < 9; ++i)
        cbImagePixelFormat->addItem(pixelFormats[i], i);
    // Only "Custom" is the last item, so removing it leaves indexes 0 to 7 still equal to their
    // data values.
    cbImagePixelFormat->removeItem(8); // a custom format cannot be asked for
}

void TdeDocumentDlg::FormCreate()
{
    // Captions come first, because the list rows they create are needed for selecting row 0 below.
    // The lists are filled before the format handler reads the format selection.
    LoadCaptions();
    FillLists();
    cbOutputImageFormatChange();
    lbDocumentDlg->setCurrentRow(0);
    lbDocumentDlgClick();
}

// Maps the result of exec to mrOk or mrCancel.
int TdeDocumentDlg::ShowModal() { return exec() == QDialog::Accepted ? mrOk : mrCancel; }

void TdeDocumentDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring and loading happen only on the first show. Engine must be set before then, because
    // later shows do not reload the fields.
    if (shown_)
        return;
    shown_ = true;
    // Moves the dialog so its centre lands on the centre of the screen's available area, which
    // leaves out any taskbar.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (Engine)
        FormShow();
}

void TdeDocumentDlg::lbDocumentDlgClick()
{
    const int row = lbDocumentDlg->currentRow();
    // Row -1, for example after the list is cleared, and rows with no page are ignored.
    if (row < 0 || row >= pcDocument->count())
        return;
    pcDocument->setCurrentIndex(row);
    lblDialogCaption->setText(lbDocumentDlg->item(row)->text());
}

void TdeDocumentDlg::FormShow()
{
    TdePreferences &preferences = Engine->Preferences();
    chkOpenAfterCreate->setChecked(preferences.OpenAfterCreate());
    chkEMailAfterCreate->setChecked(preferences.EmailAfterCreate());
    chkProcessAfterEachPage->setChecked(preferences.ProcessAfterEachPage());
    chkUseImagesAsResources->setChecked(preferences.UseImagesAsResources());
    if (lbDocumentDlg->count() > 0)
        lblDialogCaption->setText(lbDocumentDlg->item(0)->text());
    lblPageExample->setText("Enter page numbers and/or page ranges separated by commas. For example, 1,3,5-12");

    const TdeEmailSettings &mail = Engine->EMailSettings();
    edHost->setText(QString::fromStdString(mail.Host));
    edPort->setText(QString::number(mail.Port));
    chkAuthentication->setChecked(mail.AuthenticationRequired);
    edUserID->setText(QString::fromStdString(mail.UserID));
    edPassword->setText(QString::fromStdString(mail.Password));
    edFrom->setText(QString::fromStdString(mail.FromAddress));
    edTo->setText(commaText(mail.RecipientList));
    edCC->setText(commaText(mail.CCList));
    edBCC->setText(commaText(mail.BCCList));
    edEMailSubject->setText(QString::fromStdString(mail.Subject));
    QStringList body;
    for (const std::string &line : mail.Body)
        body << QString::fromStdString(line);
    memoBody->setPlainText(body.join('\n'));
    // setChecked emits toggled only when the state changes, so the e-mail group's enabled state is
    // set again explicitly.
    chkEMailAfterCreateClick();

    // An empty page list means all pages. Setting a non-empty text also fires edPagesChange, which
    // checks Pages as well.
    const QString pages = QString::fromStdString(Engine->PagesToRender());
    if (pages.isEmpty()) {
        rbtnAll->setChecked(true);
    } else {
        rbtnPages->setChecked(true);
        edPages->setText(pages);
    }
}

std::optional<TEntryError> TdeDocumentDlg::CheckEntries() const
{
    // The port is only checked when e-mail after create is on, because only then does
    // WriteSettings read it.
    if (chkEMailAfterCreate->isChecked() && !integerOf(edPort->text()))
        return TEntryError{edPort, NotAValidInteger(edPort->text())};
    return std::nullopt;
}

void TdeDocumentDlg::WriteSettings()
{
    TdePreferences &preferences = Engine->Preferences();
    preferences.SetOpenAfterCreate(chkOpenAfterCreate->isChecked());
    preferences.SetEmailAfterCreate(chkEMailAfterCreate->isChecked());
    // When e-mail is off, the engine's mail settings are left as they were.
    if (chkEMailAfterCreate->isChecked()) {
        TdeEmailSettings &mail = Engine->EMailSettings();
        mail.Body.clear();
        // Each line of the memo becomes one Body entry: "a\nb" gives {"a", "b"}.
        for (const QString &line : memoBody->toPlainText().split('\n'))
            mail.Body.push_back(line.toStdString());
        // Splitting empty text gives one empty line, so an empty memo is turned into an empty Body
        // here.
        if (memoBody->toPlainText().isEmpty())
            mail.Body.clear();
        mail.RecipientList = fromCommaText(edTo->text());
        mail.CCList = fromCommaText(edCC->text());
        mail.BCCList = fromCommaText(edBCC->text());
        mail.Host = edHost->text().toStdString();
        mail.UserID = edUserID->text().toStdString();
        mail.Password = edPassword->text().toStdString();
        mail.AuthenticationRequired = chkAuthentication->isChecked();
        mail.FromAddress = edFrom->text().toStdString();
        mail.Subject = edEMailSubject->text().toStdString();
        // Relies on CheckEntries having accepted the port; an entry that is not an integer must
        // not reach this line.
        mail.Port = *integerOf(edPort->text());
    }
    preferences.SetProcessAfterEachPage(chkProcessAfterEachPage->isChecked());
    preferences.SetUseImagesAsResources(chkUseImagesAsResources->isChecked());
    // All pages is stored as an empty string, the same value FormShow reads as all pages.
    Engine->SetPagesToRender(rbtnAll->isChecked() ? std::string() : edPages->text().toStdString());
}

void TdeDocumentDlg::btnOKClick()
{
    // Without an engine there is nothing to check or write, so OK just closes the dialog.
    if (!Engine) {
        accept();
        return;
    }
    if (const std::optional<TEntryError> error = CheckEntries()) {
        Dialogs().ShowMessage(TDialogKind::Error, error->Message, this);
        // Show the page that holds the field, then the field.
        for (int page = 0; page < pcDocument->count(); ++page)
            if (pcDocument->widget(page)->isAncestorOf(error->Field) && page < lbDocumentDlg->count()) {
                lbDocumentDlg->setCurrentRow(page);
                lbDocumentDlgClick();
            }
        error->Field->setFocus();
        return;
    }
    // Settings written before the call that throws stay written in the engine, while the dialog
    // stays open for a correction.
    try {
        WriteSettings();
    } catch (const std::exception &e) {
        // An engine that cannot take a setting keeps the dialog open.
        Dialogs().ShowMessage(TDialogKind::Error, QString::fromStdString(e.what()), this);
        return;
    }
    accept();
}

// Clearing the text fires edPagesChange, which checks All and moves focus to it.
void TdeDocumentDlg::rbtnAllClick() { edPages->clear(); }

void TdeDocumentDlg::rbtnPagesClick() { edPages->setFocus(); }

void TdeDocumentDlg::edPagesChange(const QString &text)
{
    // Typing a page list selects Pages. Emptying the field, by hand or through rbtnAll, selects
    // All.
    if (!text.isEmpty()) {
        rbtnPages->setChecked(true);
    } else {
        rbtnAll->setChecked(true);
        rbtnAll->setFocus();
    }
}

void TdeDocumentDlg::cbOutputImageFormatChange()
{
    // The quality applies only when images are rendered and JPEG is the chosen format.
    const bool jpeg = chkImage->isChecked() && cbOutputImageFormat->currentText() == "JPEG";
    lblJPEGQuality->setEnabled(jpeg);
    edJPEGQuality->setEnabled(jpeg);
    QPalette palette = edJPEGQuality->palette();
    const QColor colour = jpeg ? WindowColour() : InactiveBorderColour();
    palette.setColor(QPalette::Base, colour);
    // The colour is set for the disabled state as well, so a disabled field shows the inactive
    // border colour instead of the style's default.
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    edJPEGQuality->setPalette(palette);
}

void TdeDocumentDlg::chkImageClick()
{
    // Enabling the whole group would also turn on the JPEG quality field, so the narrower JPEG
    // rule is applied again afterwards.
    EnableChildControls(*gbImageSettings, chkImage->isChecked());
    cbOutputImageFormatChange();
}

void TdeDocumentDlg::ShowBackgroundPicture(const TdePicture &picture)
{
    BackgroundPicture = picture;
    // An empty picture clears the preview and disables the preview, clear and display type
    // controls.
    const bool has = !picture.Empty();
    imgBackgroundImage->setPixmap(has ? QPixmap::fromImage(pictureImage(picture)) : QPixmap());
    for (QWidget *widget : std::initializer_list<QWidget *>{btnImgPrvw, btnClear, lblBackgroundDisplayType,
                                                            cbBackgroundDisplayType})
        widget->setEnabled(has);
}

void TdeDocumentDlg::btnSelectImageClick()
{
    TFileDialogRequest request;
    request.Caption = "Select Image";
    request.Filter = "Pictures (*.bmp *.jpg *.jpeg);;All files (*)";
    request.Parent = this;
    // A cancelled file dialog gives nullopt and leaves the current picture as it is.
    const std::optional<QString> fileName = Dialogs().OpenPictureName(request);
    if (!fileName)
        return;
    const std::optional<TdePicture> picture = loadPicture(*fileName);
    // A file that cannot be read or is not BMP or JPEG gets an error message, and the previous
    // picture is kept.
    if (!picture) {
        Dialogs().ShowMessage(TDialogKind::Error, "The picture in " + *fileName + " cannot be read.", this);
        return;
    }
    ShowBackgroundPicture(*picture);
}

void TdeDocumentDlg::btnImgPrvwClick()
{
    // The preview button is only enabled while a picture is held, so the image here comes from
    // non-empty Data.
    TdeImgPrvwDlg preview(this);
    preview.SetPicture(pictureImage(BackgroundPicture));
    preview.exec();
}

// A default TdePicture is empty, which clears the picture and disables its controls.
void TdeDocumentDlg::btnClearClick() { ShowBackgroundPicture({}); }

void TdeDocumentDlg::chkEMailAfterCreateClick()
{
    EnableChildControls(*gbEMail, chkEMailAfterCreate->isChecked());
    // Enabling gbEMail also affects the authentication group inside it, so the authentication rule
    // is applied again.
    chkAuthenticationClick();
}

void TdeDocumentDlg::chkAuthenticationClick()
{
    // Authentication fields are usable only when e-mail is on and the server needs authentication.
    EnableChildControls(*gbAuthentication, chkEMailAfterCreate->isChecked() && chkAuthentication->isChecked());
}

// Any button's press position is recorded, and the release handler checks the button.
void TdeDocumentDlg::SwatchMouseDown(Qt::MouseButton, QPoint position) { MousePoint = position; }

void TdeDocumentDlg::SwatchMouseUp(TColourSwatch &swatch, Qt::MouseButton button, QPoint position)
{
    // Only a left-button release at the exact press point counts: a press at (3,4) and a release
    // at (3,5) does nothing. A cancelled chooser leaves the colour unchanged.
    if (button != Qt::LeftButton || position != MousePoint)
        return;
    if (const std::optional<QColor> colour = Dialogs().ChooseColour(swatch.Colour(), this))
        swatch.SetColour(*colour);
}

// --- the plain-sheet dialog --------------------------------------------------

TdePlainSheetDlg::TdePlainSheetDlg(QWidget *parent) : TdePlainSheetDlg(parent, TNoCreate{})
{
    // The base widgets come from the TNoCreate constructor, and FormCreate runs here once the
    // derived object is fully built.
    FormCreate();
}

TdePlainSheetDlg::TdePlainSheetDlg(QWidget *parent, TNoCreate) : TdeDocumentDlg(parent, TNoCreate{})
{
    setObjectName("TdePlainSheetDlg");
}

void TdePlainSheetDlg::LoadCaptions()
{
    TdeDocumentDlg::LoadCaptions();
    chkActiveHyperLinks->setText("Active HyperLinks");
}

void TdePlainSheetDlg::FormShow()
{
    // Only a TdeCustomPlainSheetEngine holds this preference. With any other engine the box keeps
    // its current state.
    if (auto *sheet = dynamic_cast<TdeCustomPlainSheetEngine *>(Engine))
        chkActiveHyperLinks->setChecked(sheet->Preferences().ActiveHyperLinks);
    const TdeItemsToRender items = Engine->ItemsToRender();
    chkText->setChecked(items.Contains(TdeItemsToRenderKind::irText));
    chkShape->setChecked(items.Contains(TdeItemsToRenderKind::irShape));
    chkImage->setChecked(items.Contains(TdeItemsToRenderKind::irImage));
    // setChecked emits toggled only on a change, so the image group's enabled state is set again
    // explicitly.
    chkImageClick();
    TdeImageSettings &image = Engine->ImageSettings();
    // This depends on combo indexes equalling pixel format values, which FillLists keeps for
    // values 0 to 7.
    cbImagePixelFormat->setCurrentIndex(static_cast<int>(image.ImagePixelFormat));
    edSourceDPI->setText(QString::number(image.SourceDPI));
    TdeDocInfo &info = Engine->DocInfo();
    edAuthor->setText(fromWide(info.Author()));
    edCreator->setText(fromWide(info.Creator()));
    edKeywords->setText(fromWide(info.Keywords()));
    edSubject->setText(fromWide(info.Subject()));
    edTitle->setText(fromWide(info.Title()));
    // The base part runs last and fills the preferences, e-mail and page range fields.
    TdeDocumentDlg::FormShow();
}

std::optional<TEntryError> TdePlainSheetDlg::CheckEntries() const
{
    // SourceDPI is always checked, before the base port check, so when both are wrong only the DPI
    // error is reported.
    if (!integerOf(edSourceDPI->text()))
        return TEntryError{edSourceDPI, NotAValidInteger(edSourceDPI->text())};
    return TdeDocumentDlg::CheckEntries();
}

void TdePlainSheetDlg::WriteSettings()
{
    if (auto *sheet = dynamic_cast<TdeCustomPlainSheetEngine *>(Engine))
        sheet->Preferences().ActiveHyperLinks = chkActiveHyperLinks->isChecked();
    // Starting from the engine's current set keeps any kinds other than these three as they are.
    TdeItemsToRender items = Engine->ItemsToRender();
    const auto setKind = [&](TdeItemsToRenderKind kind, bool on) {
        if (on)
            items.Include(kind);
        else
            items.Exclude(kind);
    };
    setKind(TdeItemsToRenderKind::irText, chkText->isChecked());
    setKind(TdeItemsToRenderKind::irShape, chkShape->isChecked());
    setKind(TdeItemsToRenderKind::irImage, chkImage->isChecked());
    Engine->SetItemsToRender(items);
    TdeImageSettings &image = Engine->ImageSettings();
    // Without a selection (a plain-sheet dialog on its own) the format stays.
    if (cbOutputImageFormat->currentIndex() >= 0)
        image.SetOutputImageFormat(static_cast<TdeOutputImageFormat>(cbOutputImageFormat->currentData().toInt()));
    // An empty or non-integer quality leaves the engine's JPEG quality unchanged, and no range is
    // checked.
    if (!edJPEGQuality->text().isEmpty())
        if (const std::optional<int> quality = integerOf(edJPEGQuality->text()))
            image.JPEGQuality = *quality;
    if (cbImagePixelFormat->currentIndex() >= 0)
        image.ImagePixelFormat = static_cast<TPixelFormat>(cbImagePixelFormat->currentData().toInt());
    // Relies on CheckEntries having accepted SourceDPI.
    image.SourceDPI = *integerOf(edSourceDPI->text());
    TdeDocInfo &info = Engine->DocInfo();
    info.SetAuthor(toWide(edAuthor->text()));
    info.SetCreator(toWide(edCreator->text()));
    info.SetKeywords(toWide(edKeywords->text()));
    info.SetSubject(toWide(edSubject->text()));
    info.SetTitle(toWide(edTitle->text()));
    // The base part writes the preferences, e-mail settings and page range after the content
    // settings.
    TdeDocumentDlg::WriteSettings();
}

// --- the preview window ------------------------------------------------------

TdeImgPrvwDlg::TdeImgPrvwDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("TdeImgPrvwDlg");
    // A tool window with only a system menu and a close button.
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Preview");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = named(new QWidget, "pnlBgImgPrvw");
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, WindowColour());
    panel->setPalette(palette);
    auto *inner = new QVBoxLayout(panel);
    // The picture sits inside a margin of Border on each side, which SetPicture adds back when
    // sizing the window.
    inner->setContentsMargins(Border, Border, Border, Border);
    imgBgImgPrvw = named(new QLabel, "imgBgImgPrvw");
    imgBgImgPrvw->setAlignment(Qt::AlignCenter);
    imgBgImgPrvw->setScaledContents(true);
    inner->addWidget(imgBgImgPrvw);
    layout->addWidget(panel);
    resize(265, 301);
}

void TdeImgPrvwDlg::SetPicture(const QImage &image)
{
    imgBgImgPrvw->setPixmap(QPixmap::fromImage(image));
    // The label is fixed to the picture's size and the window is sized to fit. A 200 by 100
    // picture gives a window of 200 + 2·Border by 100 + 2·Border, so the picture is shown at its
    // own size.
    imgBgImgPrvw->setFixedSize(image.size());
    resize(image.width() + 2 * Border, image.height() + 2 * Border);
}

} // namespace tessaran
