#pragma once
// Walks a shown form with the Tab key as a user does and checks that its
// visible input boxes come in reading order: top to bottom, and left to
// right along a row. Buttons are left out: a form's command buttons sit in
// bars of their own, and the boxes are what a user fills in.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace tessaran::test {

inline bool IsInputBox(const QWidget *w)
{
    if (qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w) ||
        qobject_cast<const QScrollBar *>(w))
        return false;
    // The box inside a drop-down or a spin box is part of it.
    if (qobject_cast<const QComboBox *>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox *>(w->parentWidget()))
        return false;
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
           qobject_cast<const QTabBar *>(w) || qobject_cast<const QAbstractSlider *>(w) ||
           qobject_cast<const QAbstractButton *>(w);
}

// A box the user can reach: shown, enabled and taking the focus from Tab.
// Of a group of radio buttons Tab stops at the chosen one; the arrow keys
// choose among them.
inline bool IsTabStop(const QWidget *w)
{
    if (const auto *radio = qobject_cast<const QRadioButton *>(w); radio && radio->autoExclusive() && !radio->isChecked())
        return false;
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

inline QRect PlaceInForm(const QWidget *w, const QWidget *form)
{
    return {w->mapTo(form, QPoint(0, 0)), w->size()};
}

// Whether b reads after a: lower down, or on the same row (tops within
// tolerance pixels) and further right.
inline bool ReadsAfter(const QRect &a, const QRect &b, int tolerance)
{
    if (std::abs(b.top() - a.top()) <= tolerance)
        return b.left() > a.left();
    return b.top() > a.top();
}

inline std::string NameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString();
}

// Presses Tab from the form's first input box in reading order until the
// focus comes back round, and lists what is out of order: a box reached
// before one that reads ahead of it, or a box Tab never reaches. A grid
// keeps Tab for its cells, so the walk steps past a grid to the next stop
// as a user leaves one with the mouse. Empty when the walk is sound.
inline std::vector<std::string> TabWalkFaults(QWidget *form, int tolerance = 6)
{
    std::vector<QWidget *> boxes;
    for (QWidget *w : form->findChildren<QWidget *>())
        if (IsInputBox(w) && IsTabStop(w) && w->window() == form)
            boxes.push_back(w);
    std::vector<std::string> faults;
    if (boxes.empty())
        return {"no input box to walk"};
    // The first box in reading order.
    QWidget *first = boxes.front();
    for (QWidget *w : boxes)
        if (ReadsAfter(PlaceInForm(w, form), PlaceInForm(first, form), tolerance))
            first = w;
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    std::vector<QWidget *> visited{first};
    for (int step = 0; step < 400; ++step) {
        QWidget *at = QApplication::focusWidget();
        if (!at)
            break;
        if (qobject_cast<QAbstractItemView *>(at)) {
            QWidget *next = at->nextInFocusChain();
            while (next != at && !(IsTabStop(next) && next->window() == form))
                next = next->nextInFocusChain();
            next->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClick(at, Qt::Key_Tab);
        }
        QWidget *now = QApplication::focusWidget();
        if (now && (qobject_cast<QComboBox *>(now->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox *>(now->parentWidget())))
            now = now->parentWidget();
        if (!now || now == at || std::find(visited.begin(), visited.end(), now) != visited.end())
            break;
        if (IsInputBox(now) && now->window() == form)
            visited.push_back(now);
    }
    for (std::size_t i = 1; i < visited.size(); ++i)
        if (!ReadsAfter(PlaceInForm(visited[i - 1], form), PlaceInForm(visited[i], form), tolerance))
            faults.push_back(NameOf(visited[i - 1]) + " then " + NameOf(visited[i]));
    for (QWidget *w : boxes)
        if (std::find(visited.begin(), visited.end(), w) == visited.end())
            faults.push_back(NameOf(w) + " is never reached");
    return faults;
}

} // namespace tessaran::test
