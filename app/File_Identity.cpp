#include "app/File_Identity.h"

#include "platform/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace tessaran {

namespace {

std::function<bool(const std::string &)> &ignoresCaseAnswer()
{
    static std::function<bool(const std::string &)> answer;
    return answer;
}

struct TIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Where a name leads, through every link on the way.
bool identityOf(const QString &path, TIdentity &identity)
{
    struct stat status{};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    identity = {status.st_dev, status.st_ino};
    return true;
}

bool sameIdentity(const TIdentity &a, const TIdentity &b) { return a.Device == b.Device && a.Inode == b.Inode; }

bool reaches(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// The name with every ASCII letter in the other case: a spelling that a
// folder ignoring case takes for the same name under every case rule.
std::string otherAsciiCase(const std::string &name)
{
    std::string other = name;
    for (char &c : other)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return other;
}

QStringList entriesOf(const QDir &dir)
{
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// An entry the folder lists reached by another spelling that it does not
// list: the folder's lookup took that spelling for the entry's.
std::optional<bool> spellingReachesEntry(const QDir &dir, const QString &entry, const QStringList &entries)
{
    const QString other = QFile::decodeName(otherAsciiCase(QFile::encodeName(entry).toStdString()).c_str());
    if (other == entry)
        return std::nullopt; // no letter to judge by
    if (entries.contains(other))
        return false; // two entries, two files
    return reaches(dir.filePath(other));
}

} // namespace

bool FolderIgnoresCase(const std::string &folder)
{
    if (const auto &answer = ignoresCaseAnswer())
        return answer(folder);
    const QDir dir(QString::fromStdString(folder));
    // Asked of a name made for the purpose, so that an empty folder, or one
    // whose names have no letters a case can change, answers too; the
    // folder's lookup, not inode numbers, which some file systems give each
    // spelling apart.
    std::string probe;
    int descriptor = -1;
    try {
        descriptor =
            CreateExclusiveFile(QFile::encodeName(dir.filePath(".tessaran-case-probe-")).toStdString(), 0600, probe);
    } catch (const std::exception &) {
        descriptor = -1;
    }
    if (descriptor >= 0) {
        ::close(descriptor);
        const QString name = QFileInfo(QFile::decodeName(probe.c_str())).fileName();
        const std::optional<bool> ignores = spellingReachesEntry(dir, name, entriesOf(dir));
        ::unlink(probe.c_str());
        return ignores.value_or(false);
    }
    // A folder that cannot be written to: the first of its names with a
    // letter answers; one without any counts as keeping case (nothing can
    // be saved there).
    const QStringList entries = entriesOf(dir);
    for (const QString &entry : entries)
        if (const std::optional<bool> ignores = spellingReachesEntry(dir, entry, entries))
            return *ignores;
    return false;
}

void SetFolderIgnoresCase(std::function<bool(const std::string &folder)> answer)
{
    ignoresCaseAnswer() = std::move(answer);
}

bool SameFile(const std::string &a, const std::string &b)
{
    if (a.empty() || b.empty())
        return false;
    const QFileInfo first(QString::fromStdString(a)), second(QString::fromStdString(b));
    TIdentity firstFile, secondFile;
    const bool firstThere = identityOf(first.absoluteFilePath(), firstFile);
    const bool secondThere = identityOf(second.absoluteFilePath(), secondFile);
    if (firstThere && secondThere && sameIdentity(firstFile, secondFile))
        return true;
    // Otherwise one file only as one entry of one folder (the folder judged
    // the same way): a file system may number each spelling of a name on
    // its own, and a name that reaches no file (not made yet, or deleted
    // since) has no number at all.
    TIdentity firstFolder, secondFolder;
    const QString firstPath = first.absolutePath(), secondPath = second.absolutePath();
    const bool sameFolder = identityOf(firstPath, firstFolder) && identityOf(secondPath, secondFolder)
                                ? sameIdentity(firstFolder, secondFolder)
                                : QDir::cleanPath(firstPath) == QDir::cleanPath(secondPath);
    if (!sameFolder)
        return false;
    const QString firstName = first.fileName(), secondName = second.fileName();
    if (firstName == secondName)
        return true;
    if (firstName.compare(secondName, Qt::CaseInsensitive) != 0)
        return false;
    if (firstThere && secondThere) {
        // Both reach a file: two files where the folder lists both names,
        // else the folder's lookup took one spelling for the other's entry.
        const QStringList entries = entriesOf(QDir(firstPath));
        return !(entries.contains(firstName) && entries.contains(secondName));
    }
    return FolderIgnoresCase(firstPath.toStdString());
}

} // namespace tessaran
