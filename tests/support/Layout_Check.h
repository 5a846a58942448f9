#pragma once
// Checks a shown window as a person would see it on a given screen: every
// caption fits its widget, no two visible siblings cover each other, and
// nothing lies outside its parent or the screen. Forms are laid out by Qt
// layouts, so a failure here means a fixed size or position that did not
// survive the desktop's fonts or scale.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "support/Test_Output.h"

#include <vector>

class QTabBar;
class QWidget;

namespace tessaran::test {

struct TLayoutProblem {
    QString Kind;   // "cut", "overlap", "outside", "squeezed"
    QString Widget; // path of objectNames (class names where unnamed)
    QString Detail;
};

struct TLayoutCheckOptions {
    // The screen the window must fit, in device-independent pixels; empty
    // takes the primary screen's available area.
    QRect Screen;
    // objectNames of widgets that are meant to lie over their siblings
    // (a hint drawn over a picture, a banner over a drawing).
    QStringList Overlays;
    // objectNames of widgets whose texts may be elided by design (a long
    // description column that the user widens at will).
    QStringList ElidedAllowed;
    // objectNames of widgets that float at a place of their own over their
    // parent (a hover panel or a key over a drawing): they may cover their
    // siblings and pass their parent's edges, but not the window's.
    QStringList Floating;
};

std::vector<TLayoutProblem> CheckLayout(const QWidget *window, const TLayoutCheckOptions &options = {});

// A tab's caption as its bar paints it (shortened where the bar elides) and
// the room the tab's buttons and padding leave it.
struct TTabCaption {
    QString Drawn;
    QRect Room;
};
TTabCaption TabCaptionAsDrawn(const QTabBar *bar, int index);

// One line per problem, for a test's failure message.
QString DescribeLayoutProblems(const std::vector<TLayoutProblem> &problems);

// Shows a top-level window non-modally and lets it lay itself out, as the
// program does when it opens the form.
void ShowForLayoutCheck(QWidget *window);

// Saves what the window shows as a PNG picture at the given path
// (TestOutputPath gives one under the build folder).
bool SaveWindowPicture(QWidget *window, const QString &path);

} // namespace tessaran::test
