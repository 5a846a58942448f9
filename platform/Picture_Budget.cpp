#include "platform/Picture_Budget.h"

#include <utility>

namespace tessaran {

std::string PixelCountText(std::int64_t pixels)
{
    if (pixels >= 1'000'000 && pixels % 1'000'000 == 0)
        return std::to_string(pixels / 1'000'000) + " million pixels";
    return std::to_string(pixels) + " pixels";
}

std::string PictureLimitsText()
{
    return "A picture may hold at most " + PixelCountText(TPictureBudget::MaxPicturePixels) +
           ", and the pictures a file shows at once " + PixelCountText(TPictureBudget::MaxPixels) + " together.";
}

std::string LeftOutPicturesMessage(const std::vector<std::string> &names)
{
    std::string message = "The file has been opened without these pictures, which are beyond the size limits:\r\r";
    for (const std::string &name : names)
        message += name + "\r";
    return message + "\r" + PictureLimitsText() + "\r";
}

bool TPictureBudget::TakeDecoded(std::int64_t pixels)
{
    if (!AdmitsPicture(pixels) || pixels > limit_ - used_)
        return false;
    used_ += pixels;
    return true;
}

void TPictureBudget::Take(std::int64_t pixels)
{
    if (pixels < 0 || pixels > limit_ - used_)
        throw EPictureBudget("Its pictures hold more than " + PixelCountText(limit_) +
                             " together; the limit is " + PixelCountText(limit_) + ".");
    used_ += pixels;
}

void TPictureBudget::LeaveOut(std::string what, std::int64_t pixels, const void *holder)
{
    leftOut_.push_back({std::move(what), pixels, holder});
}

} // namespace tessaran
