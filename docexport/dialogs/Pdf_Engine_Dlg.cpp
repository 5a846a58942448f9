/*
 * Builds and runs the PDF setup sheet. The constructor adds three pages to the plain sheet
 * inherited from TdePlainSheetDlg: advanced output, viewer preferences and digital signature.
 * LoadCaptions and FillLists supply the texts and choices, FormShow copies a TdeCustomPDFEngine's
 * settings into the widgets, and WriteSettings copies them back. Small handlers keep enabling in
 * step with checkboxes and combos, and FormShow calls them itself once values are loaded, because
 * setting a checkbox to its present state emits no signal. Some fields are checked when focus
 * leaves them, and CheckEntries repeats the checks that matter when the sheet is accepted.
 */
#include "docexport/dialogs/Pdf_Engine_Dlg.h"

#include "docexport/Pdf_Engine.h"
#include "docexport/Pdf_Signature.h"
#include "docexport/dialogs/Enable_Child_Controls.h"
#include "platform/Codepage1252.h"
#include "platform/qt/Dialog_Service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaran {

namespace {

// The field bounds are typed with the user's decimal separator; a point is
// read as well.
double ReadBound(const QLineEdit *box, bool *ok = nullptr)
{
    // Group separators are refused: under a comma locale "1.5" would
    // otherwise read as 15.
    const QString text = box->text().trimmed();
    // The user's locale is tried first and the C locale second. Under a comma locale "2,5" is read
    // by the first and "2.5" by the second, both giving 2.5.
    QLocale user, point = QLocale::c();
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    point.setNumberOptions(QLocale::RejectGroupSeparator);
    bool read = false;
    // Leading and trailing spaces are already trimmed, so " 3 " reads as 3.
    double value = user.toDouble(text, &read);
    if (!read)
        value = point.toDouble(text, &read);
    // ok may be null when the caller needs only the value, as WriteSettings does.
    if (ok)
        *ok = read;
    // Unreadable text, including an empty field, yields 0.0, and ok tells the caller the 0.0 is
    // not a real value.
    return read ? value : 0.0;
}

// Writes a bound in the user's locale with up to 15 significant digits and no group separator.
// 1234.5 becomes "1234.5" (or "1234,5" under a comma locale), never "1,234.5", so ReadBound can
// read it back.
QString BoundText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

// Returns the same pointer it is given, so a widget can be created, named and stored in one
// expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Each item's data is its position (0, 1, 2, ...), so the data of an item equals the enum value
// that sits at that position in the engine's enum.
void fill(QComboBox &combo, std::initializer_list<const char *> texts)
{
    // Clearing first lets the list be filled again without duplicate items.
    combo.clear();
    int value = 0;
    for (const char *text : texts)
        combo.addItem(text, value++);
}

// Selects the item whose object is the value.
void select(QComboBox &combo, int value) { combo.setCurrentIndex(combo.findData(value)); }

// An empty combo gives invalid data, which toInt turns into 0.
int selected(const QComboBox &combo) { return combo.currentData().toInt(); }

// Only the encryption passwords pass through these; the engine keeps them in code page 1252, and
// the conversion goes by way of UTF-8.
QString fromCp1252(const std::string &text) { return QString::fromStdString(Cp1252ToUtf8(text)); }
std::string toCp1252(const QString &text) { return Utf8ToCp1252(text.toStdString()); }

// The low byte of a TColor is red, the next green, the third blue. For example 0x0000FFFF gives
// red 255, green 255, blue 0, which is yellow; fromQColor packs the channels back the same way.
QColor toQColor(TColor colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }
TColor fromQColor(const QColor &colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

// Sets the base colour for both the active and the disabled state, so a disabled field is painted
// with InactiveBorderColour rather than Qt's own disabled shade.
void setFieldEnabled(QWidget &field, bool enabled)
{
    field.setEnabled(enabled);
    QPalette palette = field.palette();
    const QColor colour = enabled ? WindowColour() : InactiveBorderColour();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Disabled, QPalette::Base, colour);
    field.setPalette(palette);
}

void acceptOnly(QLineEdit &field, const char *pattern)
{
    // The validator is parented to the field, so it is deleted along with the field.
    field.setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), &field));
}

// Gives the word shown in the field-bounds title for the engine's measurement unit; a value
// outside the five cases gives an empty string.
QString unitName(TdeUnitType unit)
{
    switch (unit) {
    case TdeUnitType::muPixels:
        return "Pixels";
    case TdeUnitType::muInches:
        return "Inches";
    case TdeUnitType::muMM:
        return "mm";
    case TdeUnitType::muPoints:
        return "Points";
    case TdeUnitType::muTwips:
        return "Twips";
    }
    return {};
}

} // namespace

// TNoCreate keeps the base from running its own creation step, so all of this class's widgets
// exist before FormCreate runs at the end.
TdePDFEngineDlg::TdePDFEngineDlg(QWidget *parent) : TdePlainSheetDlg(parent, TNoCreate{})
{
    setObjectName("TdePDFEngineDlg");

    rgpEmbedTrueTypeFonts = named(new QGroupBox, "rgpEmbedTrueTypeFonts");
    auto *embed = new QHBoxLayout(rgpEmbedTrueTypeFonts);
    // Button ids 0 to 2 equal the engine's TrueType embedding values, which FormShow and
    // WriteSettings use directly as ids.
    EmbedButtons = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton;
        button->setObjectName(QString("rgpEmbedTrueTypeFonts%1").arg(i));
        EmbedButtons->addButton(button, i);
        embed->addWidget(button);
    }
    // Index 1 puts the embedding group second in the inherited preferences layout, after whatever
    // the base placed first.
    PreferencesLayout->insertWidget(1, rgpEmbedTrueTypeFonts);

    // The pages are added in the same order as the three names LoadCaptions appends to
    // lbDocumentDlg.
    tsPDFAdvanced = AddPage("tsPDFAdvanced", {});
    auto *advanced = new QVBoxLayout(tsPDFAdvanced);
    chkCompressDocument = named(new QCheckBox, "chkCompressDocument");
    // Compression starts checked until FormShow loads the engine's value.
    chkCompressDocument->setChecked(true);
    advanced->addWidget(chkCompressDocument);
    gbCompression = named(new QGroupBox, "gbCompression");
    auto *compression = new QFormLayout(gbCompression);
    lblCompressionLevel = named(new QLabel, "lblCompressionLevel");
    cbCompressionLevel = named(new QComboBox, "cbCompressionLevel");
    compression->addRow(lblCompressionLevel, cbCompressionLevel);
    advanced->addWidget(gbCompression);

    chkEnableEncryption = named(new QCheckBox, "chkEnableEncryption");
    advanced->addWidget(chkEnableEncryption);
    gbEncryption = named(new QGroupBox, "gbEncryption");
    auto *encryption = new QGridLayout(gbEncryption);
    // Each call builds a label in the given column and a masked line edit in the column to its
    // right.
    const auto password = [&](QLineEdit *&field, QLabel *&label, const char *name, const char *labelName, int row,
                              int column) {
        label = named(new QLabel, labelName);
        field = named(new QLineEdit, name);
        field->setEchoMode(QLineEdit::Password);
        encryption->addWidget(label, row, column);
        encryption->addWidget(field, row, column + 1);
    };
    password(edOwnerPassword, lblOwnerPassword, "edOwnerPassword", "lblOwnerPassword", 0, 0);
    password(edConfirmOwnerPassword, lblConfirmOwnerPassword, "edConfirmOwnerPassword", "lblConfirmOwnerPassword", 1,
             0);
    password(edUserPassword, lblUserPassword, "edUserPassword", "lblUserPassword", 2, 0);
    password(edConfirmUserPassword, lblConfirmUserPassword, "edConfirmUserPassword", "lblConfirmUserPassword", 3, 0);
    lblEncryptionLevel = named(new QLabel, "lblEncryptionLevel");
    cbEncryptionLevel = named(new QComboBox, "cbEncryptionLevel");
    encryption->addWidget(lblEncryptionLevel, 4, 0);
    encryption->addWidget(cbEncryptionLevel, 4, 1, Qt::AlignLeft);
    gbUserPermissions = named(new QGroupBox, "gbUserPermissions");
    auto *permissions = new QGridLayout(gbUserPermissions);
    int box = 0;
    for (auto [field, name] : {std::pair{&chkCopy, "chkCopy"}, std::pair{&chkModify, "chkModify"},
                               std::pair{&chkPrint, "chkPrint"}, std::pair{&chkFormFill, "chkFormFill"},
                               std::pair{&chkAnnotation, "chkAnnotation"},
                               std::pair{&chkAccessibility, "chkAccessibility"},
                               std::pair{&chkDocumentAssembly, "chkDocumentAssembly"},
                               std::pair{&chkHighResolutionPrint, "chkHighResolutionPrint"}}) {
        *field = named(new QCheckBox, name);
        // Row is box % 4 and column box / 4, so the eight boxes form two columns of four: Copy,
        // Modify, Print and Form Fill on the left, and the four 128-bit permissions on the right,
        // starting with chkAnnotation at row 0, column 1.
        permissions->addWidget(*field, box % 4, box / 4);
        ++box;
    }
    // The permissions group starts disabled and only becomes usable through the encryption
    // checkbox's handler.
    gbUserPermissions->setEnabled(false);
    encryption->addWidget(gbUserPermissions, 5, 0, 1, 2);
    // Column 1 holds the password fields and takes all spare width.
    encryption->setColumnStretch(1, 1);
    advanced->addWidget(gbEncryption);

    auto *encoding = new QFormLayout;
    lblEncoding = named(new QLabel, "lblEncoding");
    cbEncoding = named(new QComboBox, "cbEncoding");
    encoding->addRow(lblEncoding, cbEncoding);
    advanced->addLayout(encoding);
    // The stretch keeps the controls at the top of the page when it is taller than they need.
    advanced->addStretch(1);

    tsViewerPreferences = AddPage("tsViewerPreferences", {});
    auto *viewer = new QVBoxLayout(tsViewerPreferences);
    auto *pages = new QFormLayout;
    lblPageLayout = named(new QLabel, "lblPageLayout");
    cbPageLayout = named(new QComboBox, "cbPageLayout");
    lblPageMode = named(new QLabel, "lblPageMode");
    cbPageMode = named(new QComboBox, "cbPageMode");
    pages->addRow(lblPageLayout, cbPageLayout);
    pages->addRow(lblPageMode, cbPageMode);
    viewer->addLayout(pages);
    gbHideUIElements = named(new QGroupBox, "gbHideUIElements");
    auto *hide = new QVBoxLayout(gbHideUIElements);
    chkMenuBar = named(new QCheckBox, "chkMenuBar");
    chkToolBar = named(new QCheckBox, "chkToolBar");
    chkNavigationControls = named(new QCheckBox, "chkNavigationControls");
    for (QCheckBox *box : {chkMenuBar, chkToolBar, chkNavigationControls})
        hide->addWidget(box);
    viewer->addWidget(gbHideUIElements);
    gbPresentationMode = named(new QGroupBox, "gbPresentationMode");
    auto *presentation = new QGridLayout(gbPresentationMode);
    lblPageTransitionEffect = named(new QLabel, "lblPageTransitionEffect");
    cbPageTransitionEffect = named(new QComboBox, "cbPageTransitionEffect");
    lblPageTransitionDuration = named(new QLabel, "lblPageTransitionDuration");
    edPageTransitionDuration = named(new QLineEdit, "edPageTransitionDuration");
    lblSecs = named(new QLabel, "lblSecs");
    presentation->addWidget(lblPageTransitionEffect, 0, 0);
    presentation->addWidget(cbPageTransitionEffect, 0, 1, 1, 2);
    presentation->addWidget(lblPageTransitionDuration, 1, 0);
    presentation->addWidget(edPageTransitionDuration, 1, 1);
    presentation->addWidget(lblSecs, 1, 2);
    viewer->addWidget(gbPresentationMode);
    viewer->addStretch(1);

    tsDigitalSign = AddPage("tsDigitalSign", {});
    auto *signing = new QVBoxLayout(tsDigitalSign);
    chkDigitallySign = named(new QCheckBox, "chkDigitallySign");
    signing->addWidget(chkDigitallySign);
    // The two tab pages added below get their captions by index 0 and 1 in LoadCaptions, so the
    // order of addTab calls matters.
    pcDigitalSignature = named(new QTabWidget, "pcDigitalSignature");
    signing->addWidget(pcDigitalSignature);
    signing->addStretch(1);

    tsSigFieldProperties = named(new QWidget, "tsSigFieldProperties");
    auto *field = new QVBoxLayout(tsSigFieldProperties);
    auto *fieldName = new QFormLayout;
    lblSigFieldName = named(new QLabel, "lblSigFieldName");
    edSigFieldName = named(new QLineEdit, "edSigFieldName");
    fieldName->addRow(lblSigFieldName, edSigFieldName);
    field->addLayout(fieldName);
    chkSigFieldVisible = named(new QCheckBox, "chkSigFieldVisible");
    field->addWidget(chkSigFieldVisible);
    gbSigFieldPos = named(new QGroupBox, "gbSigFieldPos");
    auto *position = new QGridLayout(gbSigFieldPos);
    lblSigFieldPageNo = named(new QLabel, "lblSigFieldPageNo");
    edSigFieldPageNo = named(new QLineEdit, "edSigFieldPageNo");
    position->addWidget(lblSigFieldPageNo, 0, 0);
    position->addWidget(edSigFieldPageNo, 0, 1);
    gbSigFieldBounds = named(new QGroupBox, "gbSigFieldBounds");
    auto *bounds = new QGridLayout(gbSigFieldBounds);
    int bound = 0;
    for (auto [edit, label, name, labelName] :
         {std::tuple{&edSigFieldLeft, &lblSigFieldLeft, "edSigFieldLeft", "lblSigFieldLeft"},
          std::tuple{&edSigFieldTop, &lblSigFieldTop, "edSigFieldTop", "lblSigFieldTop"},
          std::tuple{&edSigFieldRight, &lblSigFieldRight, "edSigFieldRight", "lblSigFieldRight"},
          std::tuple{&edSigFieldBottom, &lblSigFieldBottom, "edSigFieldBottom", "lblSigFieldBottom"}}) {
        *label = named(new QLabel, labelName);
        *edit = named(new QLineEdit, name);
        // Typing is limited to digits and points, so the bounds cannot be entered negative or with
        // a sign.
        acceptOnly(**edit, "[0-9.]*");
        // Row is bound / 2 and column pair (bound % 2) * 2, so Left and Top share row 0 and Right
        // and Bottom share row 1. Bottom, for example (bound 3), has its label at row 1, column 2
        // and its field at column 3.
        bounds->addWidget(*label, bound / 2, (bound % 2) * 2);
        bounds->addWidget(*edit, bound / 2, (bound % 2) * 2 + 1);
        ++bound;
    }
    position->addWidget(gbSigFieldBounds, 1, 0, 1, 2);
    lblSigFillColor = named(new QLabel, "lblSigFillColor");
    shpSigFillColor = named(new TColourSwatch, "shpSigFillColor");
    // Yellow is only the starting colour; FormShow replaces it with the field's stored fill
    // colour.
    shpSigFillColor->SetColour(Qt::yellow);
    shpSigFillColor->setFixedSize(40, 20);
    position->addWidget(lblSigFillColor, 2, 0);
    position->addWidget(shpSigFillColor, 2, 1, Qt::AlignLeft);
    field->addWidget(gbSigFieldPos);
    gbSigAppearenceText = named(new QGroupBox, "gbSigAppearenceText");
    auto *appearance = new QGridLayout(gbSigAppearenceText);
    int option = 0;
    for (auto [box, name] : {std::pair{&chkSigShowName, "chkSigShowName"},
                             std::pair{&chkSigShowReason, "chkSigShowReason"},
                             std::pair{&chkSigShowLocation, "chkSigShowLocation"},
                             std::pair{&chkSigShowDate, "chkSigShowDate"},
                             std::pair{&chkSigShowLabels, "chkSigShowLabels"}}) {
        *box = named(new QCheckBox, name);
        // Row is option % 3 and column option / 3, so Name, Reason and Location fill the first
        // column and Date and Labels the second.
        appearance->addWidget(*box, option % 3, option / 3);
        ++option;
    }
    field->addWidget(gbSigAppearenceText);
    field->addStretch(1);
    pcDigitalSignature->addTab(tsSigFieldProperties, {});

    tsSigProperties = named(new QWidget, "tsSigProperties");
    auto *properties = new QGridLayout(tsSigProperties);
    // Each call puts a label in column 0 and a plain line edit in column 1, with column 2 left
    // free for the browse button on row 0.
    const auto entry = [&](QLineEdit *&edit, QLabel *&label, const char *name, const char *labelName, int row) {
        label = named(new QLabel, labelName);
        edit = named(new QLineEdit, name);
        properties->addWidget(label, row, 0);
        properties->addWidget(edit, row, 1);
    };
    entry(edSigCertFileName, lblSigCertFileName, "edSigCertFileName", "lblSigCertFileName", 0);
    // The certificate path is set only through the file dialog or FormShow, never typed.
    edSigCertFileName->setReadOnly(true);
    btnSelectCertFile = named(new QPushButton, "btnSelectCertFile");
    btnSelectCertFile->setFixedWidth(30);
    properties->addWidget(btnSelectCertFile, 0, 2);
    entry(edSigCertPassword, lblSigCertPassword, "edSigCertPassword", "lblSigCertPassword", 1);
    entry(edSigConfirmCertPassword, lblSigConfirmCertPassword, "edSigConfirmCertPassword",
          "lblSigConfirmCertPassword", 2);
    for (QLineEdit *masked : {edSigCertPassword, edSigConfirmCertPassword})
        masked->setEchoMode(QLineEdit::Password);
    entry(edSigAuthor, lblSigAuthor, "edSigAuthor", "lblSigAuthor", 3);
    entry(edSigContactInfo, lblSigContactInfo, "edSigContactInfo", "lblSigContactInfo", 4);
    entry(edSigReason, lblSigReason, "edSigReason", "lblSigReason", 5);
    entry(edSigLocation, lblSigLocation, "edSigLocation", "lblSigLocation", 6);
    rgDate = named(new QGroupBox, "rgDate");
    auto *date = new QGridLayout(rgDate);
    // Id 0 is the current-date choice and id 1 the fixed date, which rgDateClick and WriteSettings
    // both rely on.
    DateButtons = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto *button = new QRadioButton;
        button->setObjectName(QString("rgDate%1").arg(i));
        DateButtons->addButton(button, i);
        date->addWidget(button, i, 0);
    }
    datetimeSigDateTime = named(new QDateTimeEdit, "datetimeSigDateTime");
    datetimeSigDateTime->setDisplayFormat("dd-MMM-yyyy hh:mm AP");
    // The date edit stays disabled until rgDateClick sees the fixed choice selected.
    datetimeSigDateTime->setEnabled(false);
    date->addWidget(datetimeSigDateTime, 1, 1);
    properties->addWidget(rgDate, 7, 0, 1, 3);
    // Row 8 is empty and takes the spare height, keeping the entries at the top.
    properties->setRowStretch(8, 1);
    properties->setColumnStretch(1, 1);
    pcDigitalSignature->addTab(tsSigProperties, {});

    // The field name stays a plain name; the page number starts with 1 to 9.
    acceptOnly(*edSigFieldName, "[A-Za-z0-9._-]*");
    // An empty page field is still accepted while typing; CheckEntries rejects it on OK because it
    // is not a valid integer.
    acceptOnly(*edSigFieldPageNo, "[1-9][0-9]*");

    // The lambdas drop the signals' arguments because each handler reads the widget's current
    // state itself.
    connect(chkCompressDocument, &QCheckBox::toggled, this, [this] { chkCompressDocumentClick(); });
    connect(chkEnableEncryption, &QCheckBox::toggled, this, [this] { chkEnableEncryptionClick(); });
    connect(cbEncryptionLevel, &QComboBox::currentIndexChanged, this, [this] { cbEncryptionLevelChange(); });
    // These five fields are checked on focus loss in eventFilter rather than through signals,
    // since the check must run when the user leaves the field, not on every keystroke.
    for (QLineEdit *watched : {edConfirmOwnerPassword, edConfirmUserPassword, edSigConfirmCertPassword,
                               edSigFieldLeft, edSigFieldRight})
        watched->installEventFilter(this);
    connect(chkDigitallySign, &QCheckBox::toggled, this, [this] { chkDigitallySignClick(); });
    connect(chkSigFieldVisible, &QCheckBox::toggled, this, [this] { chkSigFieldVisibleClick(); });
    connect(btnSelectCertFile, &QPushButton::clicked, this, [this] { btnSelectCertFileClick(); });
    connect(DateButtons, &QButtonGroup::idClicked, this, [this] { rgDateClick(); });
    connect(datetimeSigDateTime, &QDateTimeEdit::dateTimeChanged, this, [this] { datetimeSigDateTimeValidate(); });
    // Both swatch events are handed to the inherited swatch handlers; the mouse-up one also
    // receives the swatch whose colour it may change.
    connect(shpSigFillColor, &TColourSwatch::MouseDown, this,
            [this](Qt::MouseButton button, QPoint position) { SwatchMouseDown(button, position); });
    connect(shpSigFillColor, &TColourSwatch::MouseUp, this, [this](Qt::MouseButton button, QPoint position) {
        SwatchMouseUp(*shpSigFillColor, button, position);
    });
    connect(cbPageTransitionEffect, &QComboBox::currentIndexChanged, this,
            [this] { cbPageTransitionEffectChange(); });

    // Runs only after every widget and connection above exists.
    FormCreate();
    // Widens the sheet to 492 pixels and keeps the height the layouts give.
    resize(492, height());
}

// The reference form of dynamic_cast throws std::bad_cast if the engine set on the sheet is not a
// TdeCustomPDFEngine, so this sheet works only with PDF engines.
TdeCustomPDFEngine &TdePDFEngineDlg::PDFEngine() const { return dynamic_cast<TdeCustomPDFEngine &>(*Engine); }

void TdePDFEngineDlg::LoadCaptions()
{
    // The base captions go first so that this class's texts are applied after them.
    TdePlainSheetDlg::LoadCaptions();
    setWindowTitle("PDF Setup");
    rgpEmbedTrueTypeFonts->setTitle("Embed Used TrueType Fonts");
    const char *const embedding[] = {"None", "Full", "Subset"};
    // Index i is the button id, so the captions follow the embedding values 0 to 2.
    for (int i = 0; i < 3; ++i)
        EmbedButtons->button(i)->setText(embedding[i]);
    chkCompressDocument->setText("Compress Document");
    lblCompressionLevel->setText("Compression Level:");
    chkEnableEncryption->setText("Encrypt Document");
    lblOwnerPassword->setText("Owner Password:");
    lblConfirmOwnerPassword->setText("Confirm Owner Password:");
    lblUserPassword->setText("User Password:");
    lblConfirmUserPassword->setText("Confirm User Password:");
    lblEncryptionLevel->setText("Level:");
    gbUserPermissions->setTitle("User Permissions");
    chkCopy->setText("Copy");
    chkModify->setText("Modify");
    chkPrint->setText("Print");
    chkFormFill->setText("Form Fill");
    chkAnnotation->setText("Annotation");
    chkAccessibility->setText("Accessibility");
    chkDocumentAssembly->setText("Document Assembly");
    chkHighResolutionPrint->setText("High Resolution Print");
    lblEncoding->setText("Font Encoding:");
    lblPageLayout->setText("Page Layout:");
    lblPageMode->setText("Page Mode:");
    gbHideUIElements->setTitle("Hide UI Elements");
    chkMenuBar->setText("Menu Bar");
    chkToolBar->setText("Tool Bar");
    chkNavigationControls->setText("Navigation Controls");
    gbPresentationMode->setTitle("Presentation Mode");
    lblPageTransitionEffect->setText("Page Transition Effect:");
    lblPageTransitionDuration->setText("Page Transition Duration:");
    lblSecs->setText("Secs");
    chkDigitallySign->setText("Digitally Sign Document");
    pcDigitalSignature->setTabText(0, "Field Properties");
    pcDigitalSignature->setTabText(1, "Signature Properties");
    lblSigFieldName->setText("Field Name:");
    chkSigFieldVisible->setText("Field Visible On Page");
    lblSigFieldPageNo->setText("Field Page #:");
    gbSigFieldBounds->setTitle("Field Bounds (%s):");
    lblSigFieldLeft->setText("Left");
    lblSigFieldTop->setText("Top");
    lblSigFieldRight->setText("Right");
    lblSigFieldBottom->setText("Bottom");
    lblSigFillColor->setText("Fill Color:");
    gbSigAppearenceText->setTitle("Appearence Text");
    chkSigShowName->setText("Show Name");
    chkSigShowReason->setText("Show Reason");
    chkSigShowLocation->setText("Show Location");
    chkSigShowDate->setText("Show Date");
    chkSigShowLabels->setText("Show Labels");
    lblSigCertFileName->setText("Certificate File:");
    btnSelectCertFile->setText("...");
    lblSigCertPassword->setText("Certificate Password:");
    lblSigConfirmCertPassword->setText("Confirm Password:");
    lblSigAuthor->setText("Author:");
    lblSigContactInfo->setText("Contact Information:");
    lblSigReason->setText("Reason:");
    lblSigLocation->setText("Location:");
    rgDate->setTitle("Date :");
    DateButtons->button(0)->setText("Current System Date");
    DateButtons->button(1)->setText("Fixed :");
    // The three names follow the order in which the constructor added the pages.
    lbDocumentDlg->addItems({"Advanced", "Viewer Preferences", "Digital Signature"});
}

void TdePDFEngineDlg::FillLists()
{
    // The base fills the output image list first; only then can the unsupported formats be removed
    // from it.
    TdePlainSheetDlg::FillLists();
    // Only what the PDF output writes: no GIF, PNG or metafile images.
    for (int format : {2, 3, 4})
        cbOutputImageFormat->removeItem(cbOutputImageFormat->findData(format));
    // Each list's order must match its engine enum, because fill stores the position as the value
    // that FormShow selects and WriteSettings reads back.
    fill(*cbCompressionLevel, {"Fastest", "Normal", "Maximum"});
    fill(*cbEncryptionLevel, {"40 Bit", "128 Bit"});
    fill(*cbEncoding, {"WinAnsiEncoding", "MacRomanEncoding", "MacExpertEncoding", "StandardEncoding",
                       "PDFDocEncoding"});
    fill(*cbPageLayout, {"Single Page", "One Column", "Two Column Left", "Two Column Right"});
    fill(*cbPageMode, {"Use None", "Use Outlines", "Use Thumbs", "Full Screen"});
    fill(*cbPageTransitionEffect,
         {"None", "Split Horizontal Inward", "Split Horizontal Outward", "Split Vertical Inward",
          "Split Vertical Outward", "Blinds Horizontal", "Blinds Vertical", "Box Inward", "Box Outward",
          "Wipe Left To Right", "Wipe Bottom To Top", "Wipe Right To Left", "Wipe Top To Bottom", "Dissolve",
          "Glitter Left To Right", "Glitter Top To Bottom", "Glitter Top-Left To Bottom-Right"});
}

void TdePDFEngineDlg::chkCompressDocumentClick()
{
    // With compression off, the level combo and its label are disabled together.
    EnableChildControls(*gbCompression, chkCompressDocument->isChecked());
}

void TdePDFEngineDlg::chkEnableEncryptionClick()
{
    // Enabling the whole group makes the four 128-bit permissions follow the group switch, so the
    // level handler runs next to make them follow the level instead.
    EnableChildControls(*gbEncryption, chkEnableEncryption->isChecked());
    if (chkEnableEncryption->isChecked())
        cbEncryptionLevelChange();
}

void TdePDFEngineDlg::cbEncryptionLevelChange()
{
    // "40 Bit" is the first level.
    const bool full = cbEncryptionLevel->currentIndex() > 0;
    // At index 0, or with nothing selected (-1), the four later permissions are disabled; at "128
    // Bit" they are enabled.
    for (QCheckBox *box : {chkAnnotation, chkAccessibility, chkDocumentAssembly, chkHighResolutionPrint})
        box->setEnabled(full);
}

// Returns nothing when encryption is off or when the confirmation matches its password. Any field
// other than the owner confirmation is paired with the user password, and the error points at the
// password field itself, so focus returns to where the user retypes.
std::optional<TEntryError> TdePDFEngineDlg::PasswordMismatch(QLineEdit *confirmation) const
{
    if (!chkEnableEncryption->isChecked())
        return std::nullopt;
    const bool owner = confirmation == edConfirmOwnerPassword;
    QLineEdit *password = owner ? edOwnerPassword : edUserPassword;
    if (confirmation->text() == password->text())
        return std::nullopt;
    return TEntryError{password, QStringLiteral("The %1 Passwords do not match.\r\nPlease re-enter.")
                                     .arg(owner ? QStringLiteral("Owner") : QStringLiteral("User"))};
}

void TdePDFEngineDlg::edConfirmPasswordExit(QLineEdit *confirmation)
{
    // On a mismatch the message is shown and focus moves back to the password, and the certificate
    // step below is skipped.
    if (const std::optional<TEntryError> mismatch = PasswordMismatch(confirmation)) {
        Dialogs().ShowMessage(TDialogKind::Error, mismatch->Message, this);
        mismatch->Field->setFocus();
        return;
    }
    // With matching passwords the certificate step still runs; since the field passed is not the
    // certificate confirmation, a certificate mismatch stays silent there, and only a match
    // refreshes Author.
    edSigConfirmExit(confirmation);
}

std::optional<TEntryError> TdePDFEngineDlg::CertPasswordMismatch() const
{
    // There is no error when signing is off, or when both fields are equal (two empty fields
    // included).
    if (!chkDigitallySign->isChecked() || edSigConfirmCertPassword->text() == edSigCertPassword->text())
        return std::nullopt;
    return TEntryError{edSigCertPassword,
                       QStringLiteral("The Certificate Passwords do not match.\r\nPlease re-enter.")};
}

// Opens the PFX file at the chosen path with the typed password and returns the certificate's
// subject name, or an empty string when no valid certificate comes back.
std::string TdePDFEngineDlg::CertificateSubjectName() const
{
    const TSigningCertificate certificate = TdePKCS7::GetPFXCertWithPvtKey(
        edSigCertFileName->text().toStdString(), edSigCertPassword->text().toStdString());
    return certificate.Valid() ? TdePKCS7::GetCertificateName(certificate) : std::string();
}

void TdePDFEngineDlg::edSigConfirmExit(QLineEdit *confirmation)
{
    // Signing off means nothing is checked and Author is left alone.
    if (!chkDigitallySign->isChecked())
        return;
    if (const std::optional<TEntryError> mismatch = CertPasswordMismatch()) {
        // Only leaving the certificate confirmation field itself reports a mismatch; other callers
        // get a silent return.
        if (confirmation == edSigConfirmCertPassword) {
            Dialogs().ShowMessage(TDialogKind::Error, mismatch->Message, this);
            mismatch->Field->setFocus();
        }
        return;
    }
    // A certificate that cannot be read leaves Author as it is; signing
    // reports it when the document is written.
    const std::string subject = CertificateSubjectName();
    // A readable certificate replaces whatever Author the user typed with the certificate's
    // subject.
    if (!subject.empty())
        edSigAuthor->setText(QString::fromStdString(subject));
}

void TdePDFEngineDlg::chkDigitallySignClick()
{
    // Enabling the tab widget turns on the field-position group as well, so the visibility handler
    // runs next to disable that group again while the field is hidden.
    EnableChildControls(*pcDigitalSignature, chkDigitallySign->isChecked());
    if (chkDigitallySign->isChecked())
        chkSigFieldVisibleClick();
}

void TdePDFEngineDlg::chkSigFieldVisibleClick()
{
    EnableChildControls(*gbSigFieldPos, chkSigFieldVisible->isChecked());
}

// Both the left and the right bounds are checked against the page width.
double TdePDFEngineDlg::BoundsLimit() const { return Engine->Page().Width(); }

void TdePDFEngineDlg::edSigFieldBoundsRangeValidate(QLineEdit *bound)
{
    bool ok = false;
    const double value = ReadBound(bound, &ok);
    const double limit = BoundsLimit();
    // Unreadable or empty text is left for CheckEntries, and a value equal to the limit is
    // accepted. With a width of 8.5, for example, 8.5 passes and 9 is cleared.
    if (!ok || value <= limit)
        return;
    Dialogs().ShowMessage(TDialogKind::Error, QStringLiteral("Value should be less than %1").arg(limit), this);
    bound->clear();
    // Clearing before moving focus back means the next exit finds an empty field and shows no
    // second message.
    bound->setFocus();
}

void TdePDFEngineDlg::btnSelectCertFileClick()
{
    TFileDialogRequest request;
    request.FileName = edSigCertFileName->text();
    // Either case: the file systems here tell them apart.
    request.Filter = "PFX (*.PFX *.pfx)";
    request.Parent = this;
    // A cancelled dialog returns no name and leaves the current path unchanged.
    if (const std::optional<QString> fileName = Dialogs().OpenFileName(request))
        edSigCertFileName->setText(*fileName);
}

void TdePDFEngineDlg::rgDateClick()
{
    // "Current System Date" is the first item, "Fixed :" the second.
    datetimeSigDateTime->setEnabled(DateButtons->checkedId() == 1);
}

void TdePDFEngineDlg::datetimeSigDateTimeValidate()
{
    // FormShow sets this flag while it loads values, so a stored future date does not raise a
    // message while the sheet is being filled.
    if (Showing)
        return;
    // Only the calendar day is compared, so a later time today is still allowed; a later day is
    // reset to the current date and time.
    if (datetimeSigDateTime->date() > QDate::currentDate()) {
        Dialogs().ShowMessage(TDialogKind::Error, "Date should not exceed today", this);
        datetimeSigDateTime->setDateTime(QDateTime::currentDateTime());
    }
}

bool TdePDFEngineDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The password confirmations are handled apart from the other watched fields because their
    // check shows a message and can move focus.
    if (event->type() == QEvent::FocusOut &&
        (watched == edConfirmOwnerPassword || watched == edConfirmUserPassword)) {
        // Leaving the field, not the window.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching to another window, or opening a popup such as a combo list, does not count as
        // leaving; the error message box opening after a real exit is also excluded this way, so
        // it cannot trigger the check again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            edConfirmPasswordExit(static_cast<QLineEdit *>(watched));
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (leaving && watched == edSigConfirmCertPassword)
            edSigConfirmExit(edSigConfirmCertPassword);
        if (leaving && (watched == edSigFieldLeft || watched == edSigFieldRight))
            edSigFieldBoundsRangeValidate(static_cast<QLineEdit *>(watched));
    }
    // Every event, handled here or not, still goes to the base filter, so nothing is consumed.
    return TdePlainSheetDlg::eventFilter(watched, event);
}

void TdePDFEngineDlg::cbPageTransitionEffectChange()
{
    // "None" is the first effect; every other effect enables the duration field, its label and the
    // seconds label.
    const bool timed = cbPageTransitionEffect->currentText() != "None";
    lblPageTransitionDuration->setEnabled(timed);
    setFieldEnabled(*edPageTransitionDuration, timed);
    lblSecs->setEnabled(timed);
}

void TdePDFEngineDlg::FormShow()
{
    TdeCustomPDFEngine &engine = PDFEngine();
    TdeImageSettings &image = engine.ImageSettings();
    // The engine's enum values are used directly as combo data; a value with no matching item
    // leaves the combo with no selection.
    select(*cbOutputImageFormat, static_cast<int>(image.OutputImageFormat()));
    edJPEGQuality->setText(QString::number(image.JPEGQuality));
    edJPEGQuality->setEnabled(image.OutputImageFormat() == TdeOutputImageFormat::ifJPEG);
    // Called here so that fields depending on the chosen image format follow the loaded value even
    // when the index did not change.
    cbOutputImageFormatChange();

    ShowBackgroundPicture(engine.BackgroundImage());
    select(*cbBackgroundDisplayType, static_cast<int>(engine.BackgroundImageDisplayType()));
    shpBackgroundColor->SetColour(toQColor(engine.BackgroundColor()));

    // The stored embedding value is used directly as a button id from 0 to 2.
    EmbedButtons->button(static_cast<int>(engine.Preferences().EmbedTrueTypeFonts))->setChecked(true);
    chkCompressDocument->setChecked(engine.Compression().Enabled);
    select(*cbCompressionLevel, static_cast<int>(engine.Compression().Level));
    select(*cbEncoding, static_cast<int>(engine.FontEncoding()));
    const TdePDFEncryptionSettings &encryption = engine.Encryption();
    chkEnableEncryption->setChecked(encryption.Enabled());
    edOwnerPassword->setText(fromCp1252(encryption.OwnerPassword()));
    // The confirmations are filled with the stored passwords so that showing the sheet never
    // starts in a mismatch.
    edConfirmOwnerPassword->setText(edOwnerPassword->text());
    edUserPassword->setText(fromCp1252(encryption.UserPassword()));
    edConfirmUserPassword->setText(edUserPassword->text());
    select(*cbEncryptionLevel, static_cast<int>(encryption.Level()));
    const TdeUserPermissions permissions = encryption.UserPermissions();
    using P = TdeUserPermissionsType;
    chkCopy->setChecked(permissions.Contains(P::AllowCopy));
    chkModify->setChecked(permissions.Contains(P::AllowModify));
    chkPrint->setChecked(permissions.Contains(P::AllowPrint));
    chkFormFill->setChecked(permissions.Contains(P::AllowFormFill));
    chkAnnotation->setChecked(permissions.Contains(P::AllowAnnotation));
    chkAccessibility->setChecked(permissions.Contains(P::AllowAccessibility));
    chkDocumentAssembly->setChecked(permissions.Contains(P::AllowDocAssembly));
    chkHighResolutionPrint->setChecked(permissions.Contains(P::AllowHighResPrint));
    const TdeViewerPreferences &viewer = engine.ViewerPreferences();
    select(*cbPageLayout, static_cast<int>(viewer.PageLayout));
    select(*cbPageMode, static_cast<int>(viewer.PageMode));
    chkMenuBar->setChecked(viewer.HideMenuBar);
    chkToolBar->setChecked(viewer.HideToolBar);
    chkNavigationControls->setChecked(viewer.HideWindowUI);
    select(*cbPageTransitionEffect, static_cast<int>(viewer.PresentationMode.TransitionEffect));
    edPageTransitionDuration->setText(QString::number(viewer.PresentationMode.Duration));
    // These handlers run after all values are set because setChecked and select emit no signal
    // when the state is unchanged. The level handler runs before the encryption handler, which
    // calls it again once the group is enabled.
    chkCompressDocumentClick();
    cbEncryptionLevelChange();
    chkEnableEncryptionClick();
    cbPageTransitionEffectChange();

    // The signature values below change the date edit and the signing checkboxes; the flag keeps
    // the date check quiet while they do.
    Showing = true;
    // Replaces the title set in LoadCaptions with one naming the engine's current unit, such as
    // "Field Bounds (mm):".
    gbSigFieldBounds->setTitle(QStringLiteral("Field Bounds (%1):").arg(unitName(engine.MeasurementUnit())));
    const TdeDigitalSignature &signature = engine.DigitalSignature();
    const TdeFieldProperties &field = signature.FieldProperties;
    const TdeSignature &properties = signature.SignatureProperties;
    chkDigitallySign->setChecked(signature.Enabled);
    chkSigFieldVisible->setChecked(field.Visible);
    edSigFieldName->setText(QString::fromStdString(field.FieldName));
    edSigFieldPageNo->setText(QString::number(field.PageNumber));
    shpSigFillColor->SetColour(toQColor(field.FillColor));
    edSigFieldLeft->setText(BoundText(field.FieldBounds.FLLeft));
    edSigFieldTop->setText(BoundText(field.FieldBounds.FLTop));
    edSigFieldRight->setText(BoundText(field.FieldBounds.FLRight));
    edSigFieldBottom->setText(BoundText(field.FieldBounds.FLBotom));
    edSigCertFileName->setText(QString::fromStdString(properties.CertFileName));
    edSigCertPassword->setText(QString::fromStdString(properties.CertPassword));
    edSigConfirmCertPassword->setText(edSigCertPassword->text());
    std::string author = properties.Author;
    // An empty Author is filled from the certificate only when signing is on, since that requires
    // opening the certificate file.
    if (signature.Enabled && author.empty())
        author = CertificateSubjectName();
    edSigAuthor->setText(QString::fromStdString(author));
    edSigContactInfo->setText(QString::fromStdString(properties.ContactInfo));
    edSigReason->setText(QString::fromStdString(properties.Reason));
    edSigLocation->setText(QString::fromStdString(properties.Location));
    // The stored time is in seconds since the epoch and is shown in local time.
    datetimeSigDateTime->setDateTime(QDateTime::fromSecsSinceEpoch(properties.DateTime));
    using O = TdeSigFieldAppearenceOption;
    const TdeSigFieldAppearenceOptions options = field.FieldAppearenceOptions;
    chkSigShowName->setChecked(options.Contains(O::sfaoShowName));
    chkSigShowReason->setChecked(options.Contains(O::sfaoShowReason));
    chkSigShowLocation->setChecked(options.Contains(O::sfaoShowLocation));
    chkSigShowDate->setChecked(options.Contains(O::sfaoShowDate));
    chkSigShowLabels->setChecked(options.Contains(O::sfaoShowLabels));
    // Called here so the signature tabs and position group follow the loaded checkboxes even when
    // their state did not change.
    chkDigitallySignClick();
    rgDateClick();
    Showing = false;

    // The base shows its own part only after this class's fields are loaded.
    TdePlainSheetDlg::FormShow();
}

std::optional<TEntryError> TdePDFEngineDlg::CheckEntries() const
{
    // The confirmations are compared on OK too: a field never left is
    // never compared on leaving.
    for (QLineEdit *confirmation : {edConfirmOwnerPassword, edConfirmUserPassword})
        if (std::optional<TEntryError> mismatch = PasswordMismatch(confirmation))
            return mismatch;
    bool ok = false;
    // Only whether the text parses matters here, so the value itself is discarded.
    edPageTransitionDuration->text().trimmed().toInt(&ok);
    if (!ok)
        return TEntryError{edPageTransitionDuration, NotAValidInteger(edPageTransitionDuration->text())};
    if (std::optional<TEntryError> mismatch = CertPasswordMismatch())
        return mismatch;
    // ok is reused from the duration check; toInt sets it again.
    edSigFieldPageNo->text().trimmed().toInt(&ok);
    if (!ok)
        return TEntryError{edSigFieldPageNo, NotAValidInteger(edSigFieldPageNo->text())};
    // Each bound must parse in the user's locale or the C locale, so an empty bound is rejected
    // here although it left its field without complaint.
    for (QLineEdit *bound : {edSigFieldLeft, edSigFieldTop, edSigFieldRight, edSigFieldBottom}) {
        ReadBound(bound, &ok);
        if (!ok)
            return TEntryError{bound, QStringLiteral("'%1' is not a valid floating point value").arg(bound->text())};
    }
    return TdePlainSheetDlg::CheckEntries();
}

void TdePDFEngineDlg::WriteSettings()
{
    TdeCustomPDFEngine &engine = PDFEngine();
    // checkedId is -1 when no button is checked; clamping to 0 stores the first embedding value
    // instead.
    engine.Preferences().EmbedTrueTypeFonts = static_cast<TdeTTFontEmbedding>(std::max(EmbedButtons->checkedId(), 0));
    engine.SetBackgroundColor(fromQColor(shpBackgroundColor->Colour()));
    engine.SetBackgroundImage(BackgroundPicture);
    // Unlike the other combos, the background display type is written only when an item is
    // selected, so an empty selection keeps the engine's value.
    if (cbBackgroundDisplayType->currentIndex() >= 0)
        engine.SetBackgroundImageDisplayType(static_cast<TdeBackgroundDisplayType>(selected(*cbBackgroundDisplayType)));
    engine.Compression().Enabled = chkCompressDocument->isChecked();
    engine.Compression().Level = static_cast<TdeCompressionLevel>(selected(*cbCompressionLevel));
    engine.SetFontEncoding(static_cast<TdePDFFontEncoding>(selected(*cbEncoding)));

    TdePDFEncryptionSettings &encryption = engine.Encryption();
    encryption.SetEnabled(chkEnableEncryption->isChecked());
    encryption.SetOwnerPassword(toCp1252(edOwnerPassword->text()));
    encryption.SetUserPassword(toCp1252(edUserPassword->text()));
    const auto level = static_cast<TdePDFEncryptionLevel>(selected(*cbEncryptionLevel));
    encryption.SetLevel(level);
    // Starts from the engine's present permissions so that any it holds that are not set below
    // keep their values.
    TdeUserPermissions permissions = encryption.UserPermissions();
    const auto put = [&](TdeUserPermissionsType permission, const QCheckBox *box) {
        if (box->isChecked())
            permissions.Include(permission);
        else
            permissions.Exclude(permission);
    };
    using P = TdeUserPermissionsType;
    put(P::AllowCopy, chkCopy);
    put(P::AllowModify, chkModify);
    put(P::AllowPrint, chkPrint);
    put(P::AllowFormFill, chkFormFill);
    // The others exist only at 128 bits; at 40 they keep their values.
    if (level == TdePDFEncryptionLevel::el128bit) {
        put(P::AllowAnnotation, chkAnnotation);
        put(P::AllowAccessibility, chkAccessibility);
        put(P::AllowDocAssembly, chkDocumentAssembly);
        put(P::AllowHighResPrint, chkHighResolutionPrint);
    }
    encryption.SetUserPermissions(permissions);

    TdeViewerPreferences &viewer = engine.ViewerPreferences();
    viewer.PageLayout = static_cast<TdePageLayout>(selected(*cbPageLayout));
    viewer.PageMode = static_cast<TdePageMode>(selected(*cbPageMode));
    viewer.HideMenuBar = chkMenuBar->isChecked();
    viewer.HideToolBar = chkToolBar->isChecked();
    viewer.HideWindowUI = chkNavigationControls->isChecked();
    viewer.PresentationMode.TransitionEffect = static_cast<TdeTransitionEffect>(selected(*cbPageTransitionEffect));
    // toInt yields 0 for text it cannot read.
    viewer.PresentationMode.Duration = edPageTransitionDuration->text().trimmed().toInt();

    TdeDigitalSignature &signature = engine.DigitalSignature();
    TdeFieldProperties &field = signature.FieldProperties;
    TdeSignature &properties = signature.SignatureProperties;
    signature.Enabled = chkDigitallySign->isChecked();
    field.Visible = chkSigFieldVisible->isChecked();
    field.FieldName = edSigFieldName->text().toStdString();
    field.FillColor = fromQColor(shpSigFillColor->Colour());
    // A page number that cannot be read is written as 0.
    field.PageNumber = edSigFieldPageNo->text().trimmed().toInt();
    // The bounds are written as Left, Top, Right, Bottom, the order FormShow reads them in, and
    // each unreadable bound is written as 0.0.
    field.FieldBounds = {ReadBound(edSigFieldLeft), ReadBound(edSigFieldTop), ReadBound(edSigFieldRight),
                         ReadBound(edSigFieldBottom)};
    using O = TdeSigFieldAppearenceOption;
    // Starts from an empty set, so every option comes only from its checkbox here, unlike the
    // permissions, which keep stored values.
    TdeSigFieldAppearenceOptions options;
    for (auto [option, box] :
         {std::pair{O::sfaoShowName, chkSigShowName}, std::pair{O::sfaoShowReason, chkSigShowReason},
          std::pair{O::sfaoShowLocation, chkSigShowLocation}, std::pair{O::sfaoShowDate, chkSigShowDate},
          std::pair{O::sfaoShowLabels, chkSigShowLabels}})
        if (box->isChecked())
            options.Include(option);
    field.FieldAppearenceOptions = options;
    properties.CertFileName = edSigCertFileName->text().toStdString();
    properties.CertPassword = edSigCertPassword->text().toStdString();
    properties.Author = edSigAuthor->text().toStdString();
    properties.ContactInfo = edSigContactInfo->text().toStdString();
    properties.Reason = edSigReason->text().toStdString();
    properties.Location = edSigLocation->text().toStdString();
    // The current-date choice stores the time of this write, not the time the sheet was opened;
    // any other id, including -1 when nothing is checked, stores the fixed date edit's value.
    properties.DateTime = DateButtons->checkedId() == 0 ? std::time(nullptr)
                                                        : static_cast<std::time_t>(
                                                              datetimeSigDateTime->dateTime().toSecsSinceEpoch());

    // The base settings are written after this class's fields.
    TdePlainSheetDlg::WriteSettings();
}

void InstallPDFEngineSetupDialog()
{
    // Registers a setup callback with the PDF engine class; each call builds a new dialog on the
    // stack and returns the result of ShowModal.
    TdeCustomPDFEngine::InstallSetupDialog([](TdeCustomPDFEngine &engine) {
        TdePDFEngineDlg dialog;
        // The engine must be set before ShowModal, since FormShow and WriteSettings reach it
        // through PDFEngine.
        dialog.SetEngine(&engine);
        return dialog.ShowModal();
    });
}

} // namespace tessaran
