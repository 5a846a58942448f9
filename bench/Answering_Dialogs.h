#pragma once
// The dialog service of the window benchmarks: every box is answered as a
// user who wants the work done would (Yes, else OK) and counted; no file
// dialog opens. BENCH_SHOW_BOXES prints each box's text, to see what a run
// was asked.

#include "platform/qt/Dialog_Service.h"

#include <cstdio>
#include <cstdlib>

namespace tessaran::bench {

class AnsweringDialogs : public TDialogService {
public:
    TDialogButton ShowMessageBox(const TMessageBoxRequest &request) override
    {
        ++Boxes;
        if (std::getenv("BENCH_SHOW_BOXES"))
            std::fprintf(stderr, "box: %s\n", request.Text.toStdString().c_str());
        return (request.Buttons & DialogYes) ? DialogYes : DialogOk;
    }
    std::optional<QString> OpenFileName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> SaveFileName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> OpenPictureName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> SavePictureName(const TFileDialogRequest &) override { return std::nullopt; }
    std::optional<QColor> ChooseColour(const QColor &, QWidget *) override { return std::nullopt; }
    bool OpenWithDesktop(const QString &) override { return false; }

    int Boxes = 0;
};

} // namespace tessaran::bench
