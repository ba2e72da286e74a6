#include "ConfigPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "device/AddressChoice.h"
#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/Routines.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "widgets/Palette.h"
#include "widgets/Pictures.h"
#include "widgets/Widgets.h"

namespace {

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& title)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    return g;
}

// The Enter key in the address field ends typing; any other key starts it.
class ComboKeys : public QObject {
public:
    ComboKeys(QObject* parent, std::function<void(bool)> onKey) : QObject(parent), onKey_(std::move(onKey)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            onKey_(key == Qt::Key_Return || key == Qt::Key_Enter);
        }
        return false;
    }

private:
    std::function<void(bool)> onKey_;
};

} // namespace

ConfigPage::ConfigPage(TFormRd& rd, QWidget* parent)
    : QWidget(parent), Panel1(makeGroup(this, "Panel1", "Device Controller")),
      Panel8(makeGroup(this, "Panel8", "Transport Stream Analyzer Input")),
      Panel62(makeGroup(this, "Panel62", "Set Device Timer")), Image9(named(new QLabel(this), "Image9")),
      StartSpeedButton(makeSpeedButton(this, "StartSpeedButton", "Start Analyses")),
      StopSpeedButton(makeSpeedButton(this, "StopSpeedButton", "Stop Analyses")),
      MeasButtons(new SpeedButtonGroup(this, SpeedButtonGroup::AllUp::Allowed)),
      CheckBox96(named(new QCheckBox("Forced Measurements", this), "CheckBox96")),
      Memo1(named(new QPlainTextEdit(this), "Memo1")), Edit2(named(new QLineEdit(this), "Edit2")),
      IPconReadOnlyCheckBox2(named(new QCheckBox("Read Only", this), "IPconReadOnlyCheckBox2")),
      CompileIPconnectionListButton(
          named(new QPushButton("Compile Input Connection List", this), "CompileIPconnectionListButton")),
      LoadIPConnectionListButton(named(new QPushButton("Load IP Connection List", this), "LoadIPConnectionListButton")),
      SetTimerButton(named(new QPushButton("Set Device Timer", Panel62), "SetTimerButton")),
      EraseCountersButton1(named(new QPushButton("Erase all of  Device Counters", Panel1), "EraseCountersButton1")),
      EraseSDRAMButton1(named(new QPushButton("Erase all of  Device SDRAM", Panel1), "EraseSDRAMButton1")),
      IPcombo(named(new QComboBox(Panel1), "IPcombo")), IPUpDown1(named(new QSpinBox(Panel1), "IPUpDown1")),
      UseKXnetCheckBox(named(new QCheckBox("Use RE-Rez", Panel1), "UseKXnetCheckBox")),
      IPcomboTimer(named(new QTimer(this), "IPcomboTimer")),
      QueryButton(named(new QPushButton("Query - Read Settings from Device", Panel1), "QueryButton")),
      ResetButton(named(new QPushButton("Device Reset", Panel1), "ResetButton")), QueryLED(makeLamp(Panel1, "QueryLED")),
      Label1(named(new QLabel("Comment:", Panel1), "Label1")),
      Label41(named(new QLabel("IP Address: ", Panel1), "Label41")),
      NameLabel(named(new QLabel("Name:", Panel1), "NameLabel")),
      TypeLabel(named(new QLabel("Type:", Panel1), "TypeLabel")),
      SrNoLabel(named(new QLabel("Serial Number:", Panel1), "SrNoLabel")),
      VerLabel(named(new QLabel("Software Version:", Panel1), "VerLabel")),
      PortComLabel(named(new QLabel(Panel1), "PortComLabel")), Edit3(named(new QLineEdit(Panel8), "Edit3")),
      StreamerQueryButton(named(new QPushButton("Query - Search TS Analyzer Input", Panel8), "StreamerQueryButton")),
      Panel26(makeLamp(Panel8, "Panel26")), Label22(named(new QLabel(Panel8), "Label22")), rd_(rd)
{
    setObjectName("TabSheet1");
    // Start and Stop may both be up: a status answer puts both up, and a
    // down button pressed again goes up and sends nothing.
    MeasButtons->add(StartSpeedButton);
    MeasButtons->add(StopSpeedButton);
    MeasButtons->putDown(StopSpeedButton);
    Image9->setFixedSize(32, 32);
    Image9->setPixmap(pictures::ImageList3(0));
    buildDeviceController();
    buildAnalyzerInput();
    rd_.processor.registerStep(wcQuery, [this] { statusAnswerStep(); });
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    Panel8->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The list is printed read-only, and the box says so until the operator unticks it.
    IPconReadOnlyCheckBox2->setChecked(true);
    auto* timer = new QHBoxLayout(Panel62);
    timer->addWidget(SetTimerButton);
    timer->addStretch(1);

    auto* measurement = new QVBoxLayout;
    measurement->addWidget(Image9, 0, Qt::AlignHCenter);
    measurement->addWidget(StartSpeedButton);
    measurement->addWidget(StopSpeedButton);

    // The timer sits under the analyzer input group, which has room to spare,
    // so the list below keeps the height.
    auto* right = new QVBoxLayout;
    right->addWidget(Panel8, 1);
    right->addWidget(Panel62);
    auto* groups = new QHBoxLayout;
    // The device controller group holds the longer texts.
    groups->addWidget(Panel1, 3);
    groups->addLayout(right, 2);
    groups->addLayout(measurement);
    groups->setAlignment(measurement, Qt::AlignTop);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(Edit2, 1);
    listButtons->addWidget(IPconReadOnlyCheckBox2);
    listButtons->addWidget(CompileIPconnectionListButton);
    listButtons->addWidget(LoadIPConnectionListButton);
    listButtons->addWidget(CheckBox96, 0, Qt::AlignRight);

    // Sub-pages hide whole groups and rows; what is left takes the room.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(groups);
    // The list takes the height the groups above do not need.
    layout->addWidget(Memo1, 1);
    layout->addLayout(listButtons);
}

void ConfigPage::buildDeviceController()
{
    IPcombo->setEditable(true);
    IPcombo->setInsertPolicy(QComboBox::NoInsert);
    IPcombo->addItems({" 10.123.13.101", " 192.168.1.101"});
    IPcombo->setEditText(" " + qs(rd_.KXnet.IPaddress));
    IPUpDown1->setRange(0, 255);
    IPUpDown1->setValue(101);
    IPcomboTimer->setInterval(500);
    IPcomboTimer->setSingleShot(true);
    for (QLabel* l : {NameLabel, TypeLabel, SrNoLabel, VerLabel, PortComLabel, Label41, Label1})
        l->setTextFormat(Qt::PlainText);
    // Device names come from the settings file and may be longer than the group is wide.
    NameLabel->setWordWrap(true);

    IPcombo->setMinimumContentsLength(15);
    IPcombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* address = new QHBoxLayout;
    address->addWidget(IPcombo, 1);
    address->addWidget(IPUpDown1);
    auto* query = new QHBoxLayout;
    query->addWidget(QueryLED);
    query->addWidget(QueryButton, 1);
    auto* reset = new QHBoxLayout;
    reset->addWidget(UseKXnetCheckBox);
    reset->addStretch(1);
    reset->addWidget(ResetButton);
    auto* erase = new QVBoxLayout;
    erase->addWidget(EraseCountersButton1);
    erase->addWidget(EraseSDRAMButton1);
    auto* box = new QVBoxLayout(Panel1);
    box->setSpacing(3);
    box->addLayout(address);
    box->addLayout(reset);
    box->addLayout(query);
    box->addLayout(erase);
    for (QLabel* l : {Label41, Label1, NameLabel, TypeLabel, SrNoLabel, VerLabel, PortComLabel})
        box->addWidget(l);
    box->addStretch(1);

    connect(QueryButton, &QPushButton::clicked, this, &ConfigPage::QueryButtonClick);
    connect(ResetButton, &QPushButton::clicked, this, &ConfigPage::ResetButtonClick);
    connect(IPUpDown1, &QSpinBox::valueChanged, this, [this] {
        // Only the operator's steps: values set from code are set under a signal blocker.
        IPUpDown1Click();
    });
    connect(IPcombo, &QComboBox::activated, this, [this] { IPcomboClick(); });
    // A shown window delivers the keys to the combo box, which hands them to its
    // line edit directly; keys sent to the line edit itself come there.
    auto* keys = new ComboKeys(this, [this](bool enter) { IPcomboKeyPress(enter); });
    IPcombo->installEventFilter(keys);
    IPcombo->lineEdit()->installEventFilter(keys);
    connect(UseKXnetCheckBox, &QCheckBox::clicked, this, &ConfigPage::UseKXnetCheckBoxClick);
    connect(IPcomboTimer, &QTimer::timeout, this, &ConfigPage::IPcomboTimerTimer);
}

void ConfigPage::buildAnalyzerInput()
{
    Edit3->setReadOnly(true);
    Edit3->setText("  " + qs(rd_.KXnet.AnalyzerIP));
    auto* query = new QHBoxLayout;
    query->addWidget(Panel26);
    query->addWidget(StreamerQueryButton, 1);
    auto* box = new QVBoxLayout(Panel8);
    box->addWidget(Edit3);
    box->addLayout(query);
    box->addWidget(Label22);
    box->addStretch(1);
    connect(StreamerQueryButton, &QPushButton::clicked, this, &ConfigPage::StreamerQueryButtonClick);
}

void ConfigPage::setComboText(const std::string& address, uint32_t colour)
{
    IPcombo->setEditText(" " + qs(address));
    QPalette p = IPcombo->palette();
    p.setColor(QPalette::Base, rgb(colour));
    IPcombo->setPalette(p);
    IPcombo->lineEdit()->setPalette(p);
    Label41->setText("IP Address: " + qs(address));
}

void ConfigPage::QueryButtonClick()
{
    TKXnet& k = rd_.KXnet;
    NameLabel->setText("Name:");
    TypeLabel->setText("Type:");
    SrNoLabel->setText("Serial Number:");
    VerLabel->setText("Software Version:");
    rd_.setStatus("Query Command to  " + k.IPaddress);
    Label41->setText("IP Address: ");
    setLampColor(QueryLED, rgb(lamp::LightGrey));
    setLampColor(rd_.findWidget<QLabel>("Panel41"), rgb(lamp::Grey));
    const std::string ip = k.IPaddress;
    rd_.startExchange(wcQuery, 500, [this, ip] { return rd_.link.StartQuery(ip); });
}

void ConfigPage::StreamerQueryButtonClick()
{
    Label22->clear();
    setLampColor(Panel26, rgb(lamp::LightGrey));
    rd_.setStatus("Query Command to  " + rd_.KXnet.AnalyzerIP + "   (Analyzer Input)");
    rd_.startExchange(wcStreamerQuery, 200, [this] { return rd_.link.StartStreamerQuery(); });
}

void ConfigPage::ResetButtonClick()
{
    TKXnet& k = rd_.KXnet;
    setLampColor(QueryLED, rgb(0xFF0000));
    Label1->setText("Comment:");
    rd_.setStatus("Reset Command to  " + k.IPaddress + "     Device Reset time: 5 sec");
    const std::string ip = k.IPaddress;
    // The answer timer keeps the interval the last exchange gave it.
    rd_.startExchange(wcReset, rd_.AnswerTimer->interval(), [this, ip] { return rd_.link.StartReset(ip); });
}

namespace {

// While an exchange is open the device address stays as it is: the address
// controls show it again and the status line says why. True when refused.
bool refuseAddressChange(TFormRd& rd, QSpinBox* hostNumber, QComboBox* address)
{
    if (!rd.busy())
        return false;
    rd.setStatus(TFormRd::kBusyText);
    {
        QSignalBlocker block(hostNumber);
        hostNumber->setValue(addressFromText(false, rd.KXnet.IPaddress).host);
    }
    address->setEditText(" " + qs(rd.KXnet.IPaddress));
    return true;
}

} // namespace

void ConfigPage::IPUpDown1Click()
{
    if (refuseAddressChange(rd_, IPUpDown1, IPcombo))
        return;
    TKXnet& k = rd_.KXnet;
    k.IPaddress = addressForHost(UseKXnetCheckBox->isChecked(), IPcombo->currentText().toStdString(),
                                 IPUpDown1->value());
    setComboText(k.IPaddress, lamp::PaleGreen);
}

void ConfigPage::IPcomboClick()
{
    if (refuseAddressChange(rd_, IPUpDown1, IPcombo))
        return;
    TKXnet& k = rd_.KXnet;
    const AddressChoice c = addressFromText(UseKXnetCheckBox->isChecked(), IPcombo->currentText().toStdString());
    {
        QSignalBlocker block(IPUpDown1);
        IPUpDown1->setValue(c.host);
    }
    k.IPaddress = c.address;
    IPcomboTimer->start();
    setComboText(k.IPaddress, lamp::Yellow);
}

void ConfigPage::IPcomboKeyPress(bool enter)
{
    if (!enter) {
        // Typing in progress.
        QPalette p = IPcombo->lineEdit()->palette();
        p.setColor(QPalette::Base, rgb(lamp::Yellow));
        IPcombo->lineEdit()->setPalette(p);
        return;
    }
    if (refuseAddressChange(rd_, IPUpDown1, IPcombo))
        return;
    TKXnet& k = rd_.KXnet;
    const AddressChoice c = addressFromText(false, IPcombo->currentText().toStdString());
    k.IPaddress = c.address;
    {
        QSignalBlocker block(IPUpDown1);
        IPUpDown1->setValue(c.host);
    }
    setComboText(k.IPaddress, lamp::PaleGreen);
}

void ConfigPage::UseKXnetCheckBoxClick()
{
    if (refuseAddressChange(rd_, IPUpDown1, IPcombo)) {
        // The network the address is in stays as it was, and so does the box.
        QSignalBlocker block(UseKXnetCheckBox);
        UseKXnetCheckBox->setChecked(!UseKXnetCheckBox->isChecked());
        return;
    }
    TKXnet& k = rd_.KXnet;
    const std::string first = IPcombo->count() > 0 ? IPcombo->itemText(0).toStdString() : std::string();
    k.IPaddress = addressForHost(UseKXnetCheckBox->isChecked(), first, IPUpDown1->value());
    setComboText(k.IPaddress, lamp::Pale);
}

void ConfigPage::IPcomboTimerTimer()
{
    IPcomboTimer->stop();
    IPcombo->setEditText(" " + qs(rd_.KXnet.IPaddress));
    QPalette p = IPcombo->palette();
    p.setColor(QPalette::Base, rgb(lamp::PaleGreen));
    IPcombo->setPalette(p);
    IPcombo->lineEdit()->setPalette(p);
}

void ConfigPage::statusAnswerStep()
{
    TKXnet& k = rd_.KXnet;
    StatusAnswer s;
    // Only a whole status answer is shown; anything else leaves the fields as they were.
    if (!readStatusAnswer(k.AnswerStream.data(), static_cast<size_t>(k.AnswerSize.load()), s)) {
        Label1->setText("False Answer received !");
        rd_.setStatus("False answer received !", TFormRd::StatusSource::LinkFailure);
        return;
    }
    Label1->setText("Device Answer received");
    Label41->setText("IP Address: " + qs(k.IPaddress));
    showStatusAnswer(s);
    showMeasurementState(s.running());
    emit statusAnswerShown(s);
}

void ConfigPage::showStatusAnswer(const StatusAnswer& s)
{
    TKXnet& k = rd_.KXnet;
    VerLabel->setText("Software Version: \t" + qs(versionText(s.swMajor, s.swMinor)));
    const std::string name = rd_.deviceNames.nameOf(s.deviceType);
    deviceType = s.deviceType;
    TypeLabel->setText("Type: \t\t\tKX-" + QString::number(s.deviceType));
    NameLabel->setText("Name: \t" + QString::fromLatin1(name.c_str()));
    serialNumber = s.serialNumber;
    SrNoLabel->setText("Serial Number: \t\t" + qs(FormatThousands(s.serialNumber)));
    k.AnalyzerIP = DottedText(s.analyzerIp);
    Edit3->setText("  " + qs(k.AnalyzerIP));
}

void ConfigPage::showMeasurementState(bool running)
{
    rd_.KXnet.MeasRunning = running;
    Image9->show();
    StartSpeedButton->show();
    StopSpeedButton->show();
    Image9->setPixmap(pictures::ImageList3(running ? 1 : 0));
    {
        QSignalBlocker a(StartSpeedButton), b(StopSpeedButton);
        StartSpeedButton->setChecked(false);
        StopSpeedButton->setChecked(false);
    }
    StartSpeedButton->setEnabled(!running);
    StopSpeedButton->setEnabled(running);
    if (running)
        rd_.poll.ReadTimer->start();
    else
        rd_.poll.ReadTimer->stop();
}
