#include "platform/Picture_Budget.h"

namespace tessaran {

std::string PixelCountText(std::int64_t pixels)
{
    if (pixels >= 1'000'000 && pixels % 1'000'000 == 0)
        return std::to_string(pixels / 1'000'000) + " million pixels";
    return std::to_string(pixels) + " pixels";
}

void TPictureBudget::Take(std::int64_t pixels)
{
    if (pixels < 0 || pixels > limit_ - used_)
        throw EPictureBudget("Its pictures hold more than " + PixelCountText(limit_) +
                             " together; the limit is " + PixelCountText(limit_) + ".");
    used_ += pixels;
}

} // namespace tessaran
