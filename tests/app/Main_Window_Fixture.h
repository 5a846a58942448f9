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

    // The first show runs the whole start-up; the window then gets a fixed size.
    virtual void Start()
    {
        form->show();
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

    int BoxesShown() const { return static_cast<int>(dialogs.Boxes.size()); }

    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    std::unique_ptr<TNetworkForm> form;
};

} // namespace tessaran::test
