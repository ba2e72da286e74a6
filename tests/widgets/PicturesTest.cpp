// The picture lists: every index the program uses has its own picture of the
// list's size; indices without a picture give none.

#include <QImage>
#include <gtest/gtest.h>
#include <set>

#include "widgets/Pictures.h"

namespace {

int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

int paintedPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

} // namespace

TEST(Pictures, EveryIndexTheTreesUseHasItsOwnPicture)
{
    // Navigation nodes, the chosen node's pointer, and the service and stream kinds of the TS tree.
    const std::set<int> used = {71, 50, 51, 52, 53, 54, 55, 56, 57, 58, 61, 62, 63, 64, 66, 67, 68, 69, 72,
                                28, 29, 65, 15, 73, 9,  10, 11, 12, 13, 14, 16, 17, 32, 33, 49};
    const std::vector<int>& listed = pictures::imageList2Indices();
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), used);
    std::vector<std::pair<int, QImage>> drawn;
    for (int index : used) {
        const QImage img = pictures::imageList2(index);
        ASSERT_EQ(img.size(), QSize(16, 16)) << index;
        EXPECT_GT(paintedPixels(img), 30) << index;
        EXPECT_EQ(pictures::ImageList2(index).size(), QSize(16, 16)) << index;
        for (const auto& [other, otherImg] : drawn)
            EXPECT_GT(differingPixels(img, otherImg), 16) << index << " looks like " << other;
        drawn.emplace_back(index, img);
    }
    for (int index : {-1, 0, 8, 18, 30, 59, 70, 74})
        EXPECT_TRUE(pictures::imageList2(index).isNull()) << index;
}

TEST(Pictures, MeasurementStates)
{
    const QImage stopped = pictures::imageList3(0), running = pictures::imageList3(1);
    ASSERT_EQ(stopped.size(), QSize(32, 32));
    ASSERT_EQ(running.size(), QSize(32, 32));
    // Orange-red square when stopped, green triangle when running.
    EXPECT_EQ(stopped.pixel(16, 16), qRgb(0xFF, 0x76, 0x12));
    EXPECT_EQ(running.pixel(14, 16), qRgb(0x40, 0xA0, 0x10));
    EXPECT_EQ(qAlpha(running.pixel(26, 4)), 0);
    EXPECT_TRUE(pictures::imageList3(2).isNull());
    EXPECT_TRUE(pictures::imageList3(-1).isNull());
}
