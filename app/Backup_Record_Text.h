#pragma once
// The text of the record of backups waiting to be recovered, kept beside
// them in the AutoSaveFiles folder: a first line that says its fields are
// escaped, then a line a backup with its fields apart by tabs. A tab, a line
// feed, a carriage return or a backslash in a field is written as a
// backslash and t, n, r or a backslash, so that every path the program can
// open reads back. A record without that first line, written before fields
// were escaped, reads as it was written. Free of Qt, so that the reader can
// be fuzzed on its own.

#include <string>
#include <string_view>
#include <vector>

namespace tessaran {

struct TBackupRecordLine {
    // The backup's file name in the folder.
    std::string Name;
    // The file its network came from; empty for a network never saved.
    std::string Origin;
    // When the work it holds was made (ISO 8601); empty on lines from before
    // the record said so.
    std::string Written{};
    // Recovered work saved since under another name (Origin): the file it
    // was recovered from, and when the work recovered from it was made;
    // empty on lines from before the record said so.
    std::string OwnFile{};
    std::string OwnFileWritten{};

    bool operator==(const TBackupRecordLine &) const = default;
};

// The lines of a record's text, old or escaped. A line the writer could not
// have written (an escape it does not make, a backslash at a field's end)
// is left out, and counted in LeftOut when given.
std::vector<TBackupRecordLine> ReadBackupRecordText(std::string_view text, std::size_t *LeftOut = nullptr);
// The record's text for the lines, escaped, as ReadBackupRecordText reads it.
std::string BackupRecordText(const std::vector<TBackupRecordLine> &lines);

} // namespace tessaran
