#pragma once
// A main window built the way the program builds it, for the window tests.

#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/ScriptedDialogs.h"
#include "common/TestUtil.h"
#include "platform/Seams.h"
#include "ui/Base1.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = std::make_shared<ScriptedDialogs>();
        installDialogs(dialogs);
        w = std::make_unique<TFormR>();
        w->FormCreate();
        // Nothing of a test may reach a real device port.
        kx().portCom = testutil::freeUdpPort();
        w->FormRd->link.answerWaitMs = 50;
    }
    void TearDown() override { w.reset(); }

    TKXnet& kx() { return w->FormRd->KXnet; }
    PollLoop& poll() { return w->FormRd->poll; }

    // Tab sheets whose tab is visible, by number.
    std::set<int> visibleSheets() const
    {
        std::set<int> out;
        for (int n = 1; n <= 20; ++n)
            if (w->PageControl1->isTabVisible(w->PageControl1->indexOf(w->sheet(n))))
                out.insert(n);
        return out;
    }
    std::string tabTitle(int sheet) const
    {
        return w->PageControl1->tabText(w->PageControl1->indexOf(w->sheet(sheet))).toStdString();
    }
    int activeSheet() const
    {
        for (int n = 1; n <= 20; ++n)
            if (w->PageControl1->currentWidget() == w->sheet(n))
                return n;
        return 0;
    }
    QTreeWidgetItem* node(const QString& text) const
    {
        auto found = w->TreeView2->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Selects a node the way the operator does: the tree's current item changes.
    void choose(const QString& text)
    {
        QTreeWidgetItem* item = node(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        w->TreeView2->setCurrentItem(item);
    }
    bool selectorShown() const { return !w->Panel60->isHidden(); }

    std::shared_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TFormR> w;
};
