#include "platform/qt/Kept_Forms.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessaran {
namespace {

// What reaches the form's slots once its own destructor has run.
struct THeard {
    bool formDestroyed = false;
    std::vector<std::string> late;
    void hear(const char *what)
    {
        if (formDestroyed)
            late.emplace_back(what);
    }
};

// A form as the program's are: slots on the application's focus changes,
// on a box's commit and on a grid's cells. Its slots tell the record, not
// the form, so that what comes late is counted without touching it.
class TWatchedForm : public QDialog {
public:
    explicit TWatchedForm(THeard &heard) : heard_(heard)
    {
        setObjectName("WatchedForm");
        Box = new QLineEdit(this);
        Grid = new QTableWidget(3, 2, this);
        auto *column = new QVBoxLayout(this);
        column->addWidget(Box);
        column->addWidget(Grid);
        THeard *record = &heard;
        connect(qApp, &QApplication::focusChanged, this, [record] { record->hear("focus change"); });
        connect(Box, &QLineEdit::editingFinished, this, [record] { record->hear("box commit"); });
        connect(Grid->model(), &QAbstractItemModel::dataChanged, this, [record] { record->hear("cell commit"); });
    }
    ~TWatchedForm() override { heard_.formDestroyed = true; }

    QLineEdit *Box;
    QTableWidget *Grid;

private:
    THeard &heard_;
};

// The form shown and active with an entry typed in its box, or a cell open
// with a number typed in it, then ended: torn down, nothing reaches it once
// its destructor has run; deleted as it is (the fault the tear-down
// prevents), the same moves reach it.
TEST(KeptForms, NoFocusChangeOrCommitReachesAFormTornDown)
{
    struct Case {
        const char *what;
        std::function<void(TWatchedForm &)> leaveOpen;
    };
    const Case cases[] = {
        {"an entry typed in a box",
         [](TWatchedForm &form) {
             form.Box->setFocus();
             QTest::keyClicks(form.Box, "2400");
         }},
        {"a cell open with a number typed",
         [](TWatchedForm &form) {
             form.Grid->setFocus();
             form.Grid->setCurrentCell(1, 0);
             form.Grid->editItem(form.Grid->item(1, 0) ? form.Grid->item(1, 0) : new QTableWidgetItem);
             QWidget *editor = QApplication::focusWidget();
             ASSERT_TRUE(editor && form.Grid->isAncestorOf(editor));
             QTest::keyClicks(editor, "20");
         }},
    };
    for (const Case &c : cases) {
        for (bool tornDown : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (tornDown ? ", torn down" : ", deleted as it is"));
            THeard heard;
            // Something outside the form keeps the focus when it goes.
            QLineEdit elsewhere;
            elsewhere.show();
            auto *form = new TWatchedForm(heard);
            form->Grid->setItem(1, 0, new QTableWidgetItem);
            form->show();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            c.leaveOpen(*form);
            if (tornDown)
                TearDownForm(form);
            else
                delete form;
            QApplication::processEvents();
            if (tornDown)
                EXPECT_EQ(heard.late, std::vector<std::string>{});
            else
                EXPECT_FALSE(heard.late.empty()) << "the fixture no longer shows the fault";
        }
    }
}

class TOneOfAKind : public QWidget {};

TEST(KeptForms, AKeptFormIsOneUntilTheKeptFormsAreTornDown)
{
    TOneOfAKind &first = KeptForm<TOneOfAKind>();
    EXPECT_EQ(&KeptForm<TOneOfAKind>(), &first);
    QPointer<QWidget> kept(&first);
    first.show();
    TearDownKeptForms();
    EXPECT_TRUE(kept.isNull());
    // Made again at its next use, and kept again.
    QPointer<QWidget> again(&KeptForm<TOneOfAKind>());
    EXPECT_FALSE(again.isNull());
    TearDownKeptForms();
    EXPECT_TRUE(again.isNull());
}

} // namespace
} // namespace tessaran
