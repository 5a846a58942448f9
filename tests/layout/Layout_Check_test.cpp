#include "support/Layout_Check.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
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

// The checker itself: each fault a fixed geometry makes is found, and a form
// laid out by Qt layouts passes.
TEST(LayoutCheck, FindsWhatFixedGeometryBreaksAndPassesALaidOutForm)
{
    QDialog fixed;
    fixed.setObjectName("Fixed");
    fixed.resize(300, 200);
    auto *label = new QLabel("A caption much wider than its box", &fixed);
    label->setObjectName("NarrowLabel");
    label->setGeometry(10, 10, 40, 20);
    auto *first = new QPushButton("One", &fixed);
    first->setObjectName("First");
    first->setGeometry(10, 50, 100, 30);
    auto *second = new QPushButton("Two", &fixed);
    second->setObjectName("Second");
    second->setGeometry(60, 60, 100, 30);
    auto *away = new QCheckBox("Off", &fixed);
    away->setObjectName("Away");
    away->setGeometry(250, 150, 100, 30);
    auto *sliver = new QPushButton("Sliver", &fixed);
    sliver->setObjectName("Sliver");
    sliver->setGeometry(10, 120, 100, 4);
    auto *box = new QGroupBox("A group title far too long for it", &fixed);
    box->setObjectName("Group");
    box->setGeometry(120, 100, 60, 40);
    QStandardItemModel model(1, 1);
    model.setHorizontalHeaderLabels({"K"});
    model.setData(model.index(0, 0), "0.123456789012");
    auto *table = new QTableView(&fixed);
    table->setObjectName("Table");
    table->setModel(&model);
    table->setColumnWidth(0, 20);
    table->setGeometry(180, 10, 110, 80);
    ShowForLayoutCheck(&fixed);

    const std::vector<QString> found = Kinds(CheckLayout(&fixed, {QRect(0, 0, 1366, 768), {}, {}}));
    for (const char *expected : {"cut:NarrowLabel", "overlap:First", "outside:Away", "squeezed:Sliver",
                                 "cut:Group", "cut:Table"})
        EXPECT_NE(std::find(found.begin(), found.end(), expected), found.end()) << expected;

    // A declared overlay and an elided column by design are not faults.
    const std::vector<TLayoutProblem> excused =
        CheckLayout(&fixed, {QRect(0, 0, 1366, 768), {"Second"}, {"Table"}});
    for (const QString &kind : Kinds(excused))
        EXPECT_TRUE(kind != "overlap:First" && kind != "cut:Table") << kind.toStdString();

    // The same window off the screen's edge.
    fixed.move(1200, 700);
    const std::vector<QString> moved = Kinds(CheckLayout(&fixed, {QRect(0, 0, 1366, 768), {}, {}}));
    EXPECT_NE(std::find(moved.begin(), moved.end(), "outside:Fixed"), moved.end());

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
    const std::vector<TLayoutProblem> none = CheckLayout(&laidOut, {QRect(0, 0, 1366, 768), {}, {}});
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
    auto *picture = new QLabel("Picture", drawing);
    picture->setObjectName("Picture");
    picture->setGeometry(0, 0, 100, 40);
    auto *key = new QLabel("Key", drawing);
    key->setObjectName("Key");
    key->setGeometry(-10, -1, 80, 30);
    ShowForLayoutCheck(&window);
    window.move(0, 0);

    const std::vector<QString> strict = Kinds(CheckLayout(&window, {QRect(0, 0, 1366, 768), {}, {}}));
    for (const char *expected : {"outside:Key", "overlap:Picture"})
        EXPECT_NE(std::find(strict.begin(), strict.end(), expected), strict.end()) << expected;

    const std::vector<TLayoutProblem> floating = CheckLayout(&window, {QRect(0, 0, 1366, 768), {}, {}, {"Key"}});
    EXPECT_TRUE(floating.empty()) << DescribeLayoutProblems(floating).toStdString();

    key->move(-60, 0); // now past the window's left edge too
    const std::vector<QString> away = Kinds(CheckLayout(&window, {QRect(0, 0, 1366, 768), {}, {}, {"Key"}}));
    EXPECT_NE(std::find(away.begin(), away.end(), "outside:Key"), away.end());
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
    const std::vector<QString> found = Kinds(CheckLayout(&window, {QRect(0, 0, 1366, 768), {}, {}}));
    EXPECT_EQ(std::count(found.begin(), found.end(), "cut:Small"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), "squeezed:Small"), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), "cut:Narrow"), 1);
}

} // namespace
} // namespace tessaran::test
