// The recent-file list: its order, its text file and its menu texts; and the
// machine identifier that names its file.
#include "app/Machine_Identifier.h"
#include "app/Program_Folder.h"
#include "app/Recent_File_Strings.h"
#include "support/qt/Scripted_Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaran::test {
namespace {

// Twelve-character machine identifier that the list puts into its file name, as both listPath and
// the filename check expect.
const std::string Identifier = "00AABBCCDDEE";

class RecentFileStringsTest : public ::testing::Test {
protected:
    // Each test gets its own user data folder holding an empty RecentFiles subfolder. TearDown
    // clears the setting, so nothing later reaches this temporary folder once it is removed.
    void SetUp() override
    {
        SetUserDataFolder(folder.path().toStdString());
        ASSERT_TRUE(QDir(folder.path()).mkdir("RecentFiles"));
    }
    void TearDown() override { SetUserDataFolder(""); }

    QString listPath() const
    {
        return folder.path() + "/RecentFiles/RecentFiles" + QString::fromStdString(Identifier) + ".txt";
    }
    void writeList(const QByteArray &bytes) const
    {
        QFile file(listPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readList() const
    {
        QFile file(listPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Collects the entries through GetFileString, which counts from 1 up to RecentFileCount,
    // newest first.
    static std::vector<std::string> entries(const TRecentFileStrings &list)
    {
        std::vector<std::string> result;
        for (int i = 1; i <= list.RecentFileCount; ++i)
            result.push_back(list.GetFileString(i));
        return result;
    }

    QTemporaryDir folder;
    TScriptedDialogs dialogs;
    // The list holds 4 entries, as the cases below show. The file name given is the base into
    // which the identifier is put before ".txt".
    TRecentFileStrings list{"RecentFiles/RecentFiles.txt", 4, 50, Identifier};
};

TEST_F(RecentFileStringsTest, AddingKeepsTheFourMostRecentWithoutDuplicates)
{
    using List = std::vector<std::string>;
    struct Case {
        std::string added;
        bool taken;
        List after;
    };
    // Each case runs on the list the previous case left, so their order matters. The taken field
    // is the answer AddFileString gives.
    const Case cases[] = {
        {"/n/a.trz", true, {"/n/a.trz"}},
        {"/n/b.trz", true, {"/n/b.trz", "/n/a.trz"}},
        {"/n/c.trz", true, {"/n/c.trz", "/n/b.trz", "/n/a.trz"}},
        {"/n/d.trz", true, {"/n/d.trz", "/n/c.trz", "/n/b.trz", "/n/a.trz"}},
        // A fifth drops the oldest.
        {"/n/e.trz", true, {"/n/e.trz", "/n/d.trz", "/n/c.trz", "/n/b.trz"}},
        // The third again moves to the top.
        {"/n/c.trz", true, {"/n/c.trz", "/n/e.trz", "/n/d.trz", "/n/b.trz"}},
        // Letter case counts.
        {"/n/C.trz", true, {"/n/C.trz", "/n/c.trz", "/n/e.trz", "/n/d.trz"}},
        // Paths the list file cannot hold stay out.
        {"/n/\xE7\xB6\xB2.trz", false, {"/n/C.trz", "/n/c.trz", "/n/e.trz", "/n/d.trz"}},
        {"/n/two\nlines.trz", false, {"/n/C.trz", "/n/c.trz", "/n/e.trz", "/n/d.trz"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list.AddFileString(c.added), c.taken) << c.added;
        EXPECT_EQ(entries(list), c.after) << "after adding " << c.added;
    }
    // With four entries held, asking for a fifth gives an empty string.
    EXPECT_EQ(list.GetFileString(5), "");
}

TEST_F(RecentFileStringsTest, TheListFileIsCodePage1252WithCrLfAndLoadsBack)
{
    EXPECT_EQ(list.RecentFileStringsFilename, "RecentFiles/RecentFiles" + Identifier + ".txt");
    // A missing file is made holding the count 0.
    list.LoadFile();
    EXPECT_EQ(list.RecentFileCount, 0);
    EXPECT_EQ(readList(), QByteArray("0\r\n"));

    list.AddFileString("/n/a.trz");
    list.AddFileString("/n/Caf\xC3\xA9 & co.trz");
    list.SaveFile();
    // The newest entry comes first and each line ends in CR LF. The two-byte UTF-8 character in
    // the second name is written as a single byte.
    EXPECT_EQ(readList(), QByteArray("2\r\n/n/Caf\xE9 & co.trz\r\n/n/a.trz\r\n"));

    // A second list that reads the same file gets the same entries, and saving them again leaves
    // the file unchanged byte for byte.
    TRecentFileStrings again("RecentFiles/RecentFiles.txt", 4, 50, Identifier);
    again.LoadFile();
    EXPECT_EQ(entries(again), entries(list));
    again.SaveFile();
    EXPECT_EQ(readList(), QByteArray("2\r\n/n/Caf\xE9 & co.trz\r\n/n/a.trz\r\n"));
}

TEST_F(RecentFileStringsTest, AStoredCountIsReadWithinTheCapacityAndTheLinesThere)
{
    using List = std::vector<std::string>;
    // A count that is not a number, is missing or is negative reads nothing. The count limits the
    // lines taken, and a count of 9 is cut to the capacity of 4. A count above the lines present
    // reads only those lines, and LF-only endings are read too.
    const struct {
        QByteArray file;
        List read;
    } cases[] = {
        {"two\r\n/n/a.trz\r\n", {}},
        {"", {}},
        {"-2\r\n/n/a.trz\r\n", {}},
        {"2\r\n/n/a.trz\r\n/n/b.trz\r\n/n/c.trz\r\n", {"/n/a.trz", "/n/b.trz"}},
        {"9\r\n/n/1\r\n/n/2\r\n/n/3\r\n/n/4\r\n/n/5\r\n/n/6\r\n", {"/n/1", "/n/2", "/n/3", "/n/4"}},
        {"3\r\n/n/a.trz\r\n", {"/n/a.trz"}},
        {"1\n/n/unix.trz\n", {"/n/unix.trz"}},
    };
    for (const auto &c : cases) {
        // Each case overwrites the file and loads it into the same list, so LoadFile must replace
        // whatever the earlier case left.
        writeList(c.file);
        list.LoadFile();
        EXPECT_EQ(entries(list), c.read) << c.file.toStdString();
        // Adding after a large stored count stays within the capacity.
        list.AddFileString("/n/new.trz");
        EXPECT_LE(list.RecentFileCount, 4);
        EXPECT_EQ(list.GetFileString(1), "/n/new.trz");
    }
}

TEST_F(RecentFileStringsTest, AMissingFolderIsMadeOnFirstUse)
{
    // LoadFile remakes the removed folder and the file. After a second removal, SaveFile remakes
    // the folder again and reports success.
    ASSERT_TRUE(QDir(folder.path() + "/RecentFiles").removeRecursively());
    list.LoadFile();
    EXPECT_EQ(list.RecentFileCount, 0);
    EXPECT_TRUE(QFile::exists(listPath()));
    ASSERT_TRUE(QDir(folder.path() + "/RecentFiles").removeRecursively());
    list.AddFileString("/n/a.trz");
    EXPECT_TRUE(list.SaveFile());
    EXPECT_TRUE(QFile::exists(listPath()));
}

TEST_F(RecentFileStringsTest, AFolderThatCannotBeMadeIsNamedOnceAndASaveFailsWithoutRaising)
{
    // A plain file where the folder should be: nothing can be made or written there.
    ASSERT_TRUE(QDir(folder.path() + "/RecentFiles").removeRecursively());
    {
        // The file is opened for writing and closed at once, leaving an empty plain file named
        // RecentFiles.
        QFile blocker(folder.path() + "/RecentFiles");
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    std::vector<std::string> warnings;
    list.LoadFile([&warnings](const std::string &text) { warnings.push_back(text); });
    // The warning callback fires once, and its text holds the path of the blocked folder.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(folder.path().toStdString() + "/RecentFiles"), std::string::npos) << warnings[0];
    EXPECT_EQ(list.RecentFileCount, 0);
    EXPECT_TRUE(list.AddFileString("/n/a.trz"));
    // Starting at true shows that the false below comes from SaveFile. The entry added stays in
    // memory after the failed save.
    bool saved = true;
    EXPECT_NO_THROW(saved = list.SaveFile());
    EXPECT_FALSE(saved);
    EXPECT_EQ(list.GetFileString(1), "/n/a.trz");
}

TEST_F(RecentFileStringsTest, MenuTextsShortenTheNameAndThenTheFolder)
{
    const std::string name60(60, 'n');
    const std::string name20 = std::string(16, 'm') + ".trz";
    const std::string folder60 = "/" + std::string(58, 'f') + "/"; // 60 characters with its separators
    ASSERT_EQ(folder60.size(), 60u);
    list.AddFileString("/short/a.trz");
    EXPECT_EQ(list.GetFileStringForMenuDisplay(1, 50), "1 /short/a.trz");
    list.AddFileString("/f/" + name60);
    // For a 63-character path, the menu text drops the folder and keeps the first 45 characters of
    // the name between two ellipses.
    EXPECT_EQ(list.GetFileStringForMenuDisplay(1, 50), "1 ..." + name60.substr(0, 45) + "...");
    list.AddFileString(folder60 + name20);
    // The 80-character path loses its first 35 folder characters to the ellipsis. It keeps 25
    // folder characters and the whole 20-character name, 48 characters after the ellipsis.
    EXPECT_EQ(list.GetFileStringForMenuDisplay(1, 50), "1 ..." + folder60.substr(35) + name20);
    // Entries are numbered newest first, so the first one added is now third; a fourth was never
    // added and gives an empty text.
    EXPECT_EQ(list.GetFileStringForMenuDisplay(3, 50), "3 /short/a.trz");
    EXPECT_EQ(list.GetFileStringForMenuDisplay(4, 50), "");
}

// Each adapter gives a name, a flag and an address text. Entries flagged true, all-zero or empty
// addresses, and addresses that are not six bytes are passed over. Among the rest, the name that
// sorts first gives the identifier, upper-cased and without colons.
TEST(MachineIdentifier, TheFirstRealAdapterInNameOrderGivesTwelveUpperCaseDigits)
{
    const struct {
        std::vector<TNetworkAdapter> adapters;
        std::string identifier;
    } cases[] = {
        {{}, ""},
        {{{"lo", true, "00:00:00:00:00:00"}}, ""},
        {{{"lo", true, "11:22:33:44:55:66"}, {"eth0", false, "aa:bb:cc:dd:ee:0f"}}, "AABBCCDDEE0F"},
        {{{"wlan0", false, "02:00:00:00:00:01"}, {"eth1", false, "02:00:00:00:00:02"}}, "020000000002"},
        {{{"a", false, "00:00:00:00:00:00"}, {"b", false, ""}, {"c", false, "12:34:56:78:9A:BC"}}, "123456789ABC"},
        // Addresses other than six bytes (tunnels, InfiniBand) are passed over.
        {{{"ib0", false, "80:00:00:48:FE:80:00:00:00:00:00:00:00:02:C9:03"}, {"tun", false, "01:02"}}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MachineIdentifierOf(c.adapters), c.identifier);
    // On the machine running the test, there is either no identifier or one of twelve characters.
    const std::string here = GetMacAddressString();
    EXPECT_TRUE(here.empty() || here.size() == 12) << here;
}

} // namespace
} // namespace tessaran::test
