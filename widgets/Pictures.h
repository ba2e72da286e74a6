#pragma once
// The window's picture lists, the program's own artwork drawn with QPainter:
// ImageList2 holds the 16 x 16 pictures of the navigation tree and the TS
// tree, by the index the pages give each node; ImageList3 the 32 x 32
// pictures of stopped (0) and running (1) measurements.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

namespace pictures {

constexpr int kTreeSize = 16;
constexpr int kStateSize = 32;

// The indices of ImageList2 that have a picture, in ascending order.
const std::vector<int>& imageList2Indices();

// The picture of an ImageList2 index; a null image for an index without one.
QImage imageList2(int index);
// The picture of an ImageList3 index (0 stopped, 1 running); null for any other.
QImage imageList3(int index);

inline QPixmap ImageList2(int index) { return QPixmap::fromImage(imageList2(index)); }
inline QPixmap ImageList3(int index) { return QPixmap::fromImage(imageList3(index)); }

// The program's own icon, 32 x 32, as the About box shows it.
QImage programIcon();

// A tree node's icon: its picture, and the selected picture while the node is chosen.
QIcon nodeIcon(int image, int selectedImage);

} // namespace pictures
