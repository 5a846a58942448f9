#pragma once
// Every picture read from one file, and every picture one index of files
// keeps, is measured here by the pixels its header declares before any is
// decoded: a file of a few kilobytes can hold pictures that would take
// gigabytes once decoded. A picture beyond the limits is left out, and the
// file opens without it; what was left out is listed for the user.
//
// The limits are those of the largest files the program's own editors make:
// - A picture holds at most 4 million pixels: a background picture is scaled
//   on import to at most 2000 x 2000, the digitiser's pump sheet is 932 x 569,
//   a pump logo is 1000 pixels wide and at most 4000 high (a taller picture is
//   refused on import), and the report's company logo is refused on import
//   beyond the same size.
// - The pictures a file decodes as it is read hold at most 80 million pixels
//   together: ten background pictures of 2000 x 2000, each with its adjusted
//   copy. Pump sheets and logos are kept as their bytes and decoded only when
//   shown, so they count only against the limit per picture; the bitmap
//   sheets of old pump records are decoded on reading and count here too.
// A decoded pixel takes 3 bytes, and the screen keeps each picture it shows
// ready to draw at 4 bytes a pixel (see Picture_Shelf.h): a network with ten
// drawn pictures at the limit opens in about 450 MB and 0.5 s
// (bench/Open_Pictures_bench).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaran {

class EPictureBudget : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture that was left out of what was read, and why.
struct TLeftOutPicture {
    std::string What;      // "sheet", "logo", "background picture 3"
    std::int64_t Pixels = 0;
    const void *Holder = nullptr; // the object the picture was read for, when the reader knows it
};

class TPictureBudget {
public:
    static constexpr std::int64_t MaxPicturePixels = 2000 * 2000;
    static constexpr std::int64_t MaxPixels = 10 * 2 * MaxPicturePixels;

    explicit TPictureBudget(std::int64_t limit = MaxPixels, std::int64_t pictureLimit = MaxPicturePixels)
        : limit_(limit), pictureLimit_(pictureLimit)
    {
    }

    // Whether a picture that is kept undecoded may be kept: it is within the
    // limit per picture. Counts nothing.
    bool AdmitsPicture(std::int64_t pixels) const { return pixels >= 0 && pixels <= pictureLimit_; }
    // Whether a picture that is decoded now may be read, and counts it when it
    // may: it is within the limit per picture and within what is left.
    bool TakeDecoded(std::int64_t pixels);
    // Counts a picture's pixels; raises EPictureBudget (naming the limit)
    // when the pictures counted so far hold more than the limit together.
    void Take(std::int64_t pixels);

    void LeaveOut(std::string what, std::int64_t pixels, const void *holder = nullptr);
    const std::vector<TLeftOutPicture> &LeftOut() const { return leftOut_; }
    std::vector<TLeftOutPicture> &LeftOut() { return leftOut_; }

    std::int64_t Used() const { return used_; }
    std::int64_t Limit() const { return limit_; }
    std::int64_t PictureLimit() const { return pictureLimit_; }

private:
    std::int64_t limit_;
    std::int64_t pictureLimit_;
    std::int64_t used_ = 0;
    std::vector<TLeftOutPicture> leftOut_;
};

// "20 million pixels" for 20'000'000: the limit as messages name it.
std::string PixelCountText(std::int64_t pixels);

// The sentence that says why pictures were left out, naming both limits.
std::string PictureLimitsText();

// The message that a file opened without the pictures named, one a line.
std::string LeftOutPicturesMessage(const std::vector<std::string> &names);

} // namespace tessaran
