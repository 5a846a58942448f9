// Undo and Redo after a command that changes the network shown: the one
// undo log of all tabs holds the edits of the network they were made on,
// and no Undo or Redo may carry them into another tab's network. Each case
// reads back every tab's network and saves and reopens each.
#include "Drawing_Fixture.h"

#include "platform/Stream.h"

#include <QAction>
#include <QTabBar>
#include <QToolButton>

#include <functional>
#include <vector>

namespace tessaran::test {
namespace {

const QString UnsavedTabQuestion = "Any changes to the system on this tab that have not been saved will be lost.\r\r"
                                   "Do you wish to continue to delete the tab?";
const QString UnsavedOpenQuestion = "Any changes to the existing system that have not been saved will be lost.\r\r"
                                    "Do you wish to continue to load a new system?";
const QString UnsavedNewQuestion = "The current system will be closed. \rAny unsaved changes will be lost. \r\r"
                                   "A new grid will be created with the Fluid set to Water.\r\r"
                                   "Do you wish to continue with a new grid?";

class UndoAcrossTabs : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // A key as the window gets it: to the control with the focus.
    void Key(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    void Undo() { Key(Qt::Key_Z); }
    void Redo() { Key(Qt::Key_Y); }

    void ClickTab(int tab)
    {
        QTest::mouseClick(form->TabControl1, Qt::LeftButton, Qt::NoModifier,
                          form->TabControl1->tabRect(tab - 1).center());
    }

    // The drawing's origin for the tab shown: a new tab has a view of its own.
    void FollowTheView()
    {
        ox = (form->MetaFileOffsetX / 40 + 5) * 40;
        oy = (form->MetaFileOffsetY / 40 + 5) * 40;
    }

    // Two tanks and a pipe drawn with the mouse, three groups of the log;
    // with a lone joint first, the tanks take other ids than on a tab
    // without it.
    void Draw(bool jointFirst)
    {
        FollowTheView();
        if (jointFirst) {
            QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
            Click(ox + 800, oy);
        }
        DrawTwoTanksAndAPipe();
        ASSERT_TRUE(dialogs.AllShown());
    }

    TNetwork &NetworkOf(int tab)
    {
        if (tab == form->CurrentTabIndex)
            return *form->CurrentNetwork;
        return *form->Networks.at(
            static_cast<std::size_t>(form->NetworkTabs.at(static_cast<std::size_t>(tab)).NetworkIndex));
    }

    // Every tab's network as its file would hold it.
    std::vector<std::vector<std::uint8_t>> EveryTab()
    {
        std::vector<std::vector<std::uint8_t>> networks;
        for (int tab = 1; tab <= form->TabCount(); ++tab)
            networks.push_back(NetworkOf(tab).FileBytes());
        return networks;
    }

    // Every tab's network whole: its file would open.
    void ExpectEveryTabOpens(const std::string &when)
    {
        for (int tab = 1; tab <= form->TabCount(); ++tab) {
            TMemoryStream stream(NetworkOf(tab).FileBytes());
            TNetwork reopened;
            EXPECT_TRUE(reopened.Load(stream)) << when << ": tab " << tab << "'s network would not open";
        }
    }

    // Every tab saved by Save As from the menu and opened again: each file
    // opens, and holds that tab's network.
    void SaveAndReopenEveryTab(const std::string &name)
    {
        for (int tab = 1; tab <= form->TabCount(); ++tab) {
            SCOPED_TRACE("tab " + std::to_string(tab));
            if (tab != form->CurrentTabIndex)
                ClickTab(tab);
            ASSERT_EQ(form->CurrentTabIndex, tab);
            const QString path = folder.path() + "/" + QString::fromStdString(name) + QString::number(tab) + ".trz";
            dialogs.FileNames.push_back(path);
            form->SaveAs1->trigger();
            ASSERT_TRUE(dialogs.AllShown());
            TMemoryStream stream(ReadWholeFile(path.toStdString()));
            TNetwork reopened;
            ASSERT_TRUE(reopened.Load(stream)) << path.toStdString() << " does not open";
            EXPECT_TRUE(reopened.FileBytes() == NetworkOf(tab).FileBytes()) << path.toStdString();
        }
    }
};

// Each command changes the network shown; after it Undo and Redo change no
// tab's network, and the edits made next are undone and redone on the tab
// they were made on alone.
TEST_F(UndoAcrossTabs, NoUndoOrRedoReachesAnotherTabsNetwork)
{
    struct Case {
        const char *name;
        // Drawn on tab 1 (a joint first), then the command.
        std::function<void()> command;
        // What is pressed after the command, "u" undo, "r" redo.
        const char *keys;
    } const cases[] = {
        {"New Tab", [&] { QTest::mouseClick(form->SpeedButtonNewTab, Qt::LeftButton); }, "uru"},
        {"Delete Tab",
         [&] {
             form->NewTab1->trigger();
             Draw(false);
             ExpectQuestion(UnsavedTabQuestion, true);
             QTest::mouseClick(form->SpeedButtonDeleteTab, Qt::LeftButton);
             ASSERT_EQ(form->TabCount(), 1);
         },
         "uu"},
        {"a click on the tab bar",
         [&] {
             form->NewTab1->trigger();
             Draw(false);
             ClickTab(1);
         },
         "uuru"},
        {"Delete Tab of a middle tab",
         [&] {
             form->NewTab1->trigger();
             form->NewTab1->trigger();
             ClickTab(2);
             Draw(false);
             ExpectQuestion(UnsavedTabQuestion, true);
             QTest::mouseClick(form->SpeedButtonDeleteTab, Qt::LeftButton);
             ASSERT_EQ(form->TabCount(), 2);
         },
         "uuru"},
        {"New on the same tab",
         [&] {
             ExpectQuestion("Open New Grid on a New Tab?\r\r", false);
             ExpectQuestion(UnsavedNewQuestion, true);
             ExpectQuestion("Set grid display for Isometric Drawing?\r", false);
             form->FileNew1->trigger();
         },
         "uru"},
        {"Open on the same tab",
         [&] {
             TNetwork other;
             AddTwoTanksAndAPipe(other, {4000, 4000}, {4800, 4000});
             const QString path = folder.path() + "/other.trz";
             other.SaveToFile(path.toStdString());
             ExpectQuestion(UnsavedOpenQuestion, true);
             dialogs.FileNames.push_back(path);
             form->Open1->trigger();
         },
         "uru"},
        {"a file named on the command line",
         [&] {
             TNetwork other;
             AddTwoTanksAndAPipe(other, {4000, 4400}, {4800, 4400});
             const QString path = folder.path() + "/named.trz";
             other.SaveToFile(path.toStdString());
             form->LoadFileName(path.toStdString());
         },
         "uru"},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        form.reset();
        ASSERT_TRUE(dialogs.AllShown());
        ExpectStartUpMessages(folder.path());
        form = std::make_unique<TNetworkForm>();
        form->CountryCode = "44";
        form->ItemDialogs = &itemDialogs;
        Start();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        Draw(true);
        c.command();
        ASSERT_TRUE(dialogs.AllShown());
        const auto after = EveryTab();
        for (const char *key = c.keys; *key != '\0'; ++key) {
            *key == 'u' ? Undo() : Redo();
            const std::string when = "after " + std::to_string(key - c.keys + 1) + " presses of " + c.keys;
            EXPECT_TRUE(EveryTab() == after) << when;
            ExpectEveryTabOpens(when);
        }

        // The log still serves the network shown: a joint placed is undone
        // and redone there alone.
        FollowTheView();
        QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
        Click(ox + 1000, oy + 400);
        const auto placed = EveryTab();
        ASSERT_TRUE(placed != after);
        Undo();
        EXPECT_TRUE(EveryTab() == after) << "the joint's undo";
        Redo();
        EXPECT_TRUE(EveryTab() == placed) << "the joint's redo";
        ASSERT_TRUE(dialogs.AllShown());

        SaveAndReopenEveryTab("case" + std::to_string(number) + "_tab");
    }
}

// The log out of step with the network (an item changed where the log did
// not see it): Undo and Redo pass over a record that no longer fits, and
// the network stays one that opens.
TEST_F(UndoAcrossTabs, RecordsThatNoLongerFitTheNetworkArePassedOver)
{
    struct Case {
        const char *name;
        // Between the drawing and the keys, unseen by the log.
        std::function<void(int a, int b)> unseen;
        const char *keys;
        int nodes, pipes;
    } const cases[] = {
        // Undo would take b away under a pipe.
        {"a pipe joined to a logged node", [&](int a, int b) { AddPipeBetween(Net(), a, b); }, "u", 2, 1},
        // Redo would bring back a pipe to no node.
        {"the end of an undone pipe removed",
         [&](int a, int b) {
             Undo();
             Net().RemovePipeLinkBetweenNodes(a, b);
             Net().RemoveNode(b);
         },
         "r", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Net().Clear();
        form->ClearActionLog();
        FollowTheView();
        QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
        Click(ox, oy);
        Click(ox + 400, oy);
        const int a = Net().ExistsNodeWithSamePosition(ox, oy, 0);
        const int b = Net().ExistsNodeWithSamePosition(ox + 400, oy, 0);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        if (c.keys[0] == 'r') {
            QTest::mouseClick(form->ToolButtonPipeAdd1, Qt::LeftButton);
            Click(ox, oy);
            ExpectFirstPipeReminder(false);
            Click(ox + 400, oy);
            Click(ox + 200, oy + 400, Qt::RightButton);
            ASSERT_EQ(Pipes(), 1);
        }
        c.unseen(a, b);
        c.keys[0] == 'u' ? Undo() : Redo();
        EXPECT_EQ(Nodes(), c.nodes);
        EXPECT_EQ(Pipes(), c.pipes);
        TMemoryStream stream(Net().FileBytes());
        TNetwork reopened;
        EXPECT_TRUE(reopened.Load(stream)) << "the network no longer opens";
        ASSERT_TRUE(dialogs.AllShown());
    }
}

} // namespace
} // namespace tessaran::test
