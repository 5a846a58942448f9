/*
 * Turns the record of backups into text and back. BackupRecordText writes a mark line, then one
 * line for each backup, with its fields escaped and joined by tabs. ReadBackupRecordText splits
 * the text into lines and each line at its tabs. It unescapes the fields only when the first line
 * is the mark. escaped and unescaped undo each other over the four escapes, so any field
 * BackupRecordText writes reads back unchanged.
 */
#include "app/Backup_Record_Text.h"

#include <array>
#include <optional>

namespace tessaran {

namespace {

// The first line of a record whose fields are escaped. No line of an older
// record can be this: each began with a backup's name, which ends ".trz".
constexpr std::string_view EscapedRecordMark = "Tessaran backup record, fields escaped";

// Each character is mapped on its own, so an input backslash never joins with what follows. A
// field of a, tab, b becomes a, backslash, t, b. A field of backslash and t becomes two
// backslashes and a t.
std::string escaped(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\': text += "\\\\"; break;
        case '\t': text += "\\t"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        default: text += c;
        }
    }
    return text;
}

// Returns nullopt for any backslash the writer would not have made. That is a backslash at the
// field's end, or one before anything other than t, n, r or a backslash, such as backslash x.
std::optional<std::string> unescaped(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\': text += '\\'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        default: return std::nullopt;
        }
    }
    return text;
}

// Always gives at least one part, with empty parts between adjacent separators or after an end
// separator. An empty text gives one empty part; a, tab, tab, b gives a, an empty part and b.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

std::vector<TBackupRecordLine> ReadBackupRecordText(std::string_view text, std::size_t *LeftOut)
{
    if (LeftOut)
        *LeftOut = 0;
    std::vector<std::string_view> lines = split(text, '\n');
    const bool escapedFields = !lines.empty() && lines.front() == EscapedRecordMark;
    if (escapedFields)
        lines.erase(lines.begin());
    std::vector<TBackupRecordLine> read;
    for (const std::string_view line : lines) {
        // Text ending in a line feed splits into a last empty line, which is passed over here.
        if (line.empty())
            continue;
        std::array<std::string, 5> fields;
        bool whole = true;
        const std::vector<std::string_view> parts = split(line, '\t');
        // Fields a later writer may add are passed over.
        for (std::size_t i = 0; i < parts.size() && i < fields.size() && whole; ++i) {
            if (!escapedFields) {
                fields[i] = std::string(parts[i]);
            } else if (const std::optional<std::string> field = unescaped(parts[i])) {
                fields[i] = *field;
            } else {
                whole = false;
            }
        }
        if (whole)
            read.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
        else if (LeftOut)
            ++*LeftOut;
    }
    return read;
}

std::string BackupRecordText(const std::vector<TBackupRecordLine> &lines)
{
    std::string text = std::string(EscapedRecordMark) + "\n";
    for (const TBackupRecordLine &line : lines) {
        const std::array<const std::string *, 5> fields{&line.Name, &line.Origin, &line.Written, &line.OwnFile,
                                                        &line.OwnFileWritten};
        // The name and the file always; the rest up to the last one given.
        std::size_t count = fields.size();
        while (count > 2 && fields[count - 1]->empty())
            --count;
        for (std::size_t i = 0; i < count; ++i)
            text += (i == 0 ? "" : "\t") + escaped(*fields[i]);
        text += "\n";
    }
    return text;
}

} // namespace tessaran
