// The client area stays 1000 x 610 whatever the status line, the lamps and
// the page labels hold, on every page.

#include <QApplication>
#include <QHelpEvent>
#include <QLayout>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "WindowFixture.h"
#include "device/AnswerProcessor.h"
#include "widgets/StatusLabel.h"

TEST_F(WindowTest, LongTextsNeverResizeTheWindow)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QSize client(1000, 610);
    auto clientArea = [this] { return QSize(w->width(), w->height() - w->menuBar()->height()); };
    ASSERT_EQ(clientArea(), client);

    // The longest texts the device code writes into the status line and the lamps...
    TFormRd* rd = w->FormRd;
    rd->setStatus(AnswerProcessor::kNoAnswer);
    rd->Panel71->setText("Device Answer not received !");
    rd->Panel77->setText("Measurements: Stopped");
    rd->Panel20->setText("  PC Time: 2026-12-31  23:59:59");
    // ...and a line longer than any page can show in every text label.
    const QString longLine = QString("Device answer not received !      Check IP address and cable !  ").repeated(4);
    for (QLabel* label : w->findChildren<QLabel*>())
        if (label->pixmap().isNull() && label != w->Panel61)
            label->setText(longLine);
    QApplication::processEvents();
    EXPECT_EQ(clientArea(), client);

    std::vector<int32_t> codes = {13};
    for (const PageNode& n : pageNodes())
        codes.push_back(n.code);
    for (int32_t code : codes) {
        w->selectPage(code);
        QApplication::processEvents();
        EXPECT_EQ(clientArea().width(), client.width()) << "page " << std::hex << code;
        EXPECT_EQ(clientArea().height(), client.height()) << "page " << std::hex << code;
        // The page's own layout fits: nothing on it is squeezed below its least size.
        QWidget* page = w->PageControl1->currentWidget();
        EXPECT_LE(page->minimumSizeHint().width(), page->width()) << "page " << std::hex << code;
        EXPECT_LE(page->minimumSizeHint().height(), page->height()) << "page " << std::hex << code;
    }
}

TEST_F(WindowTest, StatusLineTakesTheBarLessThePanelsAndWrapsOntoASecondLine)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    TFormRd* rd = w->FormRd;
    // Each panel is as wide as the widest text it shows; the status line takes the rest.
    auto needs = [&](const char* text) {
        QLabel probe(text);
        probe.setFrameStyle(rd->Panel71->frameStyle());
        return probe.setMargin(2), probe.sizeHint().width();
    };
    EXPECT_EQ(rd->Panel71->width(),
              std::max(needs("Device Answer not received !"), needs("Communication: False Answer")));
    EXPECT_EQ(rd->Panel77->width(), std::max(needs("Measurements: Running"), needs("Measurements: Stopped")));
    EXPECT_EQ(rd->Panel20->width(), needs(" Time from file:  2026-12-31  23:59:59"));
    EXPECT_EQ(rd->ComLab->x() + rd->ComLab->width() + w->BottomPanel->layout()->spacing(), rd->Panel71->x());

    struct Case { const char* name; std::string text; QString shownStart; bool cut; int lines = 1; } cases[] = {
        {"line breaks as blanks", "Cannot write  /tmp/a\nb\r\nc.ini", "Cannot write  /tmp/a b c.ini", false},
        {"a lone carriage return as a blank", "Cannot open  /tmp/a\rb.ini", "Cannot open  /tmp/a b.ini", false},
        {"a lost answer on two lines", AnswerProcessor::kNoAnswer, "Device answer not received !\nCheck IP", false, 2},
        {"services, then the channel", "Number of services 2   PSI Analyzer of Channel 1 programmed.",
         "Number of services 2\nPSI Analyzer of Channel 1 programmed.", false, 2},
        {"a long text cut", std::string(AnswerProcessor::kNoAnswer) + "  Counters erased.  " + AnswerProcessor::kNoAnswer,
         "Device answer", true, 2},
        {"thirty line breaks", std::string(30, '\n') + "x", QString(30, ' ') + "x", false}};
    auto* line = qobject_cast<StatusLabel*>(rd->ComLab.data());
    ASSERT_NE(line, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rd->setStatus(c.text);
        EXPECT_EQ(line->toolTip().toStdString(), c.cut ? c.text : "") << "before the line is painted or hovered";
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(line, &hover);
        EXPECT_TRUE(line->shownText().startsWith(c.shownStart)) << line->shownText().toStdString();
        EXPECT_EQ(line->shownText().endsWith(QChar(0x2026)), c.cut);
        EXPECT_EQ(line->toolTip().toStdString(), c.cut ? c.text : "");
        // Each line fits the status line, which the bar makes high enough for them.
        QApplication::processEvents();
        for (const QString& text : line->shownText().split('\n'))
            EXPECT_LE(line->fontMetrics().horizontalAdvance(text), line->contentsRect().width()) << text.toStdString();
        EXPECT_EQ(line->shownText().count('\n') + 1, c.lines);
        EXPECT_GE(line->contentsRect().height(), c.lines * line->fontMetrics().lineSpacing());
        EXPECT_EQ(QSize(w->width(), w->height() - w->menuBar()->height()), QSize(1000, 610));
    }
}
