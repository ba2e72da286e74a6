#include "TableSectionPage.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TableSectionPage::TableSectionPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Memo9(new QPlainTextEdit(this)), rd_(rd)
{
    setObjectName("TabSheet14");
    Memo9->setObjectName("Memo9");
    Memo9->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo9->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Memo9);
}
