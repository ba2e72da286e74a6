#include "ConfigPage.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/Widgets.h"

namespace {

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

ConfigPage::ConfigPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel1(makeGroup(this, "Panel1", "Device Controller")),
      Panel8(makeGroup(this, "Panel8", "Transport Stream Analyzer Input")),
      Panel62(makeGroup(this, "Panel62", "Set Device Timer")), Image9(named(new QLabel(this), "Image9")),
      StartSpeedButton(makeSpeedButton(this, "StartSpeedButton", "Start Analyses")),
      StopSpeedButton(makeSpeedButton(this, "StopSpeedButton", "Stop Analyses")), MeasButtons(new SpeedButtonGroup(this)),
      CheckBox96(named(new QCheckBox("Forced Measurements", this), "CheckBox96")),
      Memo1(named(new QPlainTextEdit(this), "Memo1")), Edit2(named(new QLineEdit(this), "Edit2")),
      IPconReadOnlyCheckBox2(named(new QCheckBox("Read Only", this), "IPconReadOnlyCheckBox2")),
      CompileIPconnectionListButton(
          named(new QPushButton("Compile Input Connection List", this), "CompileIPconnectionListButton")),
      LoadIPConnectionListButton(named(new QPushButton("Load IP Connection List", this), "LoadIPConnectionListButton")),
      rd_(rd)
{
    setObjectName("TabSheet1");
    MeasButtons->add(StartSpeedButton);
    MeasButtons->add(StopSpeedButton);
    MeasButtons->putDown(StopSpeedButton);
    Image9->setFixedSize(32, 32);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    Panel8->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    Panel62->setMinimumHeight(60);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* measurement = new QVBoxLayout;
    measurement->addWidget(Image9, 0, Qt::AlignHCenter);
    measurement->addWidget(StartSpeedButton);
    measurement->addWidget(StopSpeedButton);

    auto* groups = new QHBoxLayout;
    groups->addWidget(Panel1, 1);
    groups->addWidget(Panel8, 1);
    groups->addLayout(measurement);
    groups->setAlignment(measurement, Qt::AlignTop);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(Edit2, 1);
    listButtons->addWidget(IPconReadOnlyCheckBox2);
    listButtons->addWidget(CompileIPconnectionListButton);
    listButtons->addWidget(LoadIPConnectionListButton);
    listButtons->addWidget(CheckBox96, 0, Qt::AlignRight);

    // Sub-pages hide whole rows; the rows left take the room.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(groups);
    layout->addWidget(Panel62);
    layout->addWidget(Memo1);
    layout->addLayout(listButtons);
}
