// Feeds arbitrary bytes to the reader of the record of backups waiting to
// be recovered: what it reads, old record or escaped, is written back and
// reads again the same.

#include "app/Backup_Record_Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using namespace tessaran;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<TBackupRecordLine> lines = ReadBackupRecordText(text);
    if (ReadBackupRecordText(BackupRecordText(lines)) != lines)
        std::abort();
    return 0;
}
