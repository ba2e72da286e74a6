/*
 * Draws the program's small pictures with QPainter. Each drawing function paints in a 16 x 16
 * coordinate space. drawn() scales that space to the requested size on a transparent, antialiased
 * image, so one function serves both 16 and 32 pixel pictures. treePictures maps each tree index
 * to its function. The public functions look an index up there or choose between the two state
 * pictures, and return a null image for an index without a picture.
 */
#include "Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>

#include "widgets/Palette.h"

namespace pictures {
namespace {

using Draw = void (*)(QPainter&);

// Colours shared by the drawings, given as red, green, blue.
const QColor kInk(0x30, 0x30, 0x38);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kBlue(0x20, 0x60, 0xC0);
const QColor kLightBlue(0x90, 0xC8, 0xF0);
const QColor kGreen(0x20, 0xA0, 0x30);
const QColor kRed(0xD0, 0x20, 0x20);
const QColor kOrange(0xF0, 0x90, 0x20);
const QColor kYellow(0xF8, 0xD8, 0x30);
const QColor kGrey(0x90, 0x90, 0x90);
const QColor kLightGrey(0xD8, 0xD8, 0xD8);

// Round caps and joins give short, thick strokes rounded ends instead of square corners.
void pen(QPainter& p, const QColor& c, qreal width = 1.0)
{
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The outline defaults to kInk; passing the fill colour as the outline, as several pictures do,
// draws a shape with no visible border.
void box(QPainter& p, const QRectF& r, const QColor& fill, const QColor& outline = kInk)
{
    pen(p, outline);
    p.setBrush(fill);
    p.drawRect(r);
}

void disc(QPainter& p, const QPointF& centre, qreal radius, const QColor& fill, const QColor& outline = kInk)
{
    pen(p, outline);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

// The points are copied into a vector so that drawPolygon gets a pointer and a count. polygon
// closes and fills the shape; polyline below leaves it open and unfilled.
void polygon(QPainter& p, std::initializer_list<QPointF> points, const QColor& fill, const QColor& outline = kInk)
{
    pen(p, outline);
    p.setBrush(fill);
    const std::vector<QPointF> v(points);
    p.drawPolygon(v.data(), static_cast<int>(v.size()));
}

void polyline(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour, qreal width = 1.5)
{
    pen(p, colour, width);
    p.setBrush(Qt::NoBrush);
    const std::vector<QPointF> v(points);
    p.drawPolyline(v.data(), static_cast<int>(v.size()));
}

// A sheet of paper with a folded corner and text lines.
void page(QPainter& p, int lines)
{
    // Coordinates ending in .5 put 1-wide lines on pixel centres at the 16 x 16 scale, so the
    // lines stay sharp instead of spreading across two pixels.
    polygon(p, {{2.5, 0.5}, {10.5, 0.5}, {13.5, 3.5}, {13.5, 15.5}, {2.5, 15.5}}, kPaper);
    // The fold: lines down and across from the cut corner.
    polyline(p, {{10.5, 0.5}, {10.5, 3.5}, {13.5, 3.5}}, kInk, 1.0);
    // Text lines start at y 5.5 and step by 2, so five lines end at y 13.5, above the bottom edge
    // at 15.5.
    for (int i = 0; i < lines; ++i)
        polyline(p, {{4.5, 5.5 + 2 * i}, {11.5, 5.5 + 2 * i}}, kGrey, 1.0);
}

// Text centred in the picture.
void letter(QPainter& p, const QRectF& r, const QString& text, const QColor& colour, int pixels)
{
    // Changes the painter's own font; each picture gets a fresh painter in drawn(), so the change
    // does not carry over to other pictures.
    QFont f = p.font();
    f.setPixelSize(pixels);
    f.setBold(true);
    p.setFont(f);
    pen(p, colour);
    p.drawText(r, Qt::AlignCenter, text);
}

// Navigation tree.

void measuringPlatform(QPainter& p) // the device: a rack unit with its screen and input lamps
{
    box(p, {0.5, 3.5, 15, 9}, kLightGrey);
    box(p, {2.5, 5.5, 5, 3}, kLightBlue);
    for (int i = 0; i < 3; ++i)
        disc(p, {9.5 + 2.2 * i, 7}, 0.9, kGreen, kGreen);
    box(p, {2.5, 10, 11, 0.5}, kGrey, kGrey);
}

void configuration(QPainter& p) // a gear wheel
{
    p.save();
    // Teeth are drawn about the centre: each is a 3 x 3 square at the top, then the painter turns
    // 45 degrees, eight times round the full circle. restore returns to plain coordinates before
    // the discs are drawn.
    p.translate(8, 8);
    p.setBrush(kGrey);
    pen(p, kInk);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-1.5, -7.5, 3, 3));
        p.rotate(45);
    }
    p.restore();
    // The wheel's disc is painted after the teeth and covers their inner ends, so only their outer
    // parts show.
    disc(p, {8, 8}, 5, kGrey);
    disc(p, {8, 8}, 2, kPaper);
}

void inputConfiguration(QPainter& p) // an arrow into a list of inputs
{
    for (int i = 0; i < 3; ++i)
        box(p, {7.5, 2.5 + 4 * i, 7, 2}, kLightBlue, kBlue);
    polygon(p, {{0.5, 6.5}, {3.5, 6.5}, {3.5, 4}, {6.5, 8}, {3.5, 12}, {3.5, 9.5}, {0.5, 9.5}}, kGreen);
}

void deviceCommunication(QPainter& p) // a command out and an answer back
{
    polygon(p, {{1, 4}, {10, 4}, {10, 1.5}, {15, 5.5}, {10, 9.5}, {10, 7}, {1, 7}}, kOrange);
    polygon(p, {{15, 9}, {6, 9}, {6, 6.5}, {1, 10.5}, {6, 14.5}, {6, 12}, {15, 12}}, kBlue);
}

void setDeviceTimer(QPainter& p) // a stopwatch
{
    box(p, {6.5, 0.5, 3, 2}, kGrey);
    disc(p, {8, 9}, 6.5, kPaper);
    polyline(p, {{8, 9}, {8, 4.5}}, kInk);
    polyline(p, {{8, 9}, {11, 10.5}}, kRed);
}

void deviceSettings(QPainter& p) // three sliders at different levels
{
    // Heights of the knob centres on each slider, measured from the top.
    const qreal knobs[3] = {4, 10, 7};
    for (int i = 0; i < 3; ++i) {
        const qreal x = 3.5 + 4.5 * i;
        polyline(p, {{x, 1}, {x, 15}}, kGrey, 1.0);
        box(p, {x - 2, knobs[i] - 1.5, 4, 3}, kBlue);
    }
}

void deviceDiagnostics(QPainter& p) // a meter with its needle
{
    pen(p, kInk);
    p.setBrush(kPaper);
    // Qt angles are in sixteenths of a degree: 0 to 180 * 16 is the upper half disc, anticlockwise
    // from the right.
    p.drawPie(QRectF(0.5, 3.5, 15, 15), 0, 180 * 16);
    p.setBrush(Qt::NoBrush);
    pen(p, kGreen, 2);
    // The green arc spans 90 to 180 degrees, the upper left quarter of the dial; the red arc spans
    // 0 to 45 degrees, at its right end.
    p.drawArc(QRectF(3, 6, 10, 10), 90 * 16, 90 * 16);
    pen(p, kRed, 2);
    p.drawArc(QRectF(3, 6, 10, 10), 0, 45 * 16);
    polyline(p, {{8, 11}, {12, 5}}, kInk, 1.5);
}

void networkTraffic(QPainter& p) // horizontal bars of the protocol counts
{
    const qreal lengths[4] = {12, 7, 14, 4};
    const QColor colours[4] = {kBlue, kGreen, kOrange, kRed};
    for (int i = 0; i < 4; ++i)
        box(p, {1.5, 1.5 + 3.5 * i, lengths[i], 2.5}, colours[i]);
}

void inputDataRate(QPainter& p) // a rate plotted over time
{
    polyline(p, {{1.5, 0.5}, {1.5, 14.5}, {15.5, 14.5}}, kInk, 1.0);
    polyline(p, {{2.5, 12}, {5.5, 8}, {8, 10}, {11, 4}, {15, 2.5}}, kBlue, 1.8);
}

void networkDiagnostics(QPainter& p) // three connected hosts
{
    polyline(p, {{3.5, 12.5}, {8, 3.5}, {12.5, 12.5}, {3.5, 12.5}}, kGrey, 1.2);
    disc(p, {8, 3.5}, 2.8, kLightBlue, kBlue);
    disc(p, {3.5, 12.5}, 2.8, kGreen);
    disc(p, {12.5, 12.5}, 2.8, kOrange);
}

void psiTree(QPainter& p) // the tables of a stream as a tree
{
    polyline(p, {{4, 4}, {4, 12}, {9, 12}}, kInk, 1.0);
    polyline(p, {{4, 7.5}, {9, 7.5}}, kInk, 1.0);
    box(p, {1.5, 0.5, 5, 4}, kYellow);
    box(p, {9.5, 5.5, 6, 4}, kLightBlue, kBlue);
    box(p, {9.5, 10.5, 6, 4}, kLightBlue, kBlue);
}

void tablePackets(QPainter& p) // the byte grid of the packets
{
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            box(p, {0.5 + 3.75 * col, 0.5 + 3.75 * row, 3.75, 3.75}, (row + col) % 2 ? kPaper : kLightBlue, kGrey);
    box(p, {0.5, 0.5, 3.75, 3.75}, kOrange, kGrey);
}

void tableSections(QPainter& p) { page(p, 5); }

void arrivalTime(QPainter& p) // packets arriving at uneven times along the time axis
{
    polyline(p, {{0.5, 12.5}, {15.5, 12.5}}, kInk, 1.0);
    const qreal xs[4] = {1.5, 4.5, 9.5, 12};
    for (qreal x : xs)
        box(p, {x, 6.5, 2, 5}, kGreen);
    // A triangle pointing right marks the direction of time.
    polygon(p, {{10, 1}, {15, 3.5}, {10, 6}}, kInk, kInk);
}

void pcr(QPainter& p) // the clock reference: a pulse train
{
    box(p, {0.5, 0.5, 15, 15}, kPaper, kBlue);
    polyline(p, {{1.5, 11}, {4, 11}, {4, 4}, {7, 4}, {7, 11}, {10, 11}, {10, 4}, {13, 4}, {13, 11}, {14.5, 11}},
             kBlue, 1.5);
}

void elementaryStream(QPainter& p) // a waveform on a screen
{
    box(p, {0.5, 1.5, 15, 13}, kInk);
    QPainterPath wave;
    wave.moveTo(1.5, 8);
    // Thirteen points at x + 0.5 for x = 2..14, each 4 * sin((x - 1.5) * 0.75) above the middle
    // line; x = 2 gives y of about 6.53.
    for (int x = 2; x <= 14; ++x)
        wave.lineTo(x + 0.5, 8 - 4 * std::sin((x - 1.5) * 0.75));
    pen(p, QColor(0x40, 0xF0, 0x60), 1.3);
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void alarmSettings(QPainter& p) // a bell
{
    QPainterPath bell;
    bell.moveTo(2, 12.5);
    bell.cubicTo(4.5, 10, 3, 2.5, 8, 2.5);
    bell.cubicTo(13, 2.5, 11.5, 10, 14, 12.5);
    bell.closeSubpath();
    pen(p, kInk);
    p.setBrush(kYellow);
    p.drawPath(bell);
    disc(p, {8, 14}, 1.6, kOrange);
    disc(p, {8, 1.5}, 1, kInk, kInk);
}

void alarmReport(QPainter& p) // a report with an alarm mark
{
    page(p, 2);
    // The red triangle covers the page's lower half, and a white stroke inside it is the mark.
    polygon(p, {{8, 8}, {13.5, 15.5}, {2.5, 15.5}}, kRed, kRed);
    polyline(p, {{8, 10.5}, {8, 13}}, kPaper, 1.3);
}

void tsReport(QPainter& p) // a report handed on
{
    page(p, 3);
    polygon(p, {{6, 10}, {10, 10}, {10, 8}, {15, 11.5}, {10, 15}, {10, 13}, {6, 13}}, kGreen);
}

void quickHelp(QPainter& p)
{
    disc(p, {8, 8}, 7, kBlue, kBlue);
    letter(p, {0, 0, 16, 16}, "?", kPaper, 12);
}

void oneTouch(QPainter& p) // one button configures the device
{
    disc(p, {8, 8}, 7, kGreen);
    polyline(p, {{4.5, 8}, {7, 11}, {11.5, 4.5}}, kPaper, 2);
}

void psiAnalyzer(QPainter& p) // a magnifier over the tables
{
    disc(p, {6.5, 6.5}, 5, kLightBlue, kInk);
    polyline(p, {{4, 5}, {9, 5}}, kBlue, 1.0);
    polyline(p, {{4, 7.5}, {8, 7.5}}, kBlue, 1.0);
    polyline(p, {{10, 10}, {14.5, 14.5}}, kInk, 2.5);
}

void pidAnalyzer(QPainter& p) // the share of each PID as columns
{
    const qreal heights[4] = {6, 13, 9, 4};
    for (int i = 0; i < 4; ++i)
        box(p, {0.5 + 3.75 * i, 15.5 - heights[i], 3, heights[i]}, kOrange);
}

void selectedNode(QPainter& p) // the pointer of the chosen node
{
    polygon(p, {{3, 1.5}, {14, 8}, {3, 14.5}}, kYellow);
}

// TS tree.

void tvService(QPainter& p)
{
    polyline(p, {{8, 4}, {5, 0.5}}, kInk, 1.0);
    polyline(p, {{8, 4}, {11, 0.5}}, kInk, 1.0);
    box(p, {0.5, 3.5, 15, 10}, kGrey);
    box(p, {2.5, 5.5, 11, 6}, kLightBlue, kBlue);
    polyline(p, {{5, 15}, {11, 15}}, kInk, 1.5);
}

void radioService(QPainter& p)
{
    polyline(p, {{3, 5}, {12, 0.5}}, kInk, 1.0);
    box(p, {0.5, 5.5, 15, 9}, kOrange);
    disc(p, {5, 10}, 2.8, kInk);
    box(p, {9.5, 7.5, 4, 2}, kYellow);
    box(p, {9.5, 11, 4, 1.5}, kInk);
}

void dataService(QPainter& p) // a data base cylinder
{
    const QColor teal(0x30, 0xA0, 0xA0);
    pen(p, kInk);
    p.setBrush(teal);
    p.drawRect(QRectF(2, 3, 12, 10));
    p.drawEllipse(QRectF(2, 10.5, 12, 4.5));
    pen(p, teal);
    // The teal rectangle, outlined in teal, hides the upper arc of the bottom ellipse and the
    // inner half of the body's side lines, leaving only the ellipse's lower curve. The sides are
    // drawn again in ink after the top ellipse.
    p.drawRect(QRectF(2.5, 3, 11, 9));
    pen(p, kInk);
    p.setBrush(QColor(0x80, 0xD8, 0xD8));
    p.drawEllipse(QRectF(2, 1, 12, 4.5));
    polyline(p, {{2, 3}, {2, 13}}, kInk, 1.0);
    polyline(p, {{14, 3}, {14, 13}}, kInk, 1.0);
}

void videoStream(QPainter& p) // a film strip
{
    box(p, {0.5, 1.5, 15, 13}, kInk);
    for (int i = 0; i < 4; ++i) {
        box(p, {1.5 + 3.6 * i, 2.5, 2, 1.5}, kPaper, kPaper);
        box(p, {1.5 + 3.6 * i, 12, 2, 1.5}, kPaper, kPaper);
    }
    box(p, {2.5, 5.5, 11, 5}, kLightBlue, kLightBlue);
}

void audioStream(QPainter& p) // a loudspeaker
{
    polygon(p, {{1.5, 6}, {4.5, 6}, {8.5, 2}, {8.5, 14}, {4.5, 10}, {1.5, 10}}, kInk);
    p.setBrush(Qt::NoBrush);
    pen(p, kGreen, 1.3);
    // Both arcs run from -60 degrees over 120, so they open to the right of the cone.
    p.drawArc(QRectF(6, 5, 6, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(5, 2, 10, 12), -60 * 16, 120 * 16);
}

void teletext(QPainter& p) // coloured text rows on a black page
{
    box(p, {0.5, 0.5, 15, 15}, Qt::black, kInk);
    const QColor rows[4] = {kRed, kGreen, kYellow, QColor(0x30, 0xE0, 0xE0)};
    const qreal lengths[4] = {11, 8, 12, 6};
    for (int i = 0; i < 4; ++i)
        box(p, {2, 2 + 3.3 * i, lengths[i], 1.8}, rows[i], rows[i]);
}

void reservedStream(QPainter& p) // an empty place
{
    p.setBrush(Qt::NoBrush);
    // The pen is set directly because pen() cannot give a dashed line.
    p.setPen(QPen(kGrey, 1.2, Qt::DashLine));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    polyline(p, {{5.5, 8}, {10.5, 8}}, kGrey, 1.5);
}

void unknownService(QPainter& p)
{
    disc(p, {8, 8}, 7, kLightGrey, kGrey);
    letter(p, {0, 0, 16, 16}, "?", kGrey, 12);
}

void privateSections(QPainter& p) // a key: private to its owner
{
    disc(p, {4.5, 8}, 3.5, kYellow, kOrange);
    disc(p, {4.5, 8}, 1.2, kPaper, kOrange);
    polyline(p, {{8, 8}, {15, 8}}, kOrange, 2);
    polyline(p, {{12, 8}, {12, 11}}, kOrange, 1.5);
    polyline(p, {{14.5, 8}, {14.5, 11}}, kOrange, 1.5);
}

void otherStream(QPainter& p) // any other stream kind
{
    polygon(p, {{8, 0.5}, {15.5, 8}, {8, 15.5}, {0.5, 8}}, QColor(0xB0, 0x80, 0xD8), QColor(0x60, 0x30, 0x90));
}

void privateData(QPainter& p) // a sealed envelope
{
    box(p, {0.5, 3.5, 15, 10}, QColor(0xF8, 0xEC, 0xB0));
    polyline(p, {{0.5, 3.5}, {8, 9.5}, {15.5, 3.5}}, kInk, 1.0);
    disc(p, {8, 9.5}, 1.5, kRed, kRed);
}

const std::map<int, Draw>& treePictures()
{
    // Built once, on first use. As a std::map, it iterates its keys in ascending order, which
    // imageList2Indices relies on. Indices between the keys, such as 18 to 27, have no picture.
    static const std::map<int, Draw> list = {
        {9, tvService},          {10, radioService},      {11, dataService},         {12, videoStream},
        {13, audioStream},       {14, teletext},          {15, tsReport},            {16, reservedStream},
        {17, unknownService},    {28, pcr},               {29, elementaryStream},    {32, privateSections},
        {33, otherStream},       {49, privateData},       {50, configuration},       {51, inputConfiguration},
        {52, deviceCommunication}, {53, setDeviceTimer},  {54, deviceSettings},      {55, deviceDiagnostics},
        {56, networkTraffic},    {57, inputDataRate},     {58, networkDiagnostics},  {61, psiTree},
        {62, tablePackets},      {63, tableSections},     {64, arrivalTime},         {65, alarmReport},
        {66, oneTouch},          {67, psiAnalyzer},       {68, pidAnalyzer},         {69, quickHelp},
        {71, measuringPlatform}, {72, alarmSettings},     {73, selectedNode},
    };
    return list;
}

QImage drawn(int size, Draw draw)
{
    // A premultiplied ARGB image filled with transparent keeps everything outside the drawing
    // see-through.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawings use 16 units, so a size of 32 doubles every coordinate and pen width.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return img;
}

// Measurements stopped and running, in the colours of the measurement lamp.
void stopped(QPainter& p) { box(p, {3, 3, 10, 10}, rgb(lamp::OrangeRed), QColor(0x50, 0x50, 0x50)); }

// Both state pictures share a dark grey outline and take their fills from the lamp colours, which
// are 0xRRGGBB and so go through rgb().
void running(QPainter& p) { polygon(p, {{4, 2}, {14, 8}, {4, 14}}, rgb(lamp::GreenComm), QColor(0x50, 0x50, 0x50)); }

} // namespace

const std::vector<int>& imageList2Indices()
{
    // Computed once, from treePictures' keys, on the first call.
    static const std::vector<int> indices = [] {
        std::vector<int> v;
        for (const auto& entry : treePictures())
            v.push_back(entry.first);
        return v;
    }();
    return indices;
}

QImage imageList2(int index)
{
    const auto& list = treePictures();
    const auto it = list.find(index);
    // An index missing from the map gives a null image, not an error.
    return it == list.end() ? QImage() : drawn(kTreeSize, it->second);
}

QImage imageList3(int index)
{
    if (index != 0 && index != 1)
        return QImage();
    // Index 1 is the running triangle and 0 the stopped square.
    return drawn(kStateSize, index == 1 ? running : stopped);
}

// The device picture, drawn at 32 pixels.
QImage programIcon() { return drawn(kStateSize, measuringPlatform); }

QIcon nodeIcon(int image, int selectedImage)
{
    QIcon icon;
    // Goes through ImageList2, so an index without a picture adds a null pixmap for that mode.
    icon.addPixmap(ImageList2(image), QIcon::Normal);
    icon.addPixmap(ImageList2(selectedImage), QIcon::Selected);
    return icon;
}

} // namespace pictures
