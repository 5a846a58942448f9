#include "app/Program_Folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tessaran {

namespace {

std::string &programFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string &userFolderOverride()
{
    static std::string folder;
    return folder;
}

std::string withSeparator(QString path)
{
    if (!path.endsWith('/'))
        path += '/';
    return path.toStdString();
}

} // namespace

std::string ProgramFolder()
{
    if (!programFolderOverride().empty())
        return programFolderOverride();
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // Installed, the program is in "bin" and its data in "share/tessaran".
    const QString installed = QDir(executableFolder).filePath(QStringLiteral("../share/tessaran"));
    if (QFileInfo(installed).isDir())
        return withSeparator(QDir::cleanPath(installed));
    return withSeparator(executableFolder);
}

void SetProgramFolder(const std::string &folder)
{
    programFolderOverride() = folder.empty() ? std::string() : withSeparator(QString::fromStdString(folder));
}

std::string UserDataFolder()
{
    if (!userFolderOverride().empty())
        return userFolderOverride();
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void SetUserDataFolder(const std::string &folder)
{
    userFolderOverride() = folder.empty() ? std::string() : withSeparator(QString::fromStdString(folder));
}

std::string WritableProgramDataFolder(const std::string &name)
{
    if (name.empty())
        return UserDataFolder();
    return withSeparator(QString::fromStdString(UserDataFolder() + name));
}

bool MakeWritableFolder(const std::string &folder)
{
    const QString path = QString::fromStdString(folder);
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    return QFileInfo(path).isWritable();
}

bool CanWriteFile(const QString &path)
{
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(existed ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    if (!existed)
        file.remove();
    return true;
}

std::string UnwritableFolderMessage(const std::string &folder)
{
    std::string shown = folder;
    if (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    return "Tessaran cannot write into the folder:\r\r" + shown +
           "\r\rYour systems, autosave files and own database entries cannot be saved there. "
           "Please check that the folder can be created and written by you.";
}

std::string DataFileToRead(const std::string &relativePath)
{
    const std::string own = UserDataFolder() + relativePath;
    if (QFileInfo(QString::fromStdString(own)).isFile())
        return own;
    return ProgramFolder() + relativePath;
}

} // namespace tessaran
