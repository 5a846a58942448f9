// The document commands against the guides shipped in data/Documents: each
// command names a file that is there and hands it to the desktop.

#include "app/Email_Links.h"
#include "app/Program_Folder.h"
#include "support/qt/Scripted_Dialogs.h"
#include "support/Test_Paths.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace tessaran::test {
namespace {

class ShippedDocumentCommands : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(tessaran::test::SourceDir() + "/data/"); }
    void TearDown() override { SetProgramFolder(""); }

    static QString ShippedPath(const TDocumentCommand &document)
    {
        return QString::fromStdString(tessaran::test::SourceDir()) + "/data/Documents/" + document.FileName;
    }

    TScriptedDialogs dialogs;
};

TEST_F(ShippedDocumentCommands, EveryCommandOpensItsShippedGuide)
{
    ASSERT_EQ(DocumentCommands().size(), 7u);
    for (const TDocumentCommand &document : DocumentCommands()) {
        SCOPED_TRACE(document.Caption);
        const QString path = ShippedPath(document);
        EXPECT_TRUE(QFileInfo(path).isFile() && QFileInfo(path).size() > 1000) << path.toStdString();
        EXPECT_TRUE(OpenDocument(document, nullptr));
        ASSERT_FALSE(dialogs.Opened.empty());
        EXPECT_EQ(QFileInfo(dialogs.Opened.back()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    }
    EXPECT_EQ(dialogs.Opened.size(), DocumentCommands().size());
    EXPECT_TRUE(dialogs.Boxes.empty());
}

// A guide that is there but that the desktop cannot open (no PDF viewer)
// is not reported missing: the user learns why and where the guide is.
TEST_F(ShippedDocumentCommands, ADesktopThatCannotOpenTheGuideSaysWhyAndWhereItIs)
{
    dialogs.OpenSucceeds = false;
    const TDocumentCommand &guide = DocumentCommands()[3];
    const QString path = QString::fromStdString(ProgramFolder()) + "Documents/" + guide.FileName;
    const QString text = NoDesktopHandlerText("xdg-open", "The document", path);
    EXPECT_TRUE(text.startsWith("The document could not be opened: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("The file is here:\r\r" + path)) << text.toStdString();
    dialogs.Expect(TDialogKind::Information, text);
    EXPECT_FALSE(OpenDocument(guide, nullptr));
    ASSERT_EQ(dialogs.Opened.size(), 1u);
    EXPECT_EQ(QFileInfo(dialogs.Opened[0]).canonicalFilePath(), QFileInfo(ShippedPath(guide)).canonicalFilePath());
}

} // namespace
} // namespace tessaran::test
