#include "support/Layout_Check.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaran::test {
namespace {

std::vector<QString> Kinds(const std::vector<TLayoutProblem> &problems)
{
    std::vector<QString> kinds;
    for (const TLayoutProblem &problem : problems)
        kinds.push_back(problem.Kind + ":" + problem.Widget.section('/', -1));
    return kinds;
}

bool Has(const std::vector<QString> &kinds, const char *kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A widget with its caption at a fixed place, as hand-placed forms do it.
template <typename Widget>
Widget *PlacedAt(QWidget *parent, const char *name, const QString &caption, const QRect &where)
{
    auto *widget = new Widget(caption, parent);
    widget->setObjectName(name);
    widget->setGeometry(where);
    return widget;
}

const QRect Laptop(0, 0, 1366, 768);

// The checker itself: each fault a fixed geometry makes is found, and a form
// laid out by Qt layouts passes.
TEST(LayoutCheck, FindsWhatFixedGeometryBreaksAndPassesALaidOutForm)
{
    QDialog fixed;
    fixed.setObjectName("Fixed");
    fixed.resize(300, 200);
    PlacedAt<QLabel>(&fixed, "NarrowLabel", "A caption much wider than its box", {10, 10, 40, 20});
    PlacedAt<QPushButton>(&fixed, "First", "One", {10, 50, 100, 30});
    PlacedAt<QPushButton>(&fixed, "Second", "Two", {60, 60, 100, 30});
    PlacedAt<QCheckBox>(&fixed, "Away", "Off", {250, 150, 100, 30});
    PlacedAt<QPushButton>(&fixed, "Sliver", "Sliver", {10, 120, 100, 4});
    PlacedAt<QGroupBox>(&fixed, "Group", "A group title far too long for it", {120, 100, 60, 40});
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({"K"});
    model.setData(model.index(0, 0), "0.123456789012");
    auto *table = new QTableView(&fixed);
    table->setObjectName("Table");
    table->setModel(&model);
    table->setColumnWidth(0, 20);
    table->setGeometry(180, 10, 110, 80);
    ShowForLayoutCheck(&fixed);

    const std::vector<QString> found = Kinds(CheckLayout(&fixed, {Laptop, {}, {}, {}}));
    for (const char *expected : {"cut:NarrowLabel", "overlap:First", "outside:Away", "squeezed:Sliver",
                                 "cut:Group", "cut:Table"})
        EXPECT_TRUE(Has(found, expected)) << expected;

    // A declared overlay and an elided column by design are not faults.
    const std::vector<TLayoutProblem> excused =
        CheckLayout(&fixed, {Laptop, {"Second"}, {"Table"}, {}});
    for (const QString &kind : Kinds(excused))
        EXPECT_TRUE(kind != "overlap:First" && kind != "cut:Table") << kind.toStdString();

    // The same window off the screen's edge.
    fixed.move(1200, 700);
    EXPECT_TRUE(Has(Kinds(CheckLayout(&fixed, {Laptop, {}, {}, {}})), "outside:Fixed"));

    QDialog laidOut;
    auto *rows = new QVBoxLayout(&laidOut);
    rows->addWidget(new QLabel("A caption much wider than its box"));
    auto *group = new QGroupBox("A group title far too long for it");
    auto *inGroup = new QHBoxLayout(group);
    inGroup->addWidget(new QCheckBox("Keep this one"));
    inGroup->addWidget(new QPushButton("Apply the change"));
    rows->addWidget(group);
    ShowForLayoutCheck(&laidOut);
    laidOut.move(0, 0);
    const std::vector<TLayoutProblem> none = CheckLayout(&laidOut, {Laptop, {}, {}, {}});
    EXPECT_TRUE(none.empty()) << DescribeLayoutProblems(none).toStdString();
}

// A panel that floats over a drawing (a key, a hover panel) may pass its
// parent's edges and cover what lies there, never the window's edge.
TEST(LayoutCheck, AFloatingPanelMayPassItsParentButNotTheWindow)
{
    QDialog window;
    window.setObjectName("Window");
    window.resize(300, 200);
    auto *drawing = new QWidget(&window);
    drawing->setObjectName("Drawing");
    drawing->setGeometry(50, 50, 200, 100);
    PlacedAt<QLabel>(drawing, "Picture", "Picture", {0, 0, 100, 40});
    QLabel *key = PlacedAt<QLabel>(drawing, "Key", "Key", {-10, -1, 80, 30});
    ShowForLayoutCheck(&window);
    window.move(0, 0);

    const std::vector<QString> strict = Kinds(CheckLayout(&window, {Laptop, {}, {}, {}}));
    for (const char *expected : {"outside:Key", "overlap:Picture"})
        EXPECT_TRUE(Has(strict, expected)) << expected;

    const std::vector<TLayoutProblem> floating = CheckLayout(&window, {Laptop, {}, {}, {"Key"}});
    EXPECT_TRUE(floating.empty()) << DescribeLayoutProblems(floating).toStdString();

    key->move(-60, 0); // now past the window's left edge too
    EXPECT_TRUE(Has(Kinds(CheckLayout(&window, {Laptop, {}, {}, {"Key"}})), "outside:Key"));
}

// A tool button that shows only its caption needs the caption's room, not
// that of a picture it does not have; a caption wider than it is cut.
TEST(LayoutCheck, ATextOnlyToolButtonNeedsOnlyItsCaptionsRoom)
{
    QDialog window;
    window.resize(200, 100);
    auto *small = new QToolButton(&window);
    small->setObjectName("Small");
    small->setText("x");
    small->setGeometry(10, 10, small->fontMetrics().horizontalAdvance("x") + 8, small->fontMetrics().height() + 2);
    auto *narrow = new QToolButton(&window);
    narrow->setObjectName("Narrow");
    narrow->setText("Delete the tab");
    narrow->setGeometry(10, 40, 30, small->height());
    ShowForLayoutCheck(&window);
    window.move(0, 0);
    const std::vector<QString> found = Kinds(CheckLayout(&window, {Laptop, {}, {}, {}}));
    EXPECT_EQ(std::count(found.begin(), found.end(), "cut:Small"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), "squeezed:Small"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), "cut:Narrow"), 1);
}

// A tab of a fixed width shares it with its button: a caption that does not
// fit is shortened at one end and reads whole as the tooltip; one that is
// not shortened is cut at both ends and lies under the button.
TEST(LayoutCheck, ATabsCaptionThatDoesNotFitIsShortenedAndReadsWholeAsTooltip)
{
    const QString longName = "Common_Gravity_Transfer_Station.trz";
    const struct {
        const char *name;
        QString caption;
        Qt::TextElideMode elide;
        bool tooltip;
        int faults;
    } cases[] = {
        {"short, not shortened", "plant.trz", Qt::ElideNone, false, 0},
        {"long, not shortened", longName, Qt::ElideNone, true, 1},
        {"long, shortened, whole name as tooltip", longName, Qt::ElideRight, true, 0},
        {"long, shortened, no tooltip", longName, Qt::ElideRight, false, 1},
        {"long, shortened at the start", longName, Qt::ElideLeft, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        window.resize(400, 60);
        auto *bar = new QTabBar(&window);
        bar->setObjectName("Tabs");
        bar->setStyleSheet("QTabBar::tab { width: 140px; padding: 0px; }");
        bar->setElideMode(c.elide);
        bar->addTab(c.caption);
        if (c.tooltip)
            bar->setTabToolTip(0, c.caption);
        auto *remove = new QToolButton;
        remove->setText("x");
        bar->setTabButton(0, QTabBar::RightSide, remove);
        bar->setGeometry(0, 0, 300, bar->sizeHint().height());
        ShowForLayoutCheck(&window);
        window.move(0, 0);
        const std::vector<QString> found = Kinds(CheckLayout(&window, {Laptop, {}, {}, {}}));
        EXPECT_EQ(std::count(found.begin(), found.end(), "cut:Tabs"), c.faults);
    }
}

} // namespace
} // namespace tessaran::test
