// Help documents: the build makes both PDFs, and each source covers every node of the tree.

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <regex>

#include "TestUtil.h"
#include "ui/Navigation.h"

TEST(HelpDocuments, BothLanguagesAreMadeAndCoverEveryPage)
{
    struct Case { const char* name; const char* pdf; const char* html; };
    const Case cases[] = {{"English", "/data/Help/6203Help_a.pdf", "/help/6203Help_a.html"},
                          {"Hungarian", "/data/Help/6203Help_m.pdf", "/help/6203Help_m.html"}};
    QTreeWidget tree;
    BuildPageTree(&tree);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = testutil::readFile(std::string(RQ_SOURCE_DIR) + c.pdf);
        EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
        const std::regex pageObject(R"(/Type\s*/Page[^s])"); // a page, not the page tree /Pages
        EXPECT_GE(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), pageObject), std::sregex_iterator()), 4);
        const QString html = QString::fromStdString(testutil::readFile(std::string(RQ_SOURCE_DIR) + c.html));
        int captions = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++captions)
            EXPECT_TRUE(html.contains((*it)->text(0))) << (*it)->text(0).toStdString();
        EXPECT_EQ(captions, 23);
        EXPECT_TRUE(html.contains("rq6203-sim"));
    }
}
