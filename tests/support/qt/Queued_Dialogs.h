#pragma once
// A message-and-dialog service for sessions that run with nobody to watch
// them: installs itself for its lifetime, keeps the text of every message
// and answers it by the rule of the class that derives from it; file and
// picture dialogs take queued names, colour dialogs are cancelled.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt/Dialog_Service.h"

namespace tessaran::test {

class TQueuedDialogs : public TDialogService {
public:
    TQueuedDialogs() : previous_(InstallDialogs(this)) {}
    ~TQueuedDialogs() override { InstallDialogs(previous_); }
    TQueuedDialogs(const TQueuedDialogs &) = delete;
    TQueuedDialogs &operator=(const TQueuedDialogs &) = delete;

    TDialogButton ShowMessageBox(const TMessageBoxRequest &request) final
    {
        Shown.push_back(request.Text);
        return Answer(request);
    }
    std::optional<QString> OpenFileName(const TFileDialogRequest &) override { return next(); }
    std::optional<QString> SaveFileName(const TFileDialogRequest &) override { return next(); }
    std::optional<QString> OpenPictureName(const TFileDialogRequest &) override { return next(); }
    std::optional<QString> SavePictureName(const TFileDialogRequest &) override { return next(); }
    std::optional<QColor> ChooseColour(const QColor &, QWidget *) override { return std::nullopt; }
    bool OpenWithDesktop(const QString &) override { return true; }

    std::vector<QString> FileNames;
    std::vector<QString> Shown;
    // A file dialog with no name queued for it fails the test; otherwise it
    // counts as cancelled.
    bool OnlyQueuedFileDialogs = false;

protected:
    virtual TDialogButton Answer(const TMessageBoxRequest &request) = 0;

    // The button a box takes by default: OK, or else No, Cancel, Yes.
    static TDialogButton DefaultButton(const TMessageBoxRequest &request)
    {
        for (TDialogButton button : {DialogOk, DialogNo, DialogCancel, DialogYes})
            if (request.Buttons & button)
                return button;
        return DialogOk;
    }

private:
    std::optional<QString> next()
    {
        if (FileNames.empty()) {
            if (OnlyQueuedFileDialogs)
                ADD_FAILURE() << "a file dialog the session did not expect";
            return std::nullopt;
        }
        QString name = FileNames.front();
        FileNames.erase(FileNames.begin());
        return name;
    }
    TDialogService *previous_;
};

} // namespace tessaran::test
