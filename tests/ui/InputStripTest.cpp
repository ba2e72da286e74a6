// The selector strip's picture, its masks and its hit test. Expected pixels
// are worked out from the strip's drawing rules: 8 pixels per input, bars on
// rows 8n-5..8n-3 from x 3 to 27, frame 0x500408, shading 0x909090, the
// chosen input as a box over three bands; colours are given as 0xBBGGRR.

#include <QLabel>
#include <gtest/gtest.h>

#include "platform/MemStream.h"
#include "ui/InputStrip.h"

namespace {

QRgb bgr(uint32_t v) { return qRgb(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v >> 16)); }

constexpr uint32_t kFrame = 0x500408, kShade = 0x909090, kWhite = 0xFFFFFF, kNoSet = 0xC0D0D0, kA = 0xFF1020,
                   kAOrange = 0x2080F0, kB = 0x00FF00, kC = 0x00F0F0;

uint64_t bits(std::initializer_list<int> inputs)
{
    uint64_t m = 0;
    for (int n : inputs)
        m |= 1ULL << (n - 1);
    return m;
}

int barRow(int position) { return 8 * position - 4; }

} // namespace

TEST(InputStrip, WithoutAChoiceAll64InputsLieEightPixelsApart)
{
    const QImage img = inputBarImage(0, 0, 0, 0);
    ASSERT_EQ(img.width(), 30);
    ASSERT_EQ(img.height(), 513);
    for (int n = 1; n <= 64; ++n) {
        EXPECT_EQ(img.pixel(3, barRow(n)), bgr(kNoSet)) << n;
        EXPECT_EQ(img.pixel(27, barRow(n)), bgr(kNoSet)) << n;
    }
    EXPECT_EQ(img.pixel(15, 512), bgr(kFrame)); // closing line of band 64
}

TEST(InputStrip, FrameLinesAndShading)
{
    const QImage img = inputBarImage(0, 0, 0, 0);
    struct Px {
        int x, y;
        uint32_t colour;
    };
    const Px cases[] = {
        {0, 0, kFrame},    {15, 0, kFrame},   {29, 0, kFrame},   {0, 300, kFrame},  {29, 300, kFrame},
        {15, 40, kFrame},  {28, 40, kFrame},  {28, 44, kShade},  {15, 42, kShade},  {2, 42, kShade},
        {27, 42, kShade},  {28, 42, kShade},  {15, 47, kShade},  {1, 47, kShade},   {28, 47, kShade},
        {2, 44, kShade},   {2, 46, kShade},   {15, 41, kWhite},  {15, 46, kWhite},  {1, 44, kWhite},
        {3, 43, kNoSet},   {27, 45, kNoSet},  {2, 43, kShade},   {28, 43, kShade},
    };
    for (const Px& p : cases)
        EXPECT_EQ(img.pixel(p.x, p.y), bgr(p.colour)) << p.x << "," << p.y;
}

TEST(InputStrip, LaterSetsPaintOverEarlierOnes)
{
    const uint64_t a = bits({2, 3, 64}), b = bits({3, 5}), c = bits({5, 7, 64});
    struct Row {
        int input;
        uint32_t colour;
    };
    const Row rows[] = {{1, kNoSet}, {2, kA}, {3, kB}, {5, kC}, {7, kC}, {9, kNoSet}, {64, kC}};
    const QImage img = inputBarImage(0, a, b, c);
    for (const Row& r : rows)
        EXPECT_EQ(img.pixel(15, barRow(r.input)), bgr(r.colour)) << r.input;
    const QImage orange = inputBarImage(0, a, b, c, true);
    EXPECT_EQ(orange.pixel(15, barRow(2)), bgr(kAOrange));
    EXPECT_EQ(orange.pixel(15, barRow(3)), bgr(kB));
}

TEST(InputStrip, ChosenInputIsALargeBoxAndLaterInputsMoveDown)
{
    const int s = 5;
    const QImage img = inputBarImage(s, 0, bits({4, 6, 64}), 0);
    ASSERT_EQ(img.height(), 529);
    EXPECT_EQ(img.pixel(15, barRow(4)), bgr(kB));       // before: unmoved
    EXPECT_EQ(img.pixel(15, barRow(6 + 2)), bgr(kB));   // after: two bands lower
    EXPECT_EQ(img.pixel(24, barRow(6)), bgr(0x00FFFF)); // under the box
    EXPECT_EQ(img.pixel(15, barRow(64 + 2)), bgr(kB));
    EXPECT_EQ(img.pixel(15, barRow(65)), bgr(kNoSet));
    // The box: white edges, shading inside them, the fill on 19 rows.
    const int top = 8 * s;
    EXPECT_EQ(img.pixel(1, top - 7), bgr(kWhite));
    EXPECT_EQ(img.pixel(1, top + 15), bgr(kWhite));
    EXPECT_EQ(img.pixel(2, top - 5), bgr(kShade));
    EXPECT_EQ(img.pixel(2, top + 14), bgr(kShade));
    EXPECT_EQ(img.pixel(28, top + 14), bgr(kShade));
    EXPECT_EQ(img.pixel(27, top - 7), bgr(kWhite));
    EXPECT_EQ(img.pixel(3, top - 5), bgr(0x00FFFF));
    EXPECT_EQ(img.pixel(26, top + 13), bgr(0x00FFFF));
    EXPECT_EQ(img.pixel(26, top + 14), bgr(kWhite)); // below the fill
    EXPECT_EQ(img.pixel(26, top + 15), bgr(kShade)); // shading line of the box's last band
}

TEST(InputStrip, ChosenBoxColourFollowsItsSets)
{
    struct Row {
        uint64_t a, b, c;
        bool orange;
        uint32_t fill;
    };
    const uint64_t s = bits({61});
    const Row rows[] = {
        {0, 0, 0, false, 0x00FFFF}, {s, 0, 0, false, 0xA0B0B0}, {s, 0, 0, true, 0x40A0FF},
        {s, s, 0, false, kB},       {0, s, s, false, kC},       {s, 0, s, true, kC},
    };
    for (const Row& r : rows) {
        const QImage img = inputBarImage(61, r.a, r.b, r.c, r.orange);
        EXPECT_EQ(img.pixel(26, 8 * 61 + 12), bgr(r.fill));
        EXPECT_EQ(img.pixel(4, 8 * 61 - 4), bgr(r.fill));
    }
}

TEST(InputStrip, Input64ChosenEndsWithItsBox)
{
    const QImage img = inputBarImage(64, 0, bits({64}), 0);
    ASSERT_EQ(img.height(), 529);
    EXPECT_EQ(img.pixel(26, 8 * 64 + 13), bgr(kB));
    EXPECT_EQ(img.pixel(1, 8 * 64 + 15), bgr(kWhite));
    EXPECT_EQ(img.pixel(15, 528), bgr(kFrame));
    EXPECT_EQ(img.pixel(15, barRow(63)), bgr(kNoSet));
}

TEST(InputStrip, ChosenInputCarriesItsNumber)
{
    for (int s : {1, 9, 10, 64}) {
        const QImage img = inputBarImage(s, 0, 0, 0);
        int dark = 0;
        for (int y = 8 * s - 3; y <= 8 * s + 12; ++y)
            for (int x = 4; x < 27; ++x)
                dark += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(dark, 5) << s;
    }
}

TEST(InputStrip, NumbersOutsideTheInputsDrawNoBox)
{
    for (int s : {-1, 65, 1000})
        EXPECT_EQ(inputBarImage(s, 0, 0, 0).height(), 513) << s;
}

TEST(InputStrip, DrawingSizesThePictureLabel)
{
    QLabel label;
    DrawInputBar(&label, 0, 0, 0, 0);
    EXPECT_EQ(label.size(), QSize(30, 513));
    DrawInputBarOrange(&label, 7, bits({7}), 0, 0);
    EXPECT_EQ(label.size(), QSize(30, 529));
    EXPECT_EQ(label.pixmap().toImage().pixel(26, 8 * 7 + 12), bgr(0x40A0FF));
}

namespace {

// One 16-byte IP connection entry: address, port (big-endian), a zero byte, the stream type.
void putEntry(MemStream& t, int input, std::array<uint8_t, 4> ip, uint16_t port, uint8_t type)
{
    uint8_t e[16] = {ip[0], ip[1], ip[2], ip[3], static_cast<uint8_t>(port >> 8), static_cast<uint8_t>(port), 0, type,
                     'c', 'o', 'm', 'm', 'e', 'n', 't', ' '};
    t.seek((input - 1) * 16);
    t.write(e, 16);
}

} // namespace

TEST(InputMasks, FromAHandMadeConnectionList)
{
    MemStream t(1024);
    putEntry(t, 1, {239, 1, 1, 1}, 1234, 1);  // multicast
    putEntry(t, 2, {10, 0, 0, 2}, 5000, 2);   // unicast
    putEntry(t, 7, {10, 0, 0, 7}, 5000, 0);   // disabled, but address and port set
    putEntry(t, 8, {0, 0, 0, 0}, 5000, 0);    // no address
    putEntry(t, 9, {10, 0, 0, 9}, 4, 0);      // port below 5
    putEntry(t, 10, {10, 0, 0, 10}, 5, 0);    // port 5
    putEntry(t, 11, {10, 0, 0, 11}, 80, 0x31); // high bits of the type byte ignored
    putEntry(t, 12, {10, 0, 0, 12}, 80, 3);   // ASI type on an IP input
    putEntry(t, 60, {10, 0, 0, 60}, 80, 2);
    putEntry(t, 61, {10, 0, 0, 61}, 80, 0);   // ASI inputs never count as configured

    uint64_t selected = 0, enabled = 0, configured = 0;
    GetInputMasks(t, 61, selected, enabled, configured);
    EXPECT_EQ(selected, 1ULL << 60);
    EXPECT_EQ(enabled, bits({1, 2, 11, 60, 61, 62, 63, 64}));
    EXPECT_EQ(configured, bits({7, 10}));
    EXPECT_EQ(configured & (1ULL << 6), 1ULL << 6);
    EXPECT_EQ(enabled & (1ULL << 6), 0u);
}

TEST(InputMasks, EmptyListAndChannelBoundaries)
{
    const MemStream empty;
    struct Row {
        int channel;
        uint64_t selected;
    };
    for (Row r : {Row{0, 0}, Row{1, 1}, Row{64, 1ULL << 63}, Row{65, 0}, Row{-3, 0}}) {
        uint64_t selected = 9, enabled = 9, configured = 9;
        GetInputMasks(empty, r.channel, selected, enabled, configured);
        EXPECT_EQ(selected, r.selected) << r.channel;
        EXPECT_EQ(enabled, 0xFULL << 60);
        EXPECT_EQ(configured, 0u);
    }
}

TEST(InputStripHit, InputUnderTheMouse)
{
    struct Row {
        int channel, y, input;
    };
    const Row rows[] = {
        // No box: band n covers rows 8(n-1) .. 8n-1.
        {0, 0, 1},   {0, 7, 1},   {0, 8, 2},    {0, 511, 64}, {0, 512, 64}, {0, 900, 64}, {0, -5, 1},
        // Box of input 5 over rows 32..55.
        {5, 31, 4},  {5, 32, 5},  {5, 55, 5},   {5, 56, 6},   {5, 63, 6},   {5, 64, 7},
        // Box of input 1 at the top, of input 64 at the bottom.
        {1, 0, 1},   {1, 23, 1},  {1, 24, 2},   {1, 31, 2},   {1, 500, 61}, {1, 527, 64},
        {64, 503, 63}, {64, 504, 64}, {64, 528, 64},
    };
    for (const Row& r : rows)
        EXPECT_EQ(InputUnderMouse(r.y, r.channel), r.input) << "channel " << r.channel << " y " << r.y;
}
