#include "app/File_Identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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

} // namespace

bool FolderIgnoresCase(const std::string &folder)
{
    if (const auto &answer = ignoresCaseAnswer())
        return answer(folder);
    const QDir dir(QString::fromStdString(folder));
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString other = name.toUpper() != name ? name.toUpper() : name.toLower();
        if (other == name)
            continue;
        TIdentity entry, reached;
        // The first name with letters answers for the folder.
        return identityOf(dir.filePath(name), entry) && identityOf(dir.filePath(other), reached) &&
               sameIdentity(entry, reached);
    }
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
    if (firstThere && secondThere)
        return sameIdentity(firstFile, secondFile);
    // Either name reaches no file: the one file it would be is its folder's
    // entry of that name.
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
    return firstName.compare(secondName, Qt::CaseInsensitive) == 0 && FolderIgnoresCase(firstPath.toStdString());
}

} // namespace tessaran
