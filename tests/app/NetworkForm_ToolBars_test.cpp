// The tool bars and keys as a desktop user meets them: pictures, names,
// menus, one tool pressed at a time, the standard keys, and the main
// command never covered.
#include "Drawing_Fixture.h"

#include "app/Program_Folder.h"

#include "app/Examples_Form.h"
#include "app/Results_Form.h"
#include "app/Results_Log_Form.h"
#include "support/qt/Desktop_Icon_Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>

namespace tessaran::test {
namespace {

using ToolBars = DrawingTest;

// Whether a click at this point of the widget reaches the widget (nothing
// lies over it).
bool ReachableAt(QWidget *widget, QPoint point)
{
    QWidget *window = widget->window();
    QWidget *top = window->childAt(widget->mapTo(window, point));
    return top && (top == widget || widget->isAncestorOf(top));
}

bool WhollyReachable(QWidget *widget)
{
    const QRect r = widget->rect().adjusted(2, 2, -3, -3);
    for (const QPoint p : {r.center(), r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        if (!ReachableAt(widget, p))
            return false;
    return true;
}

QList<QAction *> MenuActions(QMenuBar *bar)
{
    QList<QAction *> found;
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            found.push_back(action);
            if (action->menu())
                walk(action->menu());
        }
    };
    for (QAction *action : bar->actions())
        if (action->menu())
            walk(action->menu());
    return found;
}

TEST_F(ToolBars, CalculateStaysInSightAndStartsTheCalculationAfterAnExampleLoads)
{
    LoadTwoTankExample();
    QApplication::processEvents();
    ASSERT_EQ(Nodes(), 2);

    // The hint shows beside the button it points at, covering nothing.
    ASSERT_TRUE(form->PanelClickCalculateText->isVisible());
    EXPECT_FALSE(form->PanelClickCalculateText->geometry().intersects(form->BitBtnCalculate->geometry()));
    EXPECT_GT(form->PanelClickCalculateText->x(), form->BitBtnCalculate->x());
    EXPECT_TRUE(WhollyReachable(form->BitBtnCalculate));
    EXPECT_TRUE(WhollyReachable(form->LabelClickCalculateText));
    const QFontMetrics metrics(form->LabelClickCalculateText->font());
    EXPECT_LE(metrics.horizontalAdvance(form->LabelClickCalculateText->text()),
              form->LabelClickCalculateText->width());

    // A click on it solves the example.
    bool logShown = false;
    form->ResultsLogForm->ModalRunner = [&](TResultsLogForm &log) {
        logShown = true;
        QTest::mouseClick(log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing, Qt::LeftButton);
    };
    ExpectNoSizeTables();
    QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
    EXPECT_TRUE(dialogs.AllShown());
    EXPECT_TRUE(logShown);
    EXPECT_TRUE(form->ResultsMode);
    EXPECT_FALSE(form->PanelClickCalculateText->isVisible());
    QApplication::processEvents();
    for (QWidget *button : std::initializer_list<QWidget *>{form->BitBtnCalculate, form->BitBtnResultsTable})
        EXPECT_TRUE(WhollyReachable(button)) << button->objectName().toStdString();

    // The results sheet keeps above the main window only: the questions and
    // file dialogs the program opens come over it.
    QTest::mouseClick(form->BitBtnResultsTable, Qt::LeftButton);
    auto *sheet = form->findChild<TFormResults *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentWidget(), form.get());
    EXPECT_TRUE(sheet->windowFlags() & Qt::Tool);
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowStaysOnTopHint);
    sheet->close();
}

TEST_F(ToolBars, EveryToolButtonHasAPictureItsFullNameAndAMenuEntry)
{
    QList<QToolButton *> buttons;
    for (QWidget *bar : {form->ToolBar1, form->PanelDrawingToolbar})
        buttons += bar->findChildren<QToolButton *>();
    ASSERT_GE(buttons.size(), 40);
    const QList<QAction *> commands = MenuActions(form->menuBar());
    QSet<QString> names;
    for (QToolButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_GT(button->toolTip().size(), 2);
        EXPECT_EQ(button->text(), button->toolTip());
        EXPECT_FALSE(names.contains(button->toolTip())) << "two buttons named " << button->toolTip().toStdString();
        names.insert(button->toolTip());
        const bool inMenu = std::any_of(commands.begin(), commands.end(), [&](QAction *action) {
            return QString(action->text()).replace("&&", "&") == button->toolTip();
        });
        EXPECT_TRUE(inMenu) << button->toolTip().toStdString();
    }

    // The drawing tools show the items' own symbols: pictures that differ.
    QSet<qint64> pictures;
    for (QToolButton *tool :
         {form->ToolButtonTank1, form->ToolButtonJoint1, form->ToolButtonPipeAdd1, form->ToolButtonPumpAdd1,
          form->ToolButtonFlowControlAdd, form->ToolButtonComponentPressureLossAdd, form->ToolButtonFittingsAdd,
          form->ToolButtonDemandPressure, form->ToolButtonDemandFlow}) {
        const QImage image = tool->icon().pixmap(40, 40).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(inked, 20) << tool->objectName().toStdString();
        pictures.insert(image.cacheKey() ^ qHashBits(image.constBits(), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 9);

    // A menu entry runs its button's command.
    const auto entry = std::find_if(commands.begin(), commands.end(),
                                    [](QAction *action) { return action->text() == "Add Tank"; });
    ASSERT_NE(entry, commands.end());
    (*entry)->trigger();
    EXPECT_EQ(form->NetworkStates.DrawingObject, DrawingSupply);
    EXPECT_TRUE(form->ToolButtonTank1->isChecked());
}

// On the stock desktop theme every themed button finds the command's own
// picture, a sharp symbolic one, and keeps the lettered one only where the
// theme has none. The symbolic pictures are dark grey: they
// must stand out from the tool bar when the button is disabled too.
TEST_F(ToolBars, ThemedButtonsShowTheStockDesktopThemesPictures)
{
    if (!StockDesktopIconsInstalled())
        GTEST_SKIP() << "the stock desktop icon theme or Qt's SVG support is not installed";
    struct Case {
        const char *button;
        const char *picture; // "" where the theme has none and the letters show
    };
    const Case cases[] = {
        {"ToolButtonZoomIn", "zoom-in-symbolic"},
        {"ToolButtonZoomOut", "zoom-out-symbolic"},
        {"ToolButtonZoomCentre", "zoom-fit-best-symbolic"},
        {"ToolButtonIsometric", ""},
        {"ToolButtonNewGrid", "document-new-symbolic"},
        {"ToolButtonLoad", "document-open-symbolic"},
        {"ToolButtonSave", "document-save-symbolic"},
        {"ToolButtonCursorArrow", "dialog-information-symbolic"},
        {"ToolButtonHand1", ""},
        {"ToolButtonDragNode", ""},
        {"ToolButtonText", "insert-text-symbolic"},
        {"ToolButtonClosePipe", "process-stop-symbolic"},
        {"ToolButtonSelection", "edit-select-all-symbolic"},
        {"ToolButtonSelection2", "edit-select-symbolic"},
        {"ToolButtonPrint", "document-print-symbolic"},
        {"ToolButtonEmail", "mail-send-symbolic"},
        {"ToolButtonEmailScreen", "mail-attachment-symbolic"},
        {"ToolButtonUndo1", "edit-undo-symbolic"},
        {"ToolButtonRedo1", "edit-redo-symbolic"},
        {"ToolButtonDelete", "edit-delete-symbolic"},
        {"ToolButtonCut", "edit-cut-symbolic"},
        {"ToolButtonCopy", "edit-copy-symbolic"},
        {"ToolButtonPaste", "edit-paste-symbolic"},
        {"ToolButtonMirror", "object-flip-horizontal-symbolic"},
        {"ToolButtonInvert", "object-flip-vertical-symbolic"},
        {"ToolButtonConfigureUnits", "preferences-system-symbolic"},
        {"ToolButtonConfigureLabelling", "format-text-bold-symbolic"},
        {"ToolButtonDefaultPipe", "document-properties-symbolic"},
        {"ToolButtonAdjustPipes", "document-edit-symbolic"},
        {"ToolButtonAdjustNodes", "edit-find-replace-symbolic"},
        {"ToolButtonCalculations", "applications-science-symbolic"},
        {"ToolButtonEditGrid", "x-office-spreadsheet-symbolic"},
        {"ToolButton6", ""},
        {"ToolButton8", "insert-image-symbolic"},
    };
    form->resize(1366, 768);
    form->show();
    QApplication::processEvents();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        auto *button = form->findChild<QToolButton *>(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->icon().name(), QString::fromLatin1(c.picture));
        if (!QString::fromLatin1(c.picture).endsWith("-symbolic"))
            continue;
        // As drawn on the tool bar, enabled and disabled.
        const bool wasEnabled = button->isEnabled();
        for (const bool enabled : {true, false}) {
            button->setEnabled(enabled);
            QWidget *bar = button->parentWidget();
            const QImage drawn = bar->grab(button->geometry()).toImage();
            const QColor background = drawn.pixelColor(0, 0);
            EXPECT_GT(InkContrast(drawn, background), enabled ? 120 : 60) << (enabled ? "enabled" : "disabled");
        }
        button->setEnabled(wasEnabled);
    }
}

TEST_F(ToolBars, OneDrawingToolAtATimeLooksPressed)
{
    const QList<QToolButton *> tools = form->drawingToolButtons();
    ASSERT_EQ(tools.size(), 16);
    auto pressed = [&] {
        QStringList names;
        for (QToolButton *tool : tools)
            if (tool->isChecked())
                names << tool->objectName();
        return names;
    };
    // Each in turn; the selection tools lock the others out until the
    // selection is left (a right click, which ends in design mode).
    for (QToolButton *tool : tools) {
        if (tool == form->ToolButtonSelection || tool == form->ToolButtonSelection2)
            form->SetDesignMode();
        SCOPED_TRACE(tool->objectName().toStdString());
        ASSERT_TRUE(tool->isEnabled());
        QTest::mouseClick(tool, Qt::LeftButton);
        EXPECT_EQ(pressed(), QStringList{tool->objectName()});
        // A second click leaves it pressed: the tool is still the one in use.
        if (tool != form->ToolButtonSelection && tool != form->ToolButtonSelection2) {
            QTest::mouseClick(tool, Qt::LeftButton);
            EXPECT_EQ(pressed(), QStringList{tool->objectName()});
        }
    }
}

TEST_F(ToolBars, UndoRedoAndDeleteHaveButtonsAndTheDesktopKeys)
{
    for (const char *name : {"ToolButtonUndo1", "ToolButtonRedo1", "ToolButtonDelete"}) {
        auto *button = form->findChild<QToolButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    EXPECT_TRUE(form->Undo1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    for (const QKeySequence &redo : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        EXPECT_TRUE(form->Redo1->shortcuts().contains(redo)) << redo.toString().toStdString();
    EXPECT_TRUE(form->Delete1->shortcuts().contains(QKeySequence(Qt::Key_Delete)));
    EXPECT_TRUE(form->Exit1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
    Click(ox, oy);
    ASSERT_EQ(Nodes(), 1);
    form->NetworkImage->setFocus();
    QTest::keyClick(form->NetworkImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Nodes(), 0);
    QTest::keyClick(form->NetworkImage, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Nodes(), 1);
    QTest::mouseClick(form->ToolButtonUndo1, Qt::LeftButton);
    EXPECT_EQ(Nodes(), 0);
    QTest::mouseClick(form->ToolButtonRedo1, Qt::LeftButton);
    EXPECT_EQ(Nodes(), 1);
    QTest::keyClick(form->NetworkImage, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Nodes(), 1); // nothing left to redo

    // In a panel's box the keys edit the text, not the network.
    form->NetworkStates.CurrentNodeIdSelected = Net().GetNextNodeId(0);
    form->UpdatePanelsNode(form->NetworkStates.CurrentNodeIdSelected, false);
    form->EditNodeName->setFocus();
    form->EditNodeName->setText("Pump house");
    form->EditNodeName->setCursorPosition(0);
    QTest::keyClick(form->EditNodeName, Qt::Key_Delete);
    EXPECT_EQ(form->EditNodeName->text(), "ump house");
    EXPECT_EQ(Nodes(), 1);
}

TEST_F(ToolBars, TheDemandToolFindsANodeOffTheSnapGrid)
{
    // As older files hold them: a joint between grid points.
    const int joint = JointAt(ox + 13, oy + 7);
    Pipe(JointAt(ox - 400, oy), joint);
    form->RefreshScreen(true);
    const int boxes = BoxesShown();
    QTest::mouseClick(form->ToolButtonDemandFlow, Qt::LeftButton);
    Click(ox + 13, oy + 7);
    EXPECT_EQ(itemDialogs.Calls, std::vector<std::string>{"Demands " + std::to_string(joint) + " in"});
    EXPECT_EQ(BoxesShown(), boxes);
}

TEST_F(ToolBars, TheHoverPanelGoesWithAToolChangeAndResultsMode)
{
    form->PanelResultInfo->show();
    QTest::mouseClick(form->ToolButtonJoint1, Qt::LeftButton);
    EXPECT_FALSE(form->PanelResultInfo->isVisible());
    form->PanelResultInfo->show();
    form->SetResultsMode();
    EXPECT_FALSE(form->PanelResultInfo->isVisible());
}

TEST_F(ToolBars, WithoutAPrinterThePrintGoesToAPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    Pipe(a, b);
    form->RefreshScreen(true);
    const QString pdf = folder.path() + "/printed.pdf";
    dialogs.FileNames.push_back(pdf);
    form->PrintImageDisplayedOnScreen("Drawing", 1, 1);
    ASSERT_EQ(dialogs.FileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.FileDialogs[0].DefaultSuffix, "pdf");
    for (const auto &box : dialogs.Boxes)
        EXPECT_NE(box.Request.Text, "Printer corrupt or not installed!");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));

    // Cancelling the file dialog prints nothing and says nothing.
    const int boxes = BoxesShown();
    dialogs.FileNames.push_back(std::nullopt);
    form->PrintImageDisplayedOnScreen("Drawing", 1, 1);
    EXPECT_EQ(BoxesShown(), boxes);
}

TEST_F(ToolBars, APdfPrintIntoAFolderThatCannotBeWrittenSaysSoAndAsksAgain)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed";
    const int a = JointAt(ox, oy), b = JointAt(ox + 400, oy);
    Pipe(a, b);
    form->RefreshScreen(true);
    // A "folder" that is a file cannot be written by anyone, the
    // super-user included, as a read-only installation cannot by its users.
    const QString notAFolder = folder.path() + "/examples";
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString pdf = folder.path() + "/printed.pdf";
    dialogs.FileNames.push_back(notAFolder + "/printed.pdf");
    dialogs.Expect(TDialogKind::Warning, "The PDF file cannot be written in the folder:\r\r" + notAFolder +
                                             "\r\rPlease choose a folder you can write to.");
    dialogs.FileNames.push_back(pdf);
    form->PrintImageDisplayedOnScreen("Drawing", 1, 1);
    ASSERT_EQ(dialogs.FileDialogs.size(), 2u);
    EXPECT_EQ(dialogs.FileDialogs[1].Folder.toStdString(), WritableProgramDataFolder(""));
    EXPECT_EQ(dialogs.FileDialogs[1].FileName, "printed.pdf");
    EXPECT_TRUE(dialogs.AllShown());
    for (const auto &box : dialogs.Boxes)
        EXPECT_NE(box.Request.Text, "Printer corrupt or not installed!");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_TRUE(form->isEnabled());
}

} // namespace
} // namespace tessaran::test
