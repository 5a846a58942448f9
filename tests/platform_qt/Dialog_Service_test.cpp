#include "platform/qt/Dialog_Service.h"

#include <stdexcept>

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/qt/Handler_On_Path.h"
#include "support/qt/Scripted_Dialogs.h"

namespace tessaran {
namespace {

TEST(DialogService, TheInstalledServiceAnswersAndIsRemovedAfterwards)
{
    EXPECT_THROW(Dialogs(), std::logic_error);
    {
        test::TScriptedDialogs dialogs;
        dialogs.Expect(TDialogKind::Confirmation, "Save changes?", DialogYes)
            .Expect(TDialogKind::Confirmation, "Delete?", DialogNo)
            .Expect(TDialogKind::Warning, "Replace?", DialogCancel);
        EXPECT_TRUE(Dialogs().AskYesNo(TDialogKind::Confirmation, "Save changes?"));
        EXPECT_FALSE(Dialogs().AskYesNo(TDialogKind::Confirmation, "Delete?"));
        EXPECT_EQ(Dialogs().AskYesNoCancel(TDialogKind::Warning, "Replace?"), DialogCancel);
        ASSERT_EQ(dialogs.Boxes.size(), 3u);
        EXPECT_EQ(dialogs.Boxes[2].Request.Buttons, DialogYesNoCancel);
    }
    EXPECT_EQ(InstalledDialogs(), nullptr);
}

// Once the session ends nobody answers: no box reaches the installed
// service, each is answered as closing it answers and kept in order, no
// dialog opens, and a service installed anew has someone there again.
TEST(DialogService, NobodyAnswersOnceTheSessionEnds)
{
    test::TScriptedDialogs dialogs; // any box reaching it fails the test
    SetNobodyToAnswer(true);
    EXPECT_FALSE(Dialogs().AskYesNo(TDialogKind::Confirmation, "Save changes?"));
    EXPECT_EQ(Dialogs().AskYesNoCancel(TDialogKind::Confirmation, "Replace?"), DialogCancel);
    TMessageBoxRequest keep{TDialogKind::Confirmation, "Keep the backup?", DialogYesNo};
    keep.Closed = DialogYes;
    EXPECT_EQ(InstalledDialogs()->ShowMessageBox(keep), DialogYes);
    Dialogs().ShowMessage(TDialogKind::Information, "The value will be set to 0.0 bar absolute.");
    EXPECT_EQ(Dialogs().OpenFileName({}), std::nullopt);
    EXPECT_EQ(Dialogs().SaveFileName({}), std::nullopt);
    EXPECT_FALSE(Dialogs().OpenWithDesktop("report.pdf"));
    ASSERT_EQ(MessagesNotShown().size(), 4u);
    EXPECT_EQ(MessagesNotShown()[0].Text, "Save changes?");
    EXPECT_EQ(MessagesNotShown()[3].Text, "The value will be set to 0.0 bar absolute.");
    EXPECT_TRUE(dialogs.Boxes.empty());
    {
        test::TScriptedDialogs next;
        EXPECT_FALSE(NobodyToAnswer());
        EXPECT_EQ(InstalledDialogs(), &next);
    }
}

TEST(DialogService, TheScriptCatchesAWrongTextKindOrUnexpectedBox)
{
    EXPECT_NONFATAL_FAILURE(
        {
            test::TScriptedDialogs dialogs;
            dialogs.Expect(TDialogKind::Error, "File not found");
            Dialogs().ShowMessage(TDialogKind::Warning, "File not found");
        },
        "Warning");
    EXPECT_NONFATAL_FAILURE(
        {
            test::TScriptedDialogs dialogs;
            dialogs.Expect(TDialogKind::Error, "File not found");
            Dialogs().ShowMessage(TDialogKind::Error, "File missing");
        },
        "File missing");
    EXPECT_NONFATAL_FAILURE(
        {
            test::TScriptedDialogs dialogs;
            EXPECT_FALSE(Dialogs().AskYesNo(TDialogKind::Confirmation, "Quit?"));
        },
        "Unexpected message box");
    EXPECT_NONFATAL_FAILURE({ test::TScriptedDialogs dialogs; dialogs.Expect(TDialogKind::Error, "Never"); },
                            "not shown");
}

TEST(DialogService, CarriageReturnsBecomeLineBreaks)
{
    EXPECT_EQ(DialogDisplayText("Line 1\r\rLine 3\r\nLine 4"), "Line 1\n\nLine 3\nLine 4");
    EXPECT_EQ(DialogCaption(TDialogKind::Confirmation), "Confirm");
}

// A file the desktop could not open: the user reads which handler is
// missing, or that none opens it, and always where the file is.
TEST(DialogService, AFileTheDesktopCannotOpenIsNamedWithTheReason)
{
    struct Case {
        const char *handler;
        const char *reason;
    } cases[] = {
        {"tessaran-no-such-handler",
         " could not be opened: the desktop's handler \"tessaran-no-such-handler\" is not installed (it comes with "
         "the package xdg-utils)."},
        {"sh", " could not be opened: no program of this desktop opens it."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoDesktopHandlerText(c.handler, "The spreadsheet", "/home/u/.cache/Pipes.xlsx"),
                  QString("The spreadsheet") + c.reason + "\r\rThe file is here:\r\r/home/u/.cache/Pipes.xlsx");

    test::TScriptedDialogs dialogs;
    dialogs.OpenSucceeds = false;
    dialogs.Expect(TDialogKind::Information, NoDesktopHandlerText("xdg-open", "The report", "/r/a.pdf"));
    EXPECT_FALSE(OpenWithDesktopOrTell("/r/a.pdf", "The report"));
    dialogs.OpenSucceeds = true;
    EXPECT_TRUE(OpenWithDesktopOrTell("/r/b.pdf", "The report"));
    EXPECT_EQ(dialogs.Opened, (std::vector<QString>{"/r/a.pdf", "/r/b.pdf"}));
}


// The desktop's handler as the user's machine has it: a stand-in xdg-open
// first on the PATH that notes what it was asked to open and ends with the
// given exit code, or no xdg-open anywhere on the PATH.
class DesktopHandlerOnPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        document_ = folder_.filePath("Pipes.xlsx");
        QFile file(document_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    void InstallHandler(const QString &body)
    {
        ASSERT_TRUE(handler_.Install("xdg-open", ("printf '%s' \"$1\" > '" + asked() + "'\n" + body).toUtf8()));
    }
    void RemoveAllHandlers() { handler_.RemoveAll(); }

    QString asked() const { return handler_.Folder() + "/asked.txt"; }
    QString Asked() const
    {
        QFile file(asked());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The scripted boxes, with the real handler behind the desktop's open.
    struct Dialogs : test::TScriptedDialogs {
        bool OpenWithDesktop(const QString &fileOrAddress) override { return OpenWithDesktopHandler(fileOrAddress); }
    };

    test::THandlerOnPath handler_;
    QTemporaryDir folder_;
    QString document_;
};

TEST_F(DesktopHandlerOnPath, TheUserIsToldExactlyWhenTheHandlerFailed)
{
    const QString noProgram = QString("The spreadsheet could not be opened: no program of this desktop opens it.");
    struct Case {
        const char *name;
        const char *handler; // Null: none on the PATH.
        bool opened;
    } cases[] = {
        {"opened", "exit 0", true},
        {"a tool it needs is missing", "exit 3", false},
        {"the program failed", "exit 4", false},
        {"the handler crashed", "kill -9 $$", false},
        {"no handler installed", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(asked());
        if (c.handler)
            InstallHandler(c.handler);
        else
            RemoveAllHandlers();
        Dialogs dialogs;
        if (!c.opened) {
            const QString text = NoDesktopHandlerText("xdg-open", "The spreadsheet", document_);
            dialogs.Expect(TDialogKind::Information, text);
            EXPECT_TRUE(text.endsWith("The file is here:\r\r" + document_));
            EXPECT_EQ(text.startsWith(noProgram), c.handler != nullptr) << text.toStdString();
        }
        EXPECT_EQ(OpenWithDesktopOrTell(document_, "The spreadsheet"), c.opened);
        EXPECT_EQ(Asked(), c.handler ? document_ : QString());
    }
}

// A handler that stays with the program it started, or is slow to answer, is
// not waited for long and is taken as having opened the file; if it fails
// after all, the user is told then where the file is.
TEST_F(DesktopHandlerOnPath, AHandlerStillRunningIsHeardOutWhenItEnds)
{
    struct Case {
        const char *name;
        const char *handler;
        bool told;
    } cases[] = {
        // Their output closed, so the test's runner does not wait for them.
        {"opened late", "exec sleep 4 >/dev/null 2>&1", false},
        {"failed late", "sleep 4 >/dev/null 2>&1; exit 3", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InstallHandler(c.handler);
        Dialogs dialogs;
        if (c.told)
            dialogs.Expect(TDialogKind::Information,
                           NoDesktopHandlerText("xdg-open", "The file", QFileInfo(document_).absoluteFilePath()));
        EXPECT_TRUE(OpenWithDesktopOrTell(document_, "The spreadsheet"));
        EXPECT_TRUE(dialogs.Boxes.empty());
        EXPECT_EQ(Asked(), document_);
        // Until the handler has ended, and a moment for its answer.
        QTest::qWait(2500);
        EXPECT_TRUE(dialogs.AllShown());
        EXPECT_EQ(dialogs.Boxes.size(), c.told ? 1U : 0U);
    }
}

} // namespace
} // namespace tessaran
