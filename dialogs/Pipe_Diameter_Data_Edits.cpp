// The pipe diameter dialog's choose-material screen and its edits of the
// pipe tables: user materials and sizes added and removed on disk.

#include "dialogs/Pipe_Diameter_Data_Form.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/Main_Window_Services.h"
#include "dialogs/Dialog_Look.h"
#include "dialogs/String_Grid_Procedures.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "model/Pipe_Table_Text.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"
#include "platform/qt/Dialog_Service.h"
#include "units/Numeric_Entry.h"
#include "units/Unit_Format.h"
#include "units/Units.h"
#include "units/widgets/RightEdit.h"

namespace tessaran {

namespace {

QString q(const std::string &text) { return QString::fromStdString(text); }

// Written into the header of every table this file saves.
const char *const TableVersion = "1.05";
// File names of materials made here start with this prefix. RemoveMaterialClick compares the first
// 12 characters of a file name, which is this prefix's length.
const char *const UserMaterialPrefix = "UserMaterial";
// pageMaterialGrid divides the grid height by this to get a page. For example, 345 / 18 = 19 rows,
// less 2, gives 17 rows per page.
constexpr int MaterialRowHeight = 18;
// The open new-material panel takes the 94 px between this height and the one below. For the size
// list the difference is 338 - 243 = 95 px.
constexpr int MaterialGridHeight = 345;
constexpr int MaterialGridHeightWithPanel = 251;
constexpr int SizeListHeight = 338;
constexpr int SizeListHeightWithPanel = 243;

const QString CannotCreateMaterial =
    QStringLiteral("Cannot create new material file.\r\rIt may be that the filename contains invalid characters or "
                   "\rit could be related to a file permissions problem.");
const QString CannotSaveSize =
    QStringLiteral("Cannot save new pipe size data.\r\rIt may be that the pipe size data contains invalid characters "
                   "or \rit could be related to a file permissions problem.");

char separator() { return static_cast<char>(LocaleDecimalSeparator()); }

// A typed size as the person meant it ("1e3", "1.5E-2"), or nothing: a box
// is read as the value it holds.
double readPositive(const QLineEdit *box, bool &valid)
{
    // Trims the box's held text and reads it with the locale's decimal separator, so "1,5" is read
    // as 1.5 where the comma is that separator. valid reports whether a number was read, and
    // callers treat an unreadable box the same as an empty one.
    return ReadRealFromEntry(HeldText(box).trimmed().toStdString(), valid, false, false, separator());
}

// A material name becomes part of a file name: it must not lead out of the
// folder or hold characters a file name or a table line cannot carry.
bool IsMaterialFileNameText(const QString &name)
{
    // Rejects characters that common file systems refuse in a name, and any control character
    // below 32.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            return false;
    // Also rejects leading or trailing spaces and any "..", and asks IsTableFieldText to accept
    // the text too. For example, "Steel/A" fails on '/', " Copper" fails the trim test, and "a..b"
    // fails on "..".
    return name.trimmed() == name && !name.contains(QStringLiteral("..")) && IsTableFieldText(name.toStdString());
}

// Builds the whole file in memory, header first and then the rows from the callback, and only then
// hands the bytes to SaveFileAtomically. An exception from the header, the rows or the save
// reaches the caller, and every caller here catches std::exception.
void writeTableFile(const QString &path, const TFileHeader &header, const std::function<void(std::ostream &)> &rows)
{
    std::ostringstream text;
    header.SaveToText(text);
    rows(text);
    const std::string bytes = text.str();
    SaveFileAtomically(path.toStdString(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace

// --- The material list -----------------------------------------------------------

QString TPipeDiameterDataForm::ReadPipeSizeRange(const QString &path)
{
    try {
        // Cleared first so rows of the previously read table never count toward this one. Note
        // that loadTable also overwrites header_, which is shared with the save methods.
        scratch_.Clear();
        loadTable(path, scratch_, header_, false, QFileInfo(path).fileName().toStdString());
    } catch (const std::exception &) {
        scratch_.Clear();
        Dialogs().ShowMessage(
            TDialogKind::Warning,
            QStringLiteral("Cannot determine min/max pipe sizes from string: ") + path + QStringLiteral("\r"), this);
        // A table that cannot be read yields an empty range, and FillMaterialList then tries the
        // user rows file instead.
        return QString();
    }
    if (scratch_.PipeCount == 0)
        return QString();
    // Rows are 1-based. metric_ picks which nominal string is shown.
    const auto size = [this](int row) {
        const TPipe &pipe = scratch_.GetPipeDiameterData(row);
        return q(metric_ ? pipe.NominalDiameterMetricString : pipe.NominalDiameterImperialString);
    };
    // Joins the first and last rows. For example, with three rows whose strings are "15" and "50"
    // at rows 1 and 3, the result is "15 - 50". A placeholder-only material has empty strings, so
    // it gives " - ".
    return size(1) + QStringLiteral(" - ") + size(scratch_.PipeCount);
}

void TPipeDiameterDataForm::FillMaterialList()
{
    materials_.clear();
    // The shipped tables and the user's, each name once.
    QStringList names;
    // Both the shipped folder and the user folder are listed. A name found in both is kept once,
    // so the list shows one row per file name.
    for (const std::string &listed : {folder_, userFolder_})
        for (const QString &name : QDir(q(listed)).entryList({QStringLiteral("*.trpi")},
                                                             QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (!names.contains(name))
                names << name;
    names.sort();
    // With no table files at all, materials_ stays empty and the grid shows one blank, header-less
    // row.
    if (names.isEmpty()) {
        Dialogs().ShowMessage(TDialogKind::Error,
                              QStringLiteral("Pipe diameter data files cannot be found.\rUnable to display pipe data."),
                              this);
        return;
    }
    for (const QString &name : names) {
        const QString path = tablePath(name.toStdString());
        QString range = ReadPipeSizeRange(path);
        // An empty or " - " range means the table has no real sizes of its own, so the range is
        // taken from its user rows file when that file exists.
        if (range.isEmpty() || range == QStringLiteral(" - ")) {
            const QString user = tablePath(userRowsName(name).toStdString());
            // A new material keeps " - " until its first size is added.
            if (QFileInfo::exists(user))
                range = ReadPipeSizeRange(user);
        }
        std::istringstream file;
        try {
            // If the file cannot be read, the stream stays empty and the material's text fields
            // come out blank.
            file = ReadTextFile(path.toStdString());
        } catch (const EStreamError &) {
            // Named by the size range's own message above.
        }
        std::string firstRow;
        // The first line is skipped and the second line is taken as the row whose first fields
        // name the material.
        if (HasAnotherTextLine(file)) {
            ReadTextLine(file);
            if (HasAnotherTextLine(file))
                firstRow = ReadTextLine(file);
        }
        std::vector<std::string> fields = SplitTableFields(firstRow, 4);
        // Padding to four fields makes a short or missing row give empty strings instead of
        // failing on the index.
        fields.resize(4);
        // Each entry is tab-joined as material, schedule, roughness, range and file name.
        // FillMaterialGrid reads these five columns, and the click handlers take the file name
        // with section 4.
        materials_ << q(fields[0]) + QLatin1Char('\t') + q(fields[1]) + QLatin1Char('\t') + q(fields[2]) +
                          QLatin1Char('\t') + range + QLatin1Char('\t') + name;
    }
    // Sorted after joining, so rows are ordered by material text first and then schedule.
    materials_.sort();
}

void TPipeDiameterDataForm::SetPipeFilesDataGrid_MinimumRowCount()
{
    TStringGridWidget *grid = FileListStringGrid;
    if (materials_.isEmpty()) {
        // An empty list still needs one data row below the heading. Hiding row 0 leaves a single
        // blank row on show.
        grid->SetRowCount(2);
        grid->setRowHidden(0, true);
        return;
    }
    // Row 0 is the heading, so 3 materials need 4 rows.
    grid->SetRowCount(int(materials_.size()) + 1);
    grid->setRowHidden(0, false);
}

void TPipeDiameterDataForm::FillMaterialGrid(bool roughnessInInch)
{
    TStringGridWidget *grid = FileListStringGrid;
    SetPipeFilesDataGrid_MinimumRowCount();
    StringGridFillCells(grid, 0, 1, QString());
    for (int i = 0; i < materials_.size(); ++i) {
        QStringList fields = materials_[i].split(QLatin1Char('\t'));
        // Pads a short entry to five columns so the column reads below cannot go out of range.
        while (fields.size() < 5)
            fields << QString();
        double roughness_in = 0;
        QString roughness;
        // Roughness is stored in inches. It is shown as 6 decimal places in inches, or converted
        // to millimetres with 4 decimals. Text that does not read as a number leaves the cell
        // blank.
        if (ReadTableReal(fields[2].toStdString(), roughness_in))
            roughness = roughnessInInch ? q(formatFixed(6, roughness_in)) + QStringLiteral(" (inch)")
                                        : q(convertUnitToString(unt_inch, unt_mm, 4, roughness_in)) +
                                              QStringLiteral(" (") + q(unitName(unt_mm)) + QStringLiteral(")");
        const int row = i + 1;
        grid->SetCells(0, row, fields[0]);
        grid->SetCells(1, row, fields[1]);
        grid->SetCells(2, row, roughness);
        grid->SetCells(3, row, fields[3]);
        grid->SetCells(4, row, fields[4]);
    }
}

void TPipeDiameterDataForm::ShowChangeMaterialScreen()
{
    SetDmEditBoxesEnabled(false);
    PreviousPageButton->hide();
    NextPageButton->hide();
    AddNewSizeButton->hide();
    RemoveEntryButton->hide();
    AddPipeMaterialStringGrid->SetCells(2, 0, PipeMaterialStringGrid->Cells(2, 0));
    FillMaterialList();
    // A count of materials + 1 below 7 means five or fewer materials. The grid is 16 px wider once
    // there are six or more.
    FileListStringGrid->setFixedWidth(materials_.size() + 1 < 7 ? 521 : 537);
    FillMaterialGrid(!metric_);
    ChooseMaterialPanel->raise();
    ChooseMaterialPanel->show();
    // The row of the table now loaded is selected. Row 1 is used when that file is no longer
    // listed.
    int current = 1;
    for (int i = 0; i < materials_.size(); ++i)
        if (materials_[i].section(QLatin1Char('\t'), 4, 4) == q(loadedFile_))
            current = i + 1;
    FileListStringGrid->SetRow(current);
}

void TPipeDiameterDataForm::ChooseNewPipeMaterialClick()
{
    const int r = FileListStringGrid->Row();
    // Row 0 and rows past the list name no file.
    if (r < 1 || r > materials_.size())
        return;
    const QString fileName = materials_[r - 1].section(QLatin1Char('\t'), 4, 4);
    LoadPipeDiameterSetFromText(tablePath(fileName.toStdString()));
    QString material, schedule, roughness;
    if (sizes_.PipeCount > 0) {
        const TPipe &first = sizes_.GetPipeDiameterData(1);
        material = q(first.Material);
        schedule = q(first.ScheduleClass);
        roughness = q(convertUnitToString(unt_m, metric_ ? unt_mm : unt_inch, 6, first.InnerRoughness_m));
        // A first row with a negative metric nominal size is the placeholder written by
        // SaveNewMaterialClick. It is dropped only once real sizes follow it; while it is the only
        // row, the material fields above are read from it.
        if (sizes_.PipeCount > 1 && first.NominalDiameterMetric < 0)
            sizes_.RemovePipeDiameterData(1);
        SetPipeDiameterDataGrid_MinimumRowCount();
    }
    bool valid = false;
    // An empty or unreadable held nominal size falls back to 0 before it is passed to
    // DisplayPipeDiameterList.
    int held = ReadIntegerFromString(heldNominal_.isEmpty() ? "0" : heldNominal_.toStdString(), valid, true, true);
    if (!valid)
        held = 0;
    DisplayPipeDiameterList(held);
    StringGridClearSelection(PipeDiameterDataStringGrid);
    PipeDiameterTitleLabel->setText(GetMaterialScheduleTitle());
    NewSizeHeadingLabel->setText(QStringLiteral("Add pipe data: ") + GetMaterialScheduleTitle());
    ShowRoughnessLabel();
    for (QLineEdit *box :
         {static_cast<QLineEdit *>(NewInternalDiameterEdit), static_cast<QLineEdit *>(NewWallThicknessEdit),
          static_cast<QLineEdit *>(NewOutsideDiameterEdit), static_cast<QLineEdit *>(NewWeightEdit)})
        box->clear();
    NewNominalSizeComboBox->setCurrentIndex(0);
    ShowPipeSizesScreen();
    MaterialEdit->setText(material);
    ScheduleEdit->setText(schedule);
    RoughnessEdit->setText(roughness);
    // The nominal size is not typed on this screen, so its box is disabled and shows "
    // calculated".
    NominalSizeEdit->setText(QStringLiteral(" calculated"));
    NominalSizeEdit->setEnabled(false);
    for (QLineEdit *box : {static_cast<QLineEdit *>(InternalDiameterEdit), static_cast<QLineEdit *>(WallThicknessEdit),
                           static_cast<QLineEdit *>(OutsideDiameterEdit), static_cast<QLineEdit *>(WeightEdit)})
        box->clear();
    ChosenSizeStringGrid->SetCells(5, 1, QString());
    ChosenSizeStringGrid->SetCells(6, 1, QString());
    flashBand();
}

void TPipeDiameterDataForm::pageMaterialGrid(bool next)
{
    TStringGridWidget *grid = FileListStringGrid;
    // One page is the number of whole rows the grid shows, less 2. A 251 px grid with the panel
    // open pages 13 - 2 = 11 rows.
    const int page = grid->height() / MaterialRowHeight - 2;
    int top = grid->TopRow();
    if (next) {
        SetPipeFilesDataGrid_MinimumRowCount();
        // Moves forward only while the new top row is still a material row. Going back is clamped
        // at row 1, the first row below the heading.
        if (top + page <= materials_.size())
            top += page;
    } else {
        top = std::max(1, top - page);
    }
    grid->SetTopRow(top);
    grid->SetRow(top);
}

// --- Materials ---------------------------------------------------------------------

void TPipeDiameterDataForm::openNewMaterialPanel(bool open)
{
    FileListStringGrid->setFixedHeight(open ? MaterialGridHeightWithPanel : MaterialGridHeight);
    NewMaterialPanel->setVisible(open);
    // Adding and removing are hidden while the panel is open, so only the panel's save can act.
    AddNewMaterialButton->setVisible(!open);
    RemoveMaterialButton->setVisible(!open);
}

void TPipeDiameterDataForm::SaveNewMaterialClick()
{
    // The name is not trimmed here. IsMaterialFileNameText rejects surrounding spaces instead.
    const QString name = NewMaterialEdit->text();
    if (name.isEmpty()) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("The new material type cannot be blank."), this);
        return;
    }
    bool valid = false;
    const double roughness = readPositive(NewRoughnessEdit, valid);
    // This message also covers a roughness that was typed but cannot be read as a number.
    if (!valid) {
        Dialogs().ShowMessage(TDialogKind::Information, QStringLiteral("The Internal Roughness cannot be blank."),
                              this);
        return;
    }
    if (!IsMaterialFileNameText(name) || !IsTableFieldText(NewScheduleEdit->text().toStdString())) {
        Dialogs().ShowMessage(TDialogKind::Warning, CannotCreateMaterial, this);
        return;
    }
    // The typed roughness unit follows the radio button, and the value is stored in metres.
    const double roughness_m = convertUnit(MetricRadioButton->isChecked() ? unt_mm : unt_inch, unt_m, roughness);
    // For example, the name "Copper" gives the file "UserMaterialCopper.trpi".
    const std::string fileName = UserMaterialPrefix + name.toStdString() + ".trpi";
    const QString path = writePath(fileName);
    // Any existing table of this file name blocks creation, so an earlier material is never
    // overwritten.
    if (QFileInfo::exists(tablePath(fileName))) {
        Dialogs().ShowMessage(TDialogKind::Warning,
                              QStringLiteral("This material already exists.\rCannot create another material with the "
                                             "same name."),
                              this);
        return;
    }
    try {
        scratch_.Clear();
        // A new material has no sizes yet. This single row carries its material, schedule and
        // roughness, and its negative metric nominal size marks it as the placeholder removed once
        // real sizes exist.
        TPipe placeholder;
        placeholder.Clear();
        // Material text is cut to 40 characters and schedule text to 20, although the file name
        // uses the full name.
        placeholder.Material = name.left(40).toStdString();
        placeholder.ScheduleClass = NewScheduleEdit->text().left(20).toStdString();
        placeholder.InnerRoughness_m = roughness_m;
        placeholder.NominalDiameterMetric = -1;
        placeholder.PipeDataFilename = fileName;
        const int id = scratch_.AddPipeDiameterData(placeholder);
        scratch_.SetPipeFileType(id, PipeFileTessaran);
        header_.SetData(TableVersion, fileName, "");
        writeTableFile(path, header_, [this](std::ostream &out) { scratch_.SaveToText_DiameterData(out); });
        FillMaterialList();
        SetPipeFilesDataGrid_MinimumRowCount();
        FillMaterialGrid(!metric_);
        int current = 1;
        // The new row is found by its material text. When several rows share that text, the last
        // match is selected.
        for (int i = 0; i < materials_.size(); ++i)
            if (materials_[i].section(QLatin1Char('\t'), 0, 0) == q(placeholder.Material))
                current = i + 1;
        FileListStringGrid->SetRow(current);
        openNewMaterialPanel(false);
    } catch (const std::exception &) {
        // On failure the panel stays open, so the entry can be corrected and saved again.
        Dialogs().ShowMessage(TDialogKind::Warning, CannotCreateMaterial, this);
    }
}

void TPipeDiameterDataForm::RemoveMaterialClick()
{
    // Only a material row: row 0 would name no file at all.
    const int r = FileListStringGrid->Row();
    if (r < 1 || r > materials_.size())
        return;
    const QString fileName = materials_[r - 1].section(QLatin1Char('\t'), 4, 4);
    // The prefix test only changes how the question starts. Whether removal is allowed is decided
    // by the file check below.
    const bool userMaterial = fileName.left(12).compare(QLatin1String(UserMaterialPrefix), Qt::CaseInsensitive) == 0;
    const QString question = (userMaterial ? QString() : QStringLiteral("\r")) +
                             QStringLiteral("ALL pipe size data for this material will be permanently removed.\r") +
                             QStringLiteral("This action cannot be reversed.\r\r") +
                             QStringLiteral("Do you wish to continue with removal?");
    if (fileName.isEmpty())
        return;
    // Only a file in the write folder can be removed. When a shipped name also has a file there,
    // that file is what is removed and the shipped table shows again.
    if (!QFileInfo::exists(writePath(fileName.toStdString()))) {
        Dialogs().ShowMessage(TDialogKind::Information,
                              QStringLiteral("This material is one of the pipe tables installed with Tessaran and "
                                             "cannot be removed."),
                              this);
        return;
    }
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation, question, this))
        return;
    // Only the user's files go: a shipped table is never removed or rewritten.
    QFile::remove(writePath(fileName.toStdString()));
    // The material's user rows file goes with it, so no sizes remain for the same name.
    QFile::remove(writePath(userRowsName(fileName).toStdString()));
    FillMaterialList();
    SetPipeFilesDataGrid_MinimumRowCount();
    FillMaterialGrid(!metric_);
}

// --- Sizes -------------------------------------------------------------------------

void TPipeDiameterDataForm::openNewSizePanel(bool open)
{
    // Changing material is disabled while a size is being added, so the size cannot land in a
    // different table.
    ChangeMaterialButton->setEnabled(!open);
    AddNewSizeButton->setVisible(!open);
    RemoveEntryButton->setVisible(!open);
    PipeDiameterDataStringGrid->setFixedHeight(open ? SizeListHeightWithPanel : SizeListHeight);
    // Called after the height change, so the current row is handled in the shorter list.
    StringGridShowCurrentRow(PipeDiameterDataStringGrid);
    NewSizePanel->setVisible(open);
    if (open)
        NewInternalDiameterEdit->setFocus();
}

void TPipeDiameterDataForm::SaveStandardPipes_ToText(const QString &path)
{
    // Both saves write the shared header_ with this version and empty name fields. They differ
    // only in which rows of sizes_ go into the file.
    header_.SetData(TableVersion, "", "");
    writeTableFile(path, header_, [this](std::ostream &out) { sizes_.SaveToText_DiameterData(out); });
}

void TPipeDiameterDataForm::SaveUserPipes_ToText(const QString &path)
{
    header_.SetData(TableVersion, "", "");
    writeTableFile(path, header_, [this](std::ostream &out) { sizes_.SaveUserPipes_DiameterData_ToText(out); });
}

void TPipeDiameterDataForm::reloadNominalSizeSet()
{
    if (!nominalSizes_)
        return;
    // Cleared and reloaded from both folders. Progress text goes to the main window only when
    // there is one.
    nominalSizes_->Clear();
    const auto progress = [this](const std::string &text) {
        if (mainWindow_)
            mainWindow_->ShowSplashLoadInfo(text);
    };
    nominalSizes_->LoadFromPipeDiameterSetData(folder_, progress, nullptr, userFolder_);
    // The size texts of the drop-down follow the reloaded set.
    const int item = NewNominalSizeComboBox->currentIndex();
    PopulateComboBoxWithNominalSizeStrings();
    if (item < NewNominalSizeComboBox->count())
        NewNominalSizeComboBox->setCurrentIndex(item);
}

void TPipeDiameterDataForm::AddNewEntryClick()
{
    bool complete = CompleteDiameterData(NewInternalDiameterEdit, NewWallThicknessEdit, NewOutsideDiameterEdit);
    bool odValid = false, wallValid = false, weightValid = false;
    double outside = 0, wall = 0, weight = 0;
    if (complete) {
        outside = readPositive(NewOutsideDiameterEdit, odValid);
        wall = readPositive(NewWallThicknessEdit, wallValid);
        weight = readPositive(NewWeightEdit, weightValid);
        // All three of outside diameter, wall thickness and weight must read as numbers. The
        // internal diameter is not read, because it is derived below.
        complete = odValid && wallValid && weightValid;
    }
    if (!complete) {
        Dialogs().ShowMessage(TDialogKind::Warning, QStringLiteral("The new pipe data is not complete."), this);
        return;
    }
    try {
        const double outside_m = toMetres(outside);
        const double wall_m = toMetres(wall);
        // For example, outside 0.1143 m with a 0.00602 m wall gives 0.1143 - 0.01204 = 0.10226 m
        // inside.
        const double inside_m = outside_m - 2 * wall_m;
        // Weight is kg/m when metric is chosen, or lb/ft converted to kg/m otherwise.
        const double weight_kg_m =
            MetricRadioButton->isChecked() ? weight : convertUnit(unt_lbs_per_ft, unt_kgs_per_m, weight);
        if (Dialogs().AskYesNo(TDialogKind::Confirmation,
                               QStringLiteral("Add new pipe data to Pipe diameter database.\rProceed with this "
                                              "operation?"),
                               this)) {
            // Sizes go only to the file of the sizes on show.
            if (loadedFile_.empty() || sizes_.PipeCount == 0)
                throw std::runtime_error("no table on show");
            TPipe added;
            // Copying the first row carries over its material, schedule, roughness and other
            // fields. Only the dimensions, weight, nominal size and file name are set afresh.
            added.Copy(sizes_.GetPipeDiameterData(1));
            added.InnerDiameter_m = inside_m;
            added.WallThickness_m = wall_m;
            added.OuterDiameter_m = outside_m;
            added.WeightPerMetre_kg = weight_kg_m;
            const int item = NewNominalSizeComboBox->currentIndex();
            int index = item;
            // Drop-down item 0 or below means no size was chosen. The nominal set is then searched
            // by the internal diameter for this material and schedule.
            if (item <= 0 && nominalSizes_) {
                std::string material, schedule, fileName;
                nominalSizes_->getMaterialAndScheduleString(added.Material, added.ScheduleClass, material, schedule,
                                                            fileName);
                index = nominalSizes_->getIDPipeNominalSizeSetIndex(inside_m, material, schedule);
            }
            if (nominalSizes_) {
                const TPipeNominalSizeData row = nominalSizes_->getPipeNominalSizeData(index);
                added.NominalDiameterMetric = row.NominalDiameterMetric;
                added.NominalDiameterMetricString = row.NominalDiameterMetricString;
                added.NominalDiameterImperialString = row.NominalDiameterImperialString;
            }
            added.PipeDataFilename = loadedFile_;
            sizes_.AddPipeDiameterData(added);
            // Added sizes are saved to the loaded table's user rows file, not to the table itself.
            SaveUserPipes_ToText(writePath(userRowsName(q(loadedFile_)).toStdString()));
            SetPipeDiameterDataGrid_MinimumRowCount();
            // The placeholder is removed from memory only after the save, so the file just written
            // is not affected by this removal.
            if (sizes_.GetPipeDiameterData(1).NominalDiameterMetric < 0) {
                sizes_.RemovePipeDiameterData(1);
                SetPipeDiameterDataGrid_MinimumRowCount();
            }
            DisplayPipeDiameterList(0);
            PipeDiameterDataStringGrid->setFixedHeight(SizeListHeight);
            pageSizeList(true);
        }
        // These steps run whether the question was answered yes or no, so the panel closes either
        // way. The nominal set is reloaded to pick up any new size.
        ChangeMaterialButton->setEnabled(true);
        AddNewSizeButton->show();
        RemoveEntryButton->show();
        NewSizePanel->hide();
        PipeDiameterDataStringGrid->setFixedHeight(SizeListHeight);
        reloadNominalSizeSet();
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Warning, CannotSaveSize, this);
    }
}

void TPipeDiameterDataForm::RemoveEntryClick()
{
    const int r = PipeDiameterDataStringGrid->Row();
    // Row 0 is the heading, and removal needs a loaded table to rewrite.
    if (r < 1 || r > sizes_.PipeCount || loadedFile_.empty())
        return;
    const bool standard = sizes_.GetPipeDiameterFileType(r) == PipeFileTessaran;
    const QString question =
        (standard ? QStringLiteral("This is a standard pipe size it ") : QStringLiteral("The selected pipe size ")) +
        QStringLiteral("will be permanently removed.\r") + QStringLiteral("This action cannot be reversed.\r\r") +
        QStringLiteral("Continue with removal?");
    if (!Dialogs().AskYesNo(TDialogKind::Confirmation, question, this))
        return;
    try {
        // A standard row removal rewrites the table from all rows still in sizes_. A user row
        // removal rewrites only the user rows file.
        sizes_.RemovePipeDiameterData(r);
        // A changed standard table is the user's copy, read in place of the shipped one.
        if (standard)
            SaveStandardPipes_ToText(writePath(loadedFile_));
        else
            SaveUserPipes_ToText(writePath(userRowsName(q(loadedFile_)).toStdString()));
    } catch (const std::exception &) {
        Dialogs().ShowMessage(TDialogKind::Warning, CannotSaveSize, this);
    }
    // Reloaded even after a failed save, so the list shows what is on disk.
    LoadPipeDiameterSetFromText(tablePath(loadedFile_));
    DisplayPipeDiameterList(0);
    if (sizes_.PipeCount > 0)
        PipeDiameterDataStringGrid->SetRow(std::min(r, sizes_.PipeCount));
    reloadNominalSizeSet();
}

} // namespace tessaran
