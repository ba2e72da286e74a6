// The client area stays 1000 x 610 whatever the status line, the lamps and
// the page labels hold, on every page.

#include <QApplication>
#include <QHelpEvent>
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

TEST_F(WindowTest, StatusLineTakesTheBarLessThePanelsAndShowsOneLine)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    TFormRd* rd = w->FormRd;
    // Each panel is as wide as the widest text it shows, and no wider.
    struct Panel {
        const char* name;
        QLabel* label;
        std::vector<const char*> texts;
    } panels[] = {
        {"communication", rd->Panel71, {"Device Answer not received !", "Communication: False Answer"}},
        {"measurements", rd->Panel77, {"Measurements: Running", "Measurements: Stopped"}},
        {"time", rd->Panel20, {"  PC Time: 2026-12-31  23:59:59", " Device Time:  2026-12-31  23:59:59"}},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.name);
        int widest = 0;
        for (const char* text : p.texts) {
            QLabel probe(text);
            probe.setFrameStyle(p.label->frameStyle());
            probe.setMargin(p.label->margin());
            widest = std::max(widest, probe.sizeHint().width());
        }
        EXPECT_EQ(p.label->width(), widest);
    }
    // The status line takes the rest of the bar.
    EXPECT_EQ(rd->ComLab->x(), 0);
    EXPECT_GE(rd->ComLab->width(), 1000 - 6 - 4 * 3 - rd->Panel71->width() - rd->Panel77->width() -
                                        rd->Panel20->width() - rd->Gauge4->width());

    const std::string noAnswer = AnswerProcessor::kNoAnswer;
    struct Case {
        const char* name;
        std::string text;
        QString shownStart;
        bool cut;
    } cases[] = {
        {"a short text whole", "Device Counters erased.", "Device Counters erased.", false},
        {"line breaks as blanks", "Cannot write  /tmp/a\nb\r\nc.ini", "Cannot write  /tmp/a b c.ini", false},
        {"a long text cut at its end", noAnswer + "  Device Counters erased.", "Device answer not received !", true},
        {"thirty line breaks", std::string(30, '\n') + "x", QString(30, ' ') + "x", false},
    };
    auto* line = qobject_cast<StatusLabel*>(rd->ComLab.data());
    ASSERT_NE(line, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rd->setStatus(c.text);
        QApplication::processEvents();
        // The operator rests the pointer on the line.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(line, &hover);
        EXPECT_TRUE(line->shownText().startsWith(c.shownStart)) << line->shownText().toStdString();
        EXPECT_EQ(line->shownText().endsWith(QChar(0x2026)), c.cut);
        EXPECT_EQ(line->toolTip().toStdString(), c.cut ? c.text : "");
        EXPECT_EQ(w->width(), 1000);
        EXPECT_EQ(w->height() - w->menuBar()->height(), 610);
    }
}
