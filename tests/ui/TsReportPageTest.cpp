// The "Rep" page's selection buttons: which input boxes they check and the colour of their captions.
#include <QLineEdit>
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

TEST_F(WindowTest, ReportIdThatDoesNotFit32BitsIsNamedAndMakesNoReport)
{
    const std::string tooLarge = " does not fit 32 bits (at most 2147483647)";
    struct Case { const char* id; std::string says; } cases[] = {{"none", ""}, {"2147483647", ""},
        {"x2147483648", "No TS Report made: TS Report Id 2147483648" + tooLarge},
        {"abc9999999999", "No TS Report made: TS Report Id 9999999999" + tooLarge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        dialogs->fileDialogs.clear();
        w->TabSheet16->Edit20->setText(c.id);
        QTest::mouseClick(w->TabSheet16->CreateTSreportButton, Qt::LeftButton);
        EXPECT_EQ(w->FormRd->ComLab->text().toStdString(), c.says);
        EXPECT_EQ(dialogs->fileDialogs.size(), c.says.empty() ? 1u : 0u) << "a refused Id asks for no file";
    }
}
