#pragma once
// The main window started as the program starts it, in a program folder of
// its own that is also its user's data folder, with its messages answered by
// a script.

#include "app/Examples_Form.h"
#include "app/NetworkForm.h"
#include "app/Program_Folder.h"
#include "support/qt/Scripted_Dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessaran::test {

inline int AddNodeAt(TNetwork &network, int x, int y, TNodeType type = Joint)
{
    TNode node;
    node.NodeType = type;
    node.x = x;
    node.y = y;
    return network.AddNode(node);
}

inline int AddPipeBetween(TNetwork &network, int fromNodeId, int toNodeId)
{
    TPipe pipe;
    pipe.FluidZoneIndex = 1;
    return network.AddPipeLink(fromNodeId, toNodeId, pipe);
}

// The main window made and shown as the program starts it: the first show
// runs the whole start-up.
inline std::unique_ptr<TNetworkForm> StartMainWindow()
{
    auto form = std::make_unique<TNetworkForm>();
    form->CountryCode = "44";
    form->show();
    QApplication::processEvents();
    return form;
}

struct TTwoTanks {
    int High = 0, Low = 0, Pipe = 0;
};

// Two tanks at 30 m and 10 m joined by a 100 m pipe of the network's default
// kind: the smallest system that flows.
inline TTwoTanks AddTwoTanksAndAPipe(TNetwork &network, QPoint high = {4000, 4000}, QPoint low = {4400, 4200})
{
    TTwoTanks added;
    added.High = AddNodeAt(network, high.x(), high.y(), Tank);
    added.Low = AddNodeAt(network, low.x(), low.y(), Tank);
    network.GetNode(added.High).Elevation_m = 30;
    network.GetNode(added.Low).Elevation_m = 10;
    TPipe pipe;
    pipe.Copy(*network.ConfigOptions.DefaultPipe);
    pipe.FluidZoneIndex = 1;
    pipe.Length_m = 100;
    added.Pipe = network.AddPipeLink(added.High, added.Low, pipe);
    return added;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramFolder(folder.path().toStdString());
        SetUserDataFolder(folder.path().toStdString());
        QDir(folder.path()).mkdir("RecentFiles");
        ExpectStartUpMessages(folder.path());
        form = std::make_unique<TNetworkForm>();
        form->CountryCode = "44";
        Start();
    }
    void TearDown() override
    {
        form.reset();
        SetProgramFolder("");
        SetUserDataFolder("");
    }

    // The first show runs the whole start-up; the window then gets a fixed
    // size, no longer maximised.
    virtual void Start()
    {
        form->show();
        form->setWindowState(Qt::WindowNoState);
        form->setGeometry(0, 0, 1200, 800);
        QApplication::processEvents();
    }

    // A bare program folder: no fittings file, no pipe tables.
    void ExpectStartUpMessages(const QString &programFolder)
    {
        dialogs.Expect(TDialogKind::Information,
                       "Error reading Fittings database file.\r\rPlease check read/write file permissions on:\r" +
                           programFolder + "/FittingTables/Trn_Fittings.trfi");
        dialogs.Expect(TDialogKind::Information,
                       "Error reading Pipe database files.\r\rPlease check read/write file permissions on:\r" +
                           programFolder + "/PipeTables");
    }

    // The next box is this question, answered Yes or No.
    void ExpectQuestion(const QString &text, bool yes)
    {
        dialogs.Expect(TDialogKind::Confirmation, text, yes ? DialogYes : DialogNo);
    }

    // A bare program folder has no pipe-size tables: a calculation first says so.
    void ExpectNoSizeTables()
    {
        dialogs.Expect(TDialogKind::Warning,
                       "Cannot automatically check and update fitting sizes.\r\rNominal Size Data was not loaded on "
                       "start up.\r\rUser needs full read/write permission to the file:\r" +
                           folder.path() +
                           "/PipeTables/PipeNominalSizeSet.trns\r\rPlease correct this issue and restart the "
                           "software.\r\rCalculations will run WITHOUT automatic fitting updates.\r");
    }

    // What the current tab holds, saved as the first example system and
    // loaded again by Next Example as the user does; returns the file.
    QString LoadAsNextExample()
    {
        QDir(folder.path()).mkdir("ExampleSystems");
        const QString example = folder.path() + "/ExampleSystems/Common_A.trz";
        form->CurrentNetwork->SaveToFile(example.toStdString());
        form->CurrentNetwork->Clear();
        form->ExamplesForm->ExampleIndexLiquids = -1;
        ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on "
                       "current tab?\r",
                       true);
        form->BitBtnNextExampleClick();
        return example;
    }

    // The two tanks and their pipe, loaded as the Next Example button loads them.
    void LoadTwoTankExample()
    {
        AddTwoTanksAndAPipe(*form->CurrentNetwork);
        LoadAsNextExample();
    }

    int BoxesShown() const { return static_cast<int>(dialogs.Boxes.size()); }

    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    std::unique_ptr<TNetworkForm> form;
};

} // namespace tessaran::test
