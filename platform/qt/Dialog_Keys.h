#pragma once
// The desktop's keys in a dialog: Enter presses the dialog's confirming
// button, Escape cancels (QDialog's own), while Enter that ends a cell edit
// in a grid stays in the grid and Enter in an entry panel opened inside the
// form confirms that panel, not the whole form.

#include <functional>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace tessaran {

namespace dialog_keys_detail {

class TGridKeepsEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The key reaches the dialog after the grid's cell editor has taken
        // it (the edit is committed); it must not close the form as well.
        for (QWidget *w = QApplication::focusWidget(); w && w != watched; w = w->parentWidget())
            if (auto *view = qobject_cast<QAbstractItemView *>(w);
                view && view->editTriggers() != QAbstractItemView::NoEditTriggers) {
                event->accept();
                return true;
            }
        return false;
    }
};

class TPanelDefault : public QObject {
public:
    TPanelDefault(QWidget *panel, QPushButton *panelButton, QPushButton *formButton,
                  std::function<void()> cancel = nullptr)
        : QObject(panel), panel_(panel), panelButton_(panelButton), formButton_(formButton), cancel_(std::move(cancel))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != panel_) {
            // Escape reaches the form once no widget inside took it; while
            // the panel is open it closes the panel, not the form.
            if (event->type() == QEvent::KeyPress && cancel_ && panel_ && panel_->isVisible()
                && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                cancel_();
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::Show && panelButton_)
            panelButton_->setDefault(true);
        else if (event->type() == QEvent::Hide && formButton_)
            formButton_->setDefault(true);
        return false;
    }

private:
    QPointer<QWidget> panel_;
    QPointer<QPushButton> panelButton_;
    QPointer<QPushButton> formButton_;
    std::function<void()> cancel_;
};

} // namespace dialog_keys_detail

// Enter presses confirm; Enter in an editable grid of the dialog stays in
// the grid.
inline void SetDialogKeys(QDialog *dialog, QPushButton *confirm)
{
    if (confirm)
        confirm->setDefault(true);
    dialog->installEventFilter(new dialog_keys_detail::TGridKeepsEnter(dialog));
}

// While the panel is shown Enter presses its own button, and the form's
// confirming button again once the panel is hidden.
inline void SetPanelDefault(QWidget *panel, QPushButton *panelButton, QPushButton *formButton)
{
    panel->installEventFilter(new dialog_keys_detail::TPanelDefault(panel, panelButton, formButton));
}

// As SetPanelDefault, and Escape runs cancel while the panel is shown.
// The panel must already sit in its form.
inline void SetPanelKeys(QWidget *panel, QPushButton *panelButton, QPushButton *formButton,
                         std::function<void()> cancel)
{
    auto *keys = new dialog_keys_detail::TPanelDefault(panel, panelButton, formButton, std::move(cancel));
    panel->installEventFilter(keys);
    panel->window()->installEventFilter(keys);
}

} // namespace tessaran
