#include "app/Qt_Dialog_Service.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tessaran {

namespace {

QMessageBox::Icon iconOf(TDialogKind kind)
{
    switch (kind) {
    case TDialogKind::Information: return QMessageBox::Information;
    case TDialogKind::Warning: return QMessageBox::Warning;
    case TDialogKind::Error: return QMessageBox::Critical;
    case TDialogKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

struct TButtonPair {
    TDialogButton Ours;
    QMessageBox::StandardButton Qt;
};

constexpr TButtonPair ButtonPairs[] = {
    {DialogOk, QMessageBox::Ok},         {DialogCancel, QMessageBox::Cancel}, {DialogYes, QMessageBox::Yes},
    {DialogNo, QMessageBox::No},         {DialogAbort, QMessageBox::Abort},   {DialogRetry, QMessageBox::Retry},
    {DialogIgnore, QMessageBox::Ignore},
};

QWidget *parentOf(QWidget *requested) { return requested ? requested : QApplication::activeWindow(); }

std::optional<QString> chosen(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString withSuffix(QString name, const QString &suffix)
{
    if (!name.isEmpty() && !suffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += '.' + suffix;
    return name;
}

QString startPath(const TFileDialogRequest &request)
{
    return request.FileName.isEmpty() ? request.Folder : QFileInfo(request.Folder + '/' + request.FileName).filePath();
}

QString pictureFilter(const QString &filter)
{
    if (!filter.isEmpty())
        return filter;
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << "*." + QString::fromLatin1(format);
    return "Pictures (" + patterns.join(' ') + ");;All files (*)";
}

} // namespace

TDialogButton TQtDialogService::ShowMessageBox(const TMessageBoxRequest &request)
{
    const QString caption = request.Caption.isEmpty() ? DialogCaption(request.Kind) : request.Caption;
    QMessageBox box(iconOf(request.Kind), caption, DialogDisplayText(request.Text), QMessageBox::NoButton,
                    parentOf(request.Parent));
    const bool closedAnswerOnBox = request.Closed != DialogNone && (request.Buttons & request.Closed);
    for (const TButtonPair &pair : ButtonPairs)
        if (request.Buttons & pair.Ours) {
            QPushButton *button = box.addButton(pair.Qt);
            // Escape and the window's close button press the escape button.
            if (closedAnswerOnBox && pair.Ours == request.Closed)
                box.setEscapeButton(button);
        }
    if (!request.Details.isEmpty())
        box.setDetailedText(DialogDisplayText(request.Details));
    if (request.Position)
        box.move(*request.Position);
    const int pressed = box.exec();
    for (const TButtonPair &pair : ButtonPairs)
        if (pressed == pair.Qt)
            return pair.Ours;
    // Closed without a button: the request's answer for that, else Cancel
    // or No, whichever the box has.
    if (closedAnswerOnBox)
        return request.Closed;
    if (request.Buttons & DialogCancel)
        return DialogCancel;
    if (request.Buttons & DialogNo)
        return DialogNo;
    return DialogOk;
}

std::optional<QString> TQtDialogService::OpenFileName(const TFileDialogRequest &request)
{
    if (request.Notes.isEmpty())
        return chosen(QFileDialog::getOpenFileName(parentOf(request.Parent), request.Caption, startPath(request),
                                                   request.Filter));
    // The notes go below the files, in a dialog of Qt's own (the desktop's
    // has no room for them).
    QFileDialog dialog(parentOf(request.Parent), request.Caption, startPath(request), request.Filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto *notes = new QPlainTextEdit(DialogDisplayText(request.Notes), &dialog);
    notes->setObjectName("FileDialogNotes");
    notes->setReadOnly(true);
    notes->setLineWrapMode(QPlainTextEdit::NoWrap);
    notes->setMaximumHeight(notes->fontMetrics().lineSpacing() * 6 + 2 * notes->frameWidth() + 8);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(notes, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(notes);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosen(dialog.selectedFiles().constFirst());
}

std::optional<QString> TQtDialogService::SaveFileName(const TFileDialogRequest &request)
{
    return chosen(withSuffix(QFileDialog::getSaveFileName(parentOf(request.Parent), request.Caption,
                                                          startPath(request), request.Filter),
                             request.DefaultSuffix));
}

std::optional<QString> TQtDialogService::OpenPictureName(const TFileDialogRequest &request)
{
    return chosen(QFileDialog::getOpenFileName(parentOf(request.Parent), request.Caption, startPath(request),
                                               pictureFilter(request.Filter)));
}

std::optional<QString> TQtDialogService::SavePictureName(const TFileDialogRequest &request)
{
    return chosen(withSuffix(QFileDialog::getSaveFileName(parentOf(request.Parent), request.Caption,
                                                          startPath(request), pictureFilter(request.Filter)),
                             request.DefaultSuffix));
}

std::optional<QColor> TQtDialogService::ChooseColour(const QColor &initial, QWidget *parent)
{
    const QColor colour = QColorDialog::getColor(initial, parentOf(parent));
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

bool TQtDialogService::OpenWithDesktop(const QString &fileOrAddress)
{
    return OpenWithDesktopHandler(fileOrAddress);
}

TDialogKind DialogKindOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Information: return TDialogKind::Information;
    case TMessageKind::Warning: return TDialogKind::Warning;
    case TMessageKind::Error: return TDialogKind::Error;
    case TMessageKind::Confirmation: return TDialogKind::Confirmation;
    }
    return TDialogKind::Information;
}

void TDialogSeam::ShowMessage(TMessageKind kind, const std::string &text)
{
    Dialogs().ShowMessage(DialogKindOf(kind), QString::fromStdString(text));
}

bool TDialogSeam::AskYesNo(TMessageKind kind, const std::string &text)
{
    return Dialogs().AskYesNo(DialogKindOf(kind), QString::fromStdString(text));
}

void TDialogSeam::ProcessMessages() { QApplication::processEvents(); }

} // namespace tessaran
