#pragma once
// The large pictures a recording of the screen's drawing refers to instead
// of holding their pixels (see TMetafileCanvas::ReferPicturesTo): each is
// made ready to draw once per change of its bitmap (known by its revision),
// and kept while the latest recording refers to it. A redraw or a zoom then
// copies and decodes no picture.

#include "platform/Bitmap.h"

#include <cstdint>
#include <map>
#include <memory>

namespace tessaran {

// The comment record that stands for a picture on a shelf: EMR_GDICOMMENT
// whose data is this tag, the shelf's key (two 32-bit halves, low first),
// the destination x, y, width and height, and the picture's width and height.
inline constexpr std::uint32_t PictureReferenceTag = 0x52505354; // "TSPR"

class TPictureShelf {
public:
    // Pictures smaller than this are recorded with their pixels as usual.
    static constexpr std::int64_t SmallestReferred = 256 * 256;

    static bool Refers(const TBitmap &bitmap)
    {
        return static_cast<std::int64_t>(bitmap.Width()) * bitmap.Height() >= SmallestReferred;
    }

    // A recording starts: what it does not keep is let go when it ends.
    void BeginRecording();
    // Keeps the bitmap's pixels, ready to draw (32 bits a pixel, opaque),
    // unless its revision is kept already; the key a recording refers to.
    std::uint64_t Keep(const TBitmap &bitmap);
    // The recording ended and replaced the previous one: the pictures only
    // the previous one used are let go.
    void EndRecording();

    // The picture kept under key, or null.
    std::shared_ptr<const TBitmap> Find(std::uint64_t key) const;
    std::size_t Count() const { return kept_.size(); }

private:
    struct TKept {
        std::shared_ptr<const TBitmap> Picture;
        bool Used = false;
    };
    std::map<std::uint64_t, TKept> kept_;
};

} // namespace tessaran
