/*
 * Stands in for the main window in form tests. Each service call is appended to Calls as a string,
 * and CallCount lets a test count exact matches. Network, States and the results flag are public,
 * so a test sets them up and reads them back directly. Pipe and fitting databases are created on
 * first use and kept. The pump database must be handed in, and OnRefreshScreen and
 * OnOpenConfigForm let a test script the answers.
 */
#pragma once
// The main window's services for form tests: owns a network and the
// databases, records every call in order and answers the options dialog
// from a script.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/Main_Window_Services.h"
#include "model/Fitting_Set_Class.h"
#include "model/Pipe_Nominal_Size_Set_Class.h"
#include "network/Network_Class.h"

namespace tessaran::test {

class TRecordingMainWindow : public TMainWindowServices {
public:
    TNetwork &CurrentNetwork() override { return Network; }
    TNetworkStates &NetworkStates() override { return States; }

    void RefreshScreen(bool ShowGridLines) override
    {
        // The flag is part of the recorded text, so "RefreshScreen(true)" and
        // "RefreshScreen(false)" are counted apart. The hook runs after recording.
        Calls.push_back(ShowGridLines ? "RefreshScreen(true)" : "RefreshScreen(false)");
        if (OnRefreshScreen)
            OnRefreshScreen();
    }
    void ClearNetworkStates(TNetworkStates &TheNetworkStates) override
    {
        Calls.push_back("ClearNetworkStates");
        // Resetting to a default TNetworkStates would lose the cursor and the drawing tool. These
        // three fields are saved and put back, and everything else is cleared.
        const std::int32_t cursorX = TheNetworkStates.CursorX, cursorY = TheNetworkStates.CursorY;
        const TDrawingObjectEnum drawingObject = TheNetworkStates.DrawingObject;
        TheNetworkStates = TNetworkStates{};
        TheNetworkStates.CursorX = cursorX;
        TheNetworkStates.CursorY = cursorY;
        TheNetworkStates.DrawingObject = drawingObject;
    }
    void ZoomtoPipeBottomOfScreen() override { Calls.push_back("ZoomtoPipeBottomOfScreen"); }
    void ZoomtoNodeBottomOfScreen() override { Calls.push_back("ZoomtoNodeBottomOfScreen"); }

    // The mode flag starts as false, design mode. Only the two setters below change it, and each
    // one also records its call.
    bool ResultsMode() const override { return Results; }
    void SetResultsMode() override
    {
        Calls.push_back("SetResultsMode");
        Results = true;
    }
    void SetDesignMode() override
    {
        Calls.push_back("SetDesignMode");
        Results = false;
    }

    // Splash texts are kept apart from Calls, so they do not disturb call counts or the order of
    // calls.
    void ShowSplashLoadInfo(const std::string &Text) override { SplashTexts.push_back(Text); }

    bool OpenConfigForm(TConfigTabs TheTab, TConfigOptions &TheConfigOptions, TNetwork &TheNetwork, bool ResultsMode,
                        bool TickSelectedPipes) override
    {
        // The tab is recorded as its integer value. Without a scripted answer the dialog counts as
        // cancelled, and false is returned.
        Calls.push_back("OpenConfigForm(" + std::to_string(static_cast<int>(TheTab)) + ")");
        if (OnOpenConfigForm)
            return OnOpenConfigForm(TheTab, TheConfigOptions, TheNetwork, ResultsMode, TickSelectedPipes);
        return false;
    }

    TPipeNominalSizeSet &PipeNominalSizeSet() override
    {
        // Created once on first use, so every later call returns the same set and any changes a
        // test made survive.
        if (!pipeSizes_)
            pipeSizes_ = std::make_unique<TPipeNominalSizeSet>(500, 5000);
        return *pipeSizes_;
    }
    TFittingSet &FittingsDatabase() override
    {
        if (!fittings_)
            fittings_ = std::make_unique<TFittingSet>(5000);
        return *fittings_;
    }
    TPumpDatabase &PumpDatabase() override
    {
        // A test that reaches the pump database without setting PumpDatabaseInUse gets a
        // logic_error instead of a null dereference.
        if (!PumpDatabaseInUse)
            throw std::logic_error("the test gave the main window no pump database");
        return *PumpDatabaseInUse;
    }

    int CallCount(const std::string &call) const
    {
        int count = 0;
        // Only exact string matches count. "OpenConfigForm(2)" does not match "OpenConfigForm(3)".
        for (const std::string &c : Calls)
            count += c == call;
        return count;
    }

    TNetwork Network;
    TNetworkStates States;
    bool Results = false;
    TPumpDatabase *PumpDatabaseInUse = nullptr;
    std::vector<std::string> Calls;
    std::vector<std::string> SplashTexts;
    std::function<void()> OnRefreshScreen;
    std::function<bool(TConfigTabs, TConfigOptions &, TNetwork &, bool, bool)> OnOpenConfigForm;

private:
    std::unique_ptr<TPipeNominalSizeSet> pipeSizes_;
    std::unique_ptr<TFittingSet> fittings_;
};

} // namespace tessaran::test
