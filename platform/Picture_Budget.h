#pragma once
// Every picture read from one file, and every picture one index of files
// keeps, is counted here by the pixels its header declares before any is
// decoded: a file of a few megabytes can hold pictures that would take
// gigabytes once decoded, and such a file is refused with the limit named.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaran {

class EPictureBudget : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPictureBudget {
public:
    // Pixels of all pictures of one file together. A decoded pixel takes 3
    // bytes, and the window holds the pixels of the picture it draws about
    // five times over (the picture, the drawing's copy, the screen's copies):
    // a file whose whole budget is one drawn picture opens in about 250 MB
    // (bench/Open_Pictures_bench).
    static constexpr std::int64_t MaxPixels = 12'000'000;

    explicit TPictureBudget(std::int64_t limit = MaxPixels) : limit_(limit) {}

    // Counts a picture's pixels; raises EPictureBudget (naming the limit)
    // when the pictures counted so far hold more than the limit together.
    void Take(std::int64_t pixels);
    std::int64_t Used() const { return used_; }
    std::int64_t Limit() const { return limit_; }

private:
    std::int64_t limit_;
    std::int64_t used_ = 0;
};

// "20 million pixels" for 20'000'000: the limit as messages name it.
std::string PixelCountText(std::int64_t pixels);

} // namespace tessaran
