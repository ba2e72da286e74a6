#include "InputStrip.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "platform/MemStream.h"
#include "widgets/Palette.h"

namespace {

// Colours of the strip (0xBBGGRR).
constexpr uint32_t kSetA = 0xFF1020, kSetAOrange = 0x2080F0, kSetB = 0x00FF00, kSetC = 0x00F0F0,
                   kNoSet = 0xC0D0D0, kFrame = 0x500408, kShade = 0x909090, kWhite = 0xFFFFFF,
                   kBoxFree = 0x00FFFF, kBoxSetA = 0xA0B0B0, kBoxSetAOrange = 0x40A0FF;

constexpr int kIpInputs = 60;
constexpr int kEntrySize = 16;
constexpr uint64_t kAsiInputs = 0xFULL << 60;

// Lines run from their first to their last pixel, both included.
class Canvas {
public:
    explicit Canvas(QImage& img) : img_(img) {}

    void across(int y, int x0, int x1, uint32_t bbggrr)
    {
        for (int x = x0; x <= x1; ++x)
            put(x, y, bbggrr);
    }
    void down(int x, int y0, int y1, uint32_t bbggrr)
    {
        for (int y = y0; y <= y1; ++y)
            put(x, y, bbggrr);
    }

private:
    void put(int x, int y, uint32_t bbggrr)
    {
        if (img_.valid(x, y))
            img_.setPixel(x, y, tColor(bbggrr).rgb());
    }
    QImage& img_;
};

// The three lines of the bar at bar position k.
void paintBar(Canvas& c, int k, uint32_t colour)
{
    for (int y = strip::kBand * k - 5; y <= strip::kBand * k - 3; ++y)
        c.across(y, 3, strip::kWidth - 3, colour);
}

void paintInput(Canvas& c, int input, int position, uint64_t a, uint64_t b, uint64_t cSet, uint32_t colourA)
{
    const uint64_t bit = inputBit(input);
    if (a & bit)
        paintBar(c, position, colourA);
    if (b & bit)
        paintBar(c, position, kSetB);
    if (cSet & bit)
        paintBar(c, position, kSetC);
}

void paintChosenBox(QImage& img, int s, uint64_t a, uint64_t b, uint64_t cSet, bool orange)
{
    constexpr int W = strip::kWidth;
    const int top = strip::kBand * s;
    Canvas c(img);
    c.down(1, top - 7, top + 15, kWhite);
    c.down(W - 3, top - 7, top + 15, kWhite);
    c.down(W - 2, top - 5, top + 14, kShade);
    c.down(2, top - 5, top + 14, kShade);
    const uint64_t bit = inputBit(s);
    uint32_t fill = kBoxFree;
    if (a & bit)
        fill = orange ? kBoxSetAOrange : kBoxSetA;
    if (b & bit)
        fill = kSetB;
    if (cSet & bit)
        fill = kSetC;
    for (int y = top - 5; y <= top + 13; ++y)
        c.across(y, 3, W - 3, fill);

    QPainter p(&img);
    QFont font("MS Sans Serif");
    font.setPixelSize(13); // 10 point on a 96 dpi screen
    p.setFont(font);
    p.setPen(Qt::black);
    const int x = s >= 10 ? 7 : 11;
    p.drawText(QRect(x, top - 3, W - x, 16), Qt::AlignLeft | Qt::AlignTop, QString::number(s));
}

} // namespace

uint64_t inputBit(int input) { return input >= 1 && input <= 64 ? 1ULL << (input - 1) : 0; }

QImage inputBarImage(int selected, uint64_t setA, uint64_t setB, uint64_t setC, bool orange)
{
    constexpr int W = strip::kWidth;
    const bool chosen = inputBit(selected) != 0;
    const int bands = chosen ? 66 : 64;
    const int H = bands * strip::kBand + 1;
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(tColor(kWhite));
    Canvas c(img);

    c.down(W - 2, 0, H - 1, kShade);
    c.down(0, 0, H - 1, kFrame);
    c.down(W - 1, 0, H - 1, kFrame);
    c.across(0, 0, W - 1, kFrame);
    for (int k = 0; k <= bands; ++k)
        c.across(strip::kBand * k, 0, W - 1, kFrame);
    for (int k = 0; k < bands; ++k) {
        const int y = strip::kBand * k;
        c.across(y + 2, 2, W - 3, kShade);
        c.across(y + 7, 1, W - 2, kShade);
        c.down(2, y + 2, y + 6, kShade);
    }
    for (int k = 1; k <= bands; ++k)
        paintBar(c, k, kNoSet);

    const uint32_t colourA = orange ? kSetAOrange : kSetA;
    if (!chosen) {
        for (int n = 1; n <= 64; ++n)
            paintInput(c, n, n, setA, setB, setC, colourA);
        return img;
    }
    for (int n = 1; n < selected; ++n)
        paintInput(c, n, n, setA, setB, setC, colourA);
    // Inputs after the chosen one move down by the box's two extra bands.
    for (int n = selected + 1; n <= 64; ++n)
        paintInput(c, n, n + 2, setA, setB, setC, colourA);
    paintChosenBox(img, selected, setA, setB, setC, orange);
    return img;
}

static void showStrip(QLabel* image, const QImage& img)
{
    if (!image)
        return;
    image->setFixedSize(img.size());
    image->setPixmap(QPixmap::fromImage(img));
}

void DrawInputBar(QLabel* image, int selected, uint64_t setA, uint64_t setB, uint64_t setC)
{
    showStrip(image, inputBarImage(selected, setA, setB, setC, false));
}

void DrawInputBarOrange(QLabel* image, int selected, uint64_t setA, uint64_t setB, uint64_t setC)
{
    showStrip(image, inputBarImage(selected, setA, setB, setC, true));
}

void GetInputMasks(const MemStream& table, int channel, uint64_t& selected, uint64_t& enabled, uint64_t& configured)
{
    selected = inputBit(channel);
    enabled = 0;
    configured = 0;
    for (int n = 1; n <= kIpInputs; ++n) {
        const int64_t entry = static_cast<int64_t>(n - 1) * kEntrySize;
        const uint32_t address = table.u32be(entry);
        const uint16_t port = table.u16be(entry + 4);
        const int type = table.byteAt(entry + 7) & 0x0F;
        if (type == 1 || type == 2)
            enabled |= inputBit(n);
        if (address != 0 && port >= 5 && type == 0)
            configured |= inputBit(n);
    }
    enabled |= kAsiInputs;
}

int InputUnderMouse(int y, int channel)
{
    int n;
    const int boxTop = (channel - 1) * strip::kBand;
    const int bandIndex = (y < 0 ? y - (strip::kBand - 1) : y) / strip::kBand;
    if (inputBit(channel) == 0 || y < boxTop)
        n = bandIndex + 1;
    else if (y <= boxTop + 3 * strip::kBand - 1)
        n = channel;
    else
        n = (y - 2 * strip::kBand) / strip::kBand + 1; // below the box every band is two bands lower
    return std::clamp(n, 1, 64);
}
