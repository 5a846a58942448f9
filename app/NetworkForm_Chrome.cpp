// The window's chrome around the drawing: left panel, status bar, drawing
// menu states, logo, and the keyboard and wheel hooks.
#include "app/NetworkForm.h"

#include "app/Status_Bar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace tessaran {

namespace {

QColor qColor(TColor colour) { return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

} // namespace

void TNetworkForm::ShowLeftPanel()
{
    for (QWidget *part : std::initializer_list<QWidget *>{ScrollBoxLeftPanel, ComboBoxFluidZone, EditFluid, BitBtnFluid})
        if (part)
            part->show();
    TabControlLeftMenu->show();
    ButtonLeftMenuCollapse1->setText("<");
    settleLeftPanel();
}

void TNetworkForm::HideLeftPanel()
{
    // Folded away: only the button that brings the panel back shows.
    for (QWidget *part : std::initializer_list<QWidget *>{ScrollBoxLeftPanel, ComboBoxFluidZone, EditFluid, BitBtnFluid})
        if (part)
            part->hide();
    TabControlLeftMenu->hide();
    ButtonLeftMenuCollapse1->setText(">");
    settleLeftPanel();
}

void TNetworkForm::ButtonLeftMenuCollapse1Click()
{
    if (LeftPanel1->width() <= 50)
        ShowLeftPanel();
    else
        HideLeftPanel();
}

void TNetworkForm::TabControlLeftMenuChange()
{
    if (TabControlLeftMenu->currentIndex() == 0) {
        UpdatePanelsNode(NetworkStates.CurrentNodeIdSelected, false);
    } else {
        // The join's detail too, so that the pipe boxes lie where they do
        // whichever node is selected.
        PanelNodeHeader->hide();
        PanelNodeDetailSupply->hide();
        PanelNodeDetailJoint->hide();
    }
}

void TNetworkForm::StatusBar1DrawPanel(QPainter &painter, int panelIndex, const QRect &rect)
{
    TColor fill = StatusBarDefaultColor;
    if (panelIndex == 2) {
        const bool nothingSelected =
            NetworkStates.CurrentNodeIdSelected <= 0 && NetworkStates.CurrentPipeIdSelected <= 0;
        fill = ResultsMode && nothingSelected ? StatusBarDefaultColor : StatusBarHintColor;
    }
    painter.fillRect(rect, qColor(fill));
    painter.setPen(QApplication::palette().color(QPalette::ButtonText));
    painter.setFont(StatusBar1->font());
    const QString text = StatusBar1->Panels[static_cast<std::size_t>(panelIndex)].Text;
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
}

void TNetworkForm::TimerStatusBarHintTimer()
{
    TimerStatusBarHint->setInterval(0);
    TimerStatusBarHint->stop();
    StatusBarHintColor = StatusBarDefaultColor;
    StatusBar1->repaint();
}

void TNetworkForm::UpdateDrawingMenuFromNetwork()
{
    const bool selecting = NetworkStates.DrawingObject == DrawingSelection;
    ToolButtonIsometric->setEnabled(!selecting);
    for (QAction *item : {SetStandardDrawingMode1, SetIsometricDrawingMode1, IsometricTankViewFromLeft1,
                          IsometricTankViewFromRight1, RotateMirror1, RotateInvert1})
        item->setEnabled(!selecting);
    SetIsometricDrawingMode1->setChecked(CurrentNetwork->IsometricDrawing);
    SetStandardDrawingMode1->setChecked(!CurrentNetwork->IsometricDrawing);
    IsometricTankViewFromLeft1->setChecked(CurrentNetwork->IsometricXRadAng >= 0);
    IsometricTankViewFromRight1->setChecked(CurrentNetwork->IsometricXRadAng < 0);

    const int selection = NetworkStates.SelectionStatus;
    const bool itemSelected = NetworkStates.CurrentNodeIdSelected > 0 || NetworkStates.CurrentPipeIdSelected > 0;
    const bool selectionHeld = selection != 0 && selection != 9;
    Undo1->setEnabled(true);
    Redo1->setEnabled(true);
    Delete1->setEnabled(selection != 0 || itemSelected);
    for (QAction *item : {Cut1, Copy1, Paste1, SelectionRotate90Degrees1, SelectionRotate90Degrees2, SelectionMirror1,
                          SelectionInvert1})
        item->setEnabled(selectionHeld);
    if (CopyBufferFilled)
        Paste1->setEnabled(true);
    EditGrid->setEnabled(true);
    EditGrid2->setEnabled(true);
    if (ResultsMode)
        for (QAction *item : {Undo1, Redo1, Delete1, Cut1, Copy1, Paste1, SelectionRotate90Degrees1,
                              SelectionRotate90Degrees2, SelectionMirror1, SelectionInvert1, EditGrid2})
            item->setEnabled(false);
}

void TNetworkForm::FormResize()
{
    // The logo shows only where the top row has room for it beside the commands.
    QLayout *row = ToolBar1->layout();
    int needed = row->sizeHint().width();
    if (ImageTessaranLogo->isHidden())
        needed += ImageTessaranLogo->sizeHint().width() + std::max(0, row->spacing());
    ImageTessaranLogo->setVisible(width() >= needed);
    PanelDrawingToolbar->update();
}

void TNetworkForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (FormInitialised)
        FormResize();
}

void TNetworkForm::CopyInfoPanelToClipboard()
{
    QApplication::clipboard()->setText(LabelInfoTitle->text() + "\r" + LabelInfo1->text());
}

void TNetworkForm::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier)
        CopyInfoPanelToClipboard();
    QMainWindow::keyReleaseEvent(event);
}

bool TNetworkForm::handlePanelEditorTab(QObject *editor)
{
    auto *widget = qobject_cast<QWidget *>(editor);
    if (!widget)
        return false;
    RefreshScreenImageOnly(true);
    // Tab walks the panel's boxes in reading order (top to bottom, left to
    // right); leaving the box runs its exit handler, which stores the value.
    std::vector<QWidget *> boxes;
    for (QObject *object : panelEditors_)
        if (auto *box = qobject_cast<QWidget *>(object); box && box->isVisible() && box->isEnabled())
            boxes.push_back(box);
    const auto place = [this](QWidget *box) { return box->mapTo(this, QPoint(0, 0)); };
    std::stable_sort(boxes.begin(), boxes.end(), [&](QWidget *a, QWidget *b) {
        const QPoint pa = place(a), pb = place(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const auto at = std::find(boxes.begin(), boxes.end(), widget);
    if (at != boxes.end() && boxes.size() > 1) {
        QWidget *next = std::next(at) == boxes.end() ? boxes.front() : *std::next(at);
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    // A lone box: through the panel and straight back, so its value is stored.
    if (QWidget *owner = widget->parentWidget())
        owner->setFocus(Qt::TabFocusReason);
    widget->setFocus(Qt::TabFocusReason);
    return true;
}

namespace {

bool isEditableTextBox(const QObject *object)
{
    if (auto *line = qobject_cast<const QLineEdit *>(object))
        return !line->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(object))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(object))
        return !rich->isReadOnly();
    return false;
}

} // namespace

bool TNetworkForm::ownedByMainWindow(const QObject *object) const
{
    // A menu is a window of its own; a dialog's keys are the dialog's.
    if (auto *widget = qobject_cast<const QWidget *>(object); widget && !qobject_cast<const QMenu *>(widget))
        return widget->window() == this;
    for (; object; object = object->parent()) {
        if (object == this)
            return true;
        if (qobject_cast<const QDialog *>(object))
            return false;
    }
    return false;
}

// While the solver runs it lets events through; no key and no shortcut of
// this window may then reach a command, since each could change the network
// under the solver or put another network under its results. Keys for the
// Stop button and for any box shown meanwhile go through.
bool TNetworkForm::heldBackWhileCalculating(QObject *watched, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: break;
    default: return false;
    }
    if (watched == ButtonStopCalculating)
        return false;
    return ownedByMainWindow(watched);
}

bool TNetworkForm::eventFilter(QObject *watched, QEvent *event)
{
    if (CalculationRunning && heldBackWhileCalculating(watched, event))
        return true;
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            FormMouseWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
            return true; // handled whatever the delta
        }
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == TabControl1) {
            TabControl1MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        }
        break;
    case QEvent::ShortcutOverride: {
        // In a text box Delete and Ctrl+Delete edit the text; the Delete
        // command's keys must not take them away and delete an item.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            isEditableTextBox(watched)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        // The window sees Escape before the control with the focus does.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
            QWidget *focus = QApplication::focusWidget();
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->window() == this && (watched == focus || (!focus && watched == this)))
                FormKeyPress(27);
        }
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier &&
            std::find(panelEditors_.begin(), panelEditors_.end(), watched) != panelEditors_.end())
            return handlePanelEditorTab(watched);
        break;
    case QEvent::MouseMove:
        if (watched == ToolBar1 || watched == TabControlLeftMenu || watched == PanelPipes ||
            watched == PanelNodeHeader || watched == PanelNodeDetailJoint || watched == PanelNodeDetailSupply ||
            watched == PanelDrawingToolbar) {
            ImageDrawCursorType->hide();
            QApplication::restoreOverrideCursor();
        } else if (watched == ToolBar2) {
            QApplication::restoreOverrideCursor();
        }
        break;
    case QEvent::Resize:
        if (watched == ScrollBox1)
            NetworkImage->resize(ScrollBox1->size());
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tessaran
