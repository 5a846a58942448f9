#pragma once
// What a killed session leaves for the next start, judged against the work
// each tab held: every record line must name a backup that holds work of
// that line's file, and every tab's kept work must be under a line of its
// own file.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tessaran::test {

// A tab's work a backup may hold: what its last completed round wrote, and
// what the round cut short was writing. Origin is the tab's file, empty for
// one never saved.
struct TKeptWork {
    QString Origin;
    std::vector<QByteArray> Contents;
    // The first backup of a tab, in a round cut short after the record was
    // written: it may be offered or not.
    bool MayBeMissing = false;
    // When each of Contents was made (milliseconds since the epoch), where
    // the one who judges knows it.
    std::vector<qint64> Times{};
    // Recovered work saved since under another name (Origin): the file it
    // was recovered from, which its record line names too, and when the
    // work recovered from it was made.
    QString OwnFile{};
    qint64 OwnFileTime = 0;
};

// A record line: the backup's name in the folder, the file it came from
// and, where the line gives them, when its work was made, the file its
// recovered work was recovered from and when the work recovered was made.
struct TRecordLine {
    QString Name;
    QString Origin;
    QString Written{};
    QString OwnFile{};
    QString OwnFileWritten{};
};

// A field of a record whose first line says its fields are escaped: a
// backslash and t, n, r or a backslash stand for a tab, a line feed, a
// carriage return or a backslash.
inline QByteArray UnescapedRecordField(const QByteArray &field)
{
    QByteArray text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char next = field[++i];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

inline const QByteArray EscapedRecordMark = "Tessaran backup record, fields escaped";

inline std::vector<TRecordLine> RecordLinesIn(const QString &autoSaveFolder)
{
    std::vector<TRecordLine> lines;
    const QDir folder(autoSaveFolder);
    for (const QString &name : folder.entryList({"Backups_*.txt"}, QDir::Files)) {
        QFile record(folder.filePath(name));
        if (!record.open(QIODevice::ReadOnly))
            continue;
        QList<QByteArray> texts = record.readAll().split('\n');
        const bool escaped = !texts.isEmpty() && texts.front() == EscapedRecordMark;
        if (escaped)
            texts.removeFirst();
        for (const QByteArray &line : texts) {
            if (line.isEmpty())
                continue;
            QList<QByteArray> fields = line.split('\t');
            if (escaped)
                for (QByteArray &field : fields)
                    field = UnescapedRecordField(field);
            lines.push_back({QString::fromUtf8(fields.value(0)), QString::fromUtf8(fields.value(1)),
                             QString::fromUtf8(fields.value(2)), QString::fromUtf8(fields.value(3)),
                             QString::fromUtf8(fields.value(4))});
        }
    }
    return lines;
}

inline QByteArray BackupBytes(const QString &autoSaveFolder, const QString &name)
{
    QFile file(QDir(autoSaveFolder).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first fault found in these record lines and backups, or empty: a line
// whose backup holds no work of its file (another file's network, or one
// that work has moved past), or kept work that no line of its file holds.
// Each line serves one tab.
inline std::string MisplacedWork(const QString &autoSaveFolder, const std::vector<TRecordLine> &lines,
                                 const std::vector<TKeptWork> &kept)
{
    const auto holds = [&autoSaveFolder](const TRecordLine &line, const TKeptWork &work) {
        if (line.Origin != work.Origin || line.OwnFile != work.OwnFile)
            return false;
        const QByteArray bytes = BackupBytes(autoSaveFolder, line.Name);
        return !bytes.isEmpty() &&
               std::find(work.Contents.begin(), work.Contents.end(), bytes) != work.Contents.end();
    };
    for (const TRecordLine &line : lines)
        if (std::none_of(kept.begin(), kept.end(), [&](const TKeptWork &work) { return holds(line, work); }))
            return "the backup " + line.Name.toStdString() + " of '" + line.Origin.toStdString() +
                   "' holds no work of that file";
    // Each line serves one work, and every work that must be kept has one:
    // tried every way (a few of each).
    std::vector<bool> workUsed(kept.size(), false);
    const auto match = [&](auto &&self, std::size_t line) -> bool {
        if (line == lines.size()) {
            for (std::size_t work = 0; work < kept.size(); ++work)
                if (!workUsed[work] && !kept[work].MayBeMissing)
                    return false;
            return true;
        }
        for (std::size_t work = 0; work < kept.size(); ++work) {
            if (workUsed[work] || !holds(lines[line], kept[work]))
                continue;
            workUsed[work] = true;
            if (self(self, line + 1))
                return true;
            workUsed[work] = false;
        }
        return false;
    };
    if (!match(match, 0))
        return "the " + std::to_string(lines.size()) + " record lines do not hold the " +
               std::to_string(kept.size()) + " works kept, each under its own file, one a line";
    return std::string();
}

} // namespace tessaran::test
