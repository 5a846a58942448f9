#include "platform/Picture_Shelf.h"

namespace tessaran {

void TPictureShelf::BeginRecording()
{
    for (auto &[key, kept] : kept_)
        kept.Used = false;
}

std::uint64_t TPictureShelf::Keep(const TBitmap &bitmap)
{
    const std::uint64_t key = bitmap.Revision();
    TKept &kept = kept_[key];
    kept.Used = true;
    if (!kept.Picture) {
        auto ready = std::make_shared<TBitmap>(bitmap);
        ready->SetPixelFormat(TPixelFormat::pf32bit);
        for (int y = 0; y < ready->Height(); ++y) {
            std::uint8_t *row = ready->ScanLine(y);
            for (int x = 0; x < ready->Width(); ++x)
                row[4 * x + 3] = 0xFF;
        }
        kept.Picture = std::move(ready);
    }
    return key;
}

void TPictureShelf::EndRecording()
{
    std::erase_if(kept_, [](const auto &entry) { return !entry.second.Used; });
}

std::shared_ptr<const TBitmap> TPictureShelf::Find(std::uint64_t key) const
{
    const auto at = kept_.find(key);
    return at == kept_.end() ? nullptr : at->second.Picture;
}

} // namespace tessaran
