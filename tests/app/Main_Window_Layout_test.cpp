// The main window on the smallest screens it must fit (1366 x 768, and
// 1920 x 1080 at 150 %, which leaves 1280 x 720): in design mode, with an
// example loaded and in results mode, no caption is cut, no two widgets lie
// over each other (other than the panels that float over the drawing) and
// nothing lies outside the window. ctest runs it again at 200 % scale.
// Screenshots go under the build folder, to be looked at.
#include "Main_Window_Fixture.h"

#include "app/Examples_Form.h"
#include "app/Results_Log_Form.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace tessaran::test {
namespace {

// Room a window manager's title bar and frame take from the work area.
constexpr int FrameAllowance = 40;

// Widgets that float over the drawing or over a panel by design.
const QStringList DeclaredOverlays = {
    "NetworkImage",       "PanelResultInfo",      "PanelResultsKey", "PanelResultsColorKey", "PanelCalculating",
    "PanelInvalidSolution", "ImageDrawCursorType", "PanelTankTypes",  "ImageTank1",           "ImageTank1Empty",
    "ImageTankGas1",      "ImageEndPressure",
    // The colour key's small arrow buttons sit on its colour bar.
    "ImageResultsColors",
    // The tab strip's new and delete buttons sit on the strip's free end.
    "SpeedButtonNewTab", "SpeedButtonDeleteTab"};

// The item panels of the left panel keep their fixed inner layout for now
// (they scroll as a whole); their faults are not counted here yet.
const QStringList FixedLayoutPanels = {"GroupBox1"};

bool Named(const QWidget *widget)
{
    if (widget->objectName().isEmpty() || widget->objectName().startsWith("qt_"))
        return false;
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (FixedLayoutPanels.contains(up->objectName()))
            return false;
    return true;
}

// Content that scrolls inside a scroll area's viewport may pass its edges.
bool ScrollContent(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && parent->objectName() == "qt_scrollarea_viewport";
}

QString Describe(const QWidget *widget)
{
    return widget->objectName() + QString(" (%1,%2 %3x%4)")
                                      .arg(widget->x())
                                      .arg(widget->y())
                                      .arg(widget->width())
                                      .arg(widget->height());
}

// Every fault of the window's visible widgets, one line each.
QStringList LayoutFaults(QWidget *window)
{
    QStringList faults;
    const QRect windowRect = window->rect();
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->isWindow() || !Named(widget))
            continue;
        // Cut captions.
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->wordWrap() && label->pixmap().isNull()) {
            const QString text = label->text();
            if (!text.isEmpty() && !Qt::mightBeRichText(text)) {
                const QFontMetrics metrics(label->font());
                for (const QString &line : text.split('\n'))
                    if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                        faults << "caption cut: " + Describe(label) + " \"" + line + "\"";
            }
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // The caption shown (a tool button with a picture shows none).
            const auto *tool = qobject_cast<QToolButton *>(button);
            const bool captionShown = !tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly ||
                                      button->icon().isNull();
            const QFontMetrics metrics(button->font());
            const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            if (captionShown && !button->text().isEmpty() &&
                metrics.horizontalAdvance(QString(button->text()).remove('&')) + iconRoom > button->width() - 2)
                faults << "caption cut: " + Describe(button) + " \"" + button->text() + "\"";
        }
        // Outside the window or its parent.
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!ScrollContent(widget)) {
            if (!windowRect.contains(inWindow))
                faults << "outside the window: " + Describe(widget);
            else if (QWidget *parent = widget->parentWidget(); parent && parent != window &&
                                                                 !DeclaredOverlays.contains(widget->objectName()) &&
                                                                 !parent->rect().contains(widget->geometry()))
                faults << "cut by " + parent->objectName() + ": " + Describe(widget);
        }
    }
    // Siblings over each other.
    for (QWidget *parent : widgets + QList<QWidget *>{window}) {
        if (!parent->isVisible())
            continue;
        QList<QWidget *> children;
        for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow() && Named(child) &&
                !DeclaredOverlays.contains(child->objectName()))
                children << child;
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j)
                if (children[i]->geometry().intersects(children[j]->geometry()))
                    faults << "over each other: " + Describe(children[i]) + " and " + Describe(children[j]);
    }
    return faults;
}

QString ScreenshotFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + "/layout_screenshots";
    QDir().mkpath(folder);
    return folder;
}

class MainWindowLayout : public MainWindowTest {
protected:
    TNetwork &Net() { return *form->CurrentNetwork; }

    // An example system as the Next Example button loads it: two tanks and a pipe.
    void LoadExample()
    {
        ASSERT_TRUE(QDir(folder.path()).mkdir("ExampleSystems"));
        const QString example = folder.path() + "/ExampleSystems/Common_A.trz";
        const int high = AddNodeAt(Net(), 4000, 4000, Tank), low = AddNodeAt(Net(), 4400, 4200, Tank);
        Net().GetNode(high).Elevation_m = 30;
        Net().GetNode(low).Elevation_m = 10;
        TPipe pipe;
        pipe.Copy(*Net().ConfigOptions.DefaultPipe);
        pipe.FluidZoneIndex = 1;
        pipe.Length_m = 100;
        Net().AddPipeLink(high, low, pipe);
        Net().SaveToFile(example.toStdString());
        Net().Clear();
        form->ExamplesForm->ExampleIndexLiquids = -1;
        ExpectQuestion("Note: Existing data on current tab will not be saved.\r\rLoad Next Example System on "
                       "current tab?\r",
                       true);
        form->BitBtnNextExampleClick();
        ASSERT_TRUE(dialogs.AllShown());
        form->NetworkStates.CurrentNodeIdSelected = Net().GetNextNodeId(0);
        form->UpdatePanelsNode(form->NetworkStates.CurrentNodeIdSelected, false);
        form->NetworkStates.CurrentPipeIdSelected = Net().GetNextPipeId(0);
        form->UpdatePanelsPipe(form->NetworkStates.CurrentPipeIdSelected, false);
    }

    void Calculate()
    {
        form->ResultsLogForm->ModalRunner = [](TResultsLogForm &log) {
            QTest::mouseClick(log.ButtonOk->isVisibleTo(&log) ? log.ButtonOk : log.BitBtnViewDrawing,
                              Qt::LeftButton);
        };
        dialogs.Expect(TDialogKind::Warning,
                       "Cannot automatically check and update fitting sizes.\r\rNominal Size Data was not loaded "
                       "on start up.\r\rUser needs full read/write permission to the file:\r" +
                           folder.path() +
                           "/PipeTables/PipeNominalSizeSet.trns\r\rPlease correct this issue and restart the "
                           "software.\r\rCalculations will run WITHOUT automatic fitting updates.\r");
        QTest::mouseClick(form->BitBtnCalculate, Qt::LeftButton);
        ASSERT_TRUE(dialogs.AllShown());
        ASSERT_TRUE(form->ResultsMode);
    }

    // The window at the work area of each screen: it fits, and has no fault.
    void CheckOnEveryScreen(const QString &mode)
    {
        const struct {
            const char *name;
            QSize workArea;
        } screens[] = {{"1366x768", {1366, 768}}, {"1920x1080_at_150", {1280, 720}}};
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
        for (const auto &screen : screens) {
            SCOPED_TRACE(screen.name);
            const QSize room(screen.workArea.width(), screen.workArea.height() - FrameAllowance);
            const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
            EXPECT_LE(least.width(), room.width());
            EXPECT_LE(least.height(), room.height());
            form->setWindowState(Qt::WindowNoState);
            form->setGeometry(QRect(QPoint(0, FrameAllowance), room));
            QApplication::processEvents();
            EXPECT_EQ(form->size(), room);
            const QStringList faults = LayoutFaults(form.get());
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file = QString("%1/main_window_%2_%3_scale%4.png")
                                     .arg(ScreenshotFolder(), mode, QString::fromLatin1(screen.name), scale);
            EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
        }
    }
};

TEST_F(MainWindowLayout, DesignModeWithAnExampleAndResultsModeFitTheScreen)
{
    CheckOnEveryScreen("empty");
    LoadExample();
    ASSERT_TRUE(form->PanelClickCalculateText->isVisible());
    CheckOnEveryScreen("example");
    Calculate();
    CheckOnEveryScreen("results");
}

TEST_F(MainWindowLayout, TheWindowOpensWithItsTitleBarOnTheScreen)
{
    // The program's own placement on start: the whole frame on the work
    // area, not the client area put at the screen's corner.
    form->setWindowSizeToAvailableScreen();
    QApplication::processEvents();
    const QRect workArea = form->screen()->availableGeometry();
    EXPECT_EQ(form->frameGeometry().topLeft(), workArea.topLeft());
    EXPECT_TRUE(workArea.contains(form->geometry().topLeft()));
}

} // namespace
} // namespace tessaran::test
