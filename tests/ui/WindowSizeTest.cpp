// The client area stays 1000 x 610 whatever the status line, the lamps and
// the page labels hold, on every page.

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "WindowFixture.h"
#include "device/AnswerProcessor.h"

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
