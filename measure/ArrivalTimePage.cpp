#include "ArrivalTimePage.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <array>

#include "widgets/Widgets.h"

ArrivalTimePage::ArrivalTimePage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel76(makeLamp(this, "Panel76")), ScrollBar3(new QScrollBar(Qt::Horizontal, this)),
      DiagramPanel(new QWidget(this)), Image8(nullptr), rd_(rd)
{
    Panel76->hide();
    setObjectName("TabSheet2");
    ScrollBar3->setObjectName("ScrollBar3");
    ScrollBar3->setRange(1, 10);
    ScrollBar3->setValue(1);
    Image8 = addBackdrop(DiagramPanel, "Image8");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(DiagramPanel, 1);
    layout->addWidget(ScrollBar3);
}

int ArrivalTimePage::samplingIntervalMs(int position)
{
    // Positions -4..0 are the sub-second sampling times.
    static constexpr std::array<int, 5> kShort = {100, 200, 400, 600, 800};
    if (position >= 1)
        return position * 1000;
    return kShort[static_cast<size_t>(std::max(position, -4) + 4)];
}
