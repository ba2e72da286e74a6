#pragma once
// The 64-input selector strip: a narrow picture with one small bar per input,
// coloured by three input sets, with the chosen input drawn as a large box
// carrying its number. Also the masks the strip is drawn with from the IP
// connection list, and which input lies under the mouse.

#include <QImage>
#include <cstdint>

class QLabel;
class MemStream;

namespace strip {
constexpr int kWidth = 30;
constexpr int kBand = 8;                         // pixels per input
constexpr int kHeight = 64 * kBand + 1;          // no input chosen
constexpr int kHeightSelected = 66 * kBand + 1;  // the chosen input's box takes two extra bands
} // namespace strip

// Bit n - 1 for input n; 0 for a number outside 1..64.
uint64_t inputBit(int input);

// The strip's picture. `selected` 1..64 draws that input as the large box;
// any other value draws all 64 inputs as bars. Set A is blue, or orange in
// the orange form; set B green; set C yellow; a later set paints over an earlier one.
QImage inputBarImage(int selected, uint64_t setA, uint64_t setB, uint64_t setC, bool orange = false);

// Draws the strip into a picture label, sized to the picture.
void DrawInputBar(QLabel* image, int selected, uint64_t setA, uint64_t setB, uint64_t setC);
void DrawInputBarOrange(QLabel* image, int selected, uint64_t setA, uint64_t setB, uint64_t setC);

// Masks of an IP connection list (16-byte entries): the chosen input, the IP
// inputs that take a multicast or unicast stream plus the four ASI inputs,
// and the disabled IP inputs that nevertheless hold an address and a port.
void GetInputMasks(const MemStream& table, int channel, uint64_t& selected, uint64_t& enabled,
                   uint64_t& configured);

// The input (1..64) under the mouse at picture row y, with `channel` drawn as the large box.
int InputUnderMouse(int y, int channel);
