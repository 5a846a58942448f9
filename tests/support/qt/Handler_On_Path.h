#pragma once
// A stand-in for one of the desktop's handlers (xdg-open, xdg-email): a
// shell script of that name in a folder put first on the PATH, so that a
// test decides how the handler ends. The PATH comes back when the stand-in
// goes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tessaran::test {

class THandlerOnPath {
public:
    THandlerOnPath() : oldPath_(qgetenv("PATH")) {}
    THandlerOnPath(const THandlerOnPath &) = delete;
    THandlerOnPath &operator=(const THandlerOnPath &) = delete;
    ~THandlerOnPath() { qputenv("PATH", oldPath_); }

    // Writes the script `name` running `body` and puts its folder first on the
    // PATH; false when the script cannot be written.
    bool Install(const QString &name, const QByteArray &body)
    {
        QFile script(bin_.filePath(name));
        if (!bin_.isValid() || !script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        qputenv("PATH", (bin_.path() + ':').toUtf8() + oldPath_);
        return true;
    }
    // Only an empty folder on the PATH: no handler at all.
    void RemoveAll() { qputenv("PATH", empty_.path().toUtf8()); }
    QString Folder() const { return bin_.path(); }

private:
    QByteArray oldPath_;
    QTemporaryDir bin_, empty_;
};

} // namespace tessaran::test
