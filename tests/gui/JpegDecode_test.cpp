#include "dialogs/JpegDecode.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Resource(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

struct TPixelCase {
    int x, y;
    int red, green, blue;
};

struct TPictureCase {
    const char* path;
    int width, height;
    std::vector<TPixelCase> pixels; // flat areas of the drawing, so JPEG loss stays small
};

void ExpectPixel(const TJpegPicture& picture, const TPixelCase& p) {
    const auto at = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(picture.Width) +
                     static_cast<std::size_t>(p.x)) *
                    3;
    SCOPED_TRACE(testing::Message() << "pixel " << p.x << "," << p.y);
    EXPECT_LE(std::abs(picture.Pixels[at] - p.red), 12);
    EXPECT_LE(std::abs(picture.Pixels[at + 1] - p.green), 12);
    EXPECT_LE(std::abs(picture.Pixels[at + 2] - p.blue), 12);
}

TEST(JpegDecode, ShippedPicturesDecodeAtTheirSizesInRgbRows) {
    const TPictureCase cases[] = {
        {":/advert/advert_banner.jpg", 310, 62, {{3, 3, 0, 0, 128}, {300, 57, 255, 170, 0}}},
        {":/advert/advert_photo.jpg", 255, 255, {{3, 3, 255, 255, 255}, {100, 186, 255, 170, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto data = Resource(c.path);
        ASSERT_FALSE(data.empty());
        const auto picture = DecodeJpeg(data);
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->Width, c.width);
        EXPECT_EQ(picture->Height, c.height);
        ASSERT_EQ(picture->Pixels.size(), static_cast<std::size_t>(c.width * c.height * 3));
        for (const auto& p : c.pixels)
            ExpectPixel(*picture, p);
    }
}

// Each is refused quietly: no exit, nothing written by the library, no partial picture.
TEST(JpegDecode, DamagedDataFailsQuietly) {
    const auto banner = Resource(":/advert/advert_banner.jpg");
    ASSERT_GT(banner.size(), 1000u);
    std::vector<std::uint8_t> soiThenJunk = {0xFF, 0xD8};
    soiThenJunk.insert(soiThenJunk.end(), 64, 0x5A);
    std::vector<std::uint8_t> earlyEnd = banner;
    earlyEnd[earlyEnd.size() / 2] = 0xFF;
    earlyEnd[earlyEnd.size() / 2 + 1] = 0xD9;
    const std::string text = "this is not a picture at all";

    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"empty", {}},
        {"garbage", {text.begin(), text.end()}},
        {"start marker then junk", soiThenJunk},
        {"start marker only", {banner.begin(), banner.begin() + 2}},
        {"cut inside the headers", {banner.begin(), banner.begin() + 300}},
        {"cut in the middle of the image data", {banner.begin(), banner.begin() + banner.size() / 2}},
        {"last two bytes missing", {banner.begin(), banner.end() - 2}},
        {"end marker inside the image data", earlyEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const auto picture = DecodeJpeg(c.data);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(picture.has_value());
    }
}

} // namespace
