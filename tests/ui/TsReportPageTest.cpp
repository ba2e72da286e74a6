// The "Rep" page's selection buttons: which input boxes they check and the colour of their captions.
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "analysis/TsReportPage.h"
#include "widgets/Palette.h"

TEST_F(WindowTest, ReportPageSelectionButtonsCheckInputsAndColourTheirCaptions)
{
    TsReportPage* page = w->TabSheet16;
    // Stream type in byte 7 of the connection entries: input 1 only high bits, input 2 and 64 switched on.
    kx().IPConnTable.putU32le(0 * 16 + 4, 0x10000000);
    kx().IPConnTable.putU32le(1 * 16 + 4, 0x01000000);
    kx().IPConnTable.putU32le(63 * 16 + 4, 0x11000000);
    struct Case { const char* name; QPushButton* button; bool input1, input2, input64; } cases[] = {
        {"select all", page->Button17, true, true, true},
        {"deselect all", page->Button18, false, false, false},
        {"enabled inputs", page->Button19, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(c.button, Qt::LeftButton);
        for (auto [input, on] : {std::pair{1, c.input1}, {2, c.input2}, {64, c.input64}}) {
            SCOPED_TRACE(input);
            EXPECT_EQ(page->channelChecked(input), on);
            EXPECT_EQ(page->channelFont(input), tColor(on ? 0x000000 : 0x404090));
        }
    }
}
