#include "FormRd.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "platform/Seams.h"
#include "widgets/StatusLabel.h"

TFormRd::TFormRd(QObject* parent)
    : QObject(parent), link(KXnet), processor(*this), poll(*this), AnswerTimer(new QTimer(this)),
      ComLab(new StatusLabel), Panel71(new QLabel), Panel77(new QLabel), Panel20(new QLabel), Gauge4(new QProgressBar)
{
    setObjectName("FormRd");
    AnswerTimer->setObjectName("AnswerTimer");
    AnswerTimer->setSingleShot(true);
    connect(AnswerTimer, &QTimer::timeout, this, &TFormRd::AnswerTimerTimer);
    // The end of an exchange enables AnswerTimer; the answer is processed when it fires.
    connect(&link, &Link::exchangeDone, this, [this] { AnswerTimer->start(); });

    ComLab->setObjectName("ComLab");
    Panel71->setObjectName("Panel71");
    Panel71->setText("Communication");
    Panel77->setObjectName("Panel77");
    Panel77->setText("Measurements");
    Panel20->setObjectName("Panel20");
    Gauge4->setObjectName("Gauge4");
    Gauge4->setRange(0, 10);
    Gauge4->setValue(0);
    Gauge4->setTextVisible(false);

    KXnet.IPaddress = "127.0.0.2";
    KXnet.portCom = 64947;
}

TFormRd::~TFormRd()
{
    // A command still waiting for the link is not sent once the program closes.
    waiting_ = nullptr;
    link.shutdown();
    // Widgets that the main window did not take over are ours to free.
    for (QWidget* w : std::initializer_list<QWidget*>{ComLab, Panel71, Panel77, Panel20, Gauge4})
        if (w && !w->parent())
            delete w;
}

void TFormRd::FormCreate()
{
    CreateKXnetBuffers(KXnet);
    KXnet.ProgramDir = QDir::currentPath().toStdString();
    KXnet.SettingsFile = KXnet.ProgramDir + "/Settings/RQ6203a.ini";
    // A file that could not be read stays named in the status line, whatever
    // the loads after it write there.
    StatusNote failed;
    const auto keep = [&failed](const StatusNote& note) {
        if (!note.empty() && failed.line.find(note.line) == std::string::npos)
            failed.append(note);
    };
    // The settings load among the start-up loads names a settings file that cannot be read.
    LoadDeviceNames();
    for (auto& load : startupLoads)
        keep(load());
    if (!failed.empty())
        showStatus(failed);
}

bool TFormRd::LoadDeviceNames()
{
    deviceNames = DeviceNames(KXnet.SettingsFile);
    return deviceNames.ok();
}

void TFormRd::AnswerTimerTimer()
{
    AnswerTimer->stop();
    ++answerRuns_;
    processor.ProcessDeviceAnswer();
    --answerRuns_;
    // A sequence that the answer chained keeps the link; otherwise it is free
    // now, and an operator's command that waited for it goes out.
    if (answerRuns_ == 0 && waiting_ && !busy()) {
        const std::function<void()> command = std::move(waiting_);
        waiting_ = nullptr;
        command();
    }
}

bool TFormRd::busy() const { return link.busy() || AnswerTimer->isActive(); }

bool TFormRd::confirmInputErase(const std::string& question, int ch)
{
    if (theDialogs().ask(question, false, 300, 400) != Dialogs::Answer::Yes) {
        setStatus(" ");
        return false;
    }
    if (!isDeviceInput(ch)) {
        setStatus(notAnInputText(ch));
        return false;
    }
    return true;
}

void TFormRd::setStatus(const std::string& text, StatusSource source)
{
    if (!ComLab)
        return;
    if (source == StatusSource::Poll && statusSource_ != StatusSource::Poll && !ComLab->text().trimmed().isEmpty())
        return;
    statusSource_ = source == StatusSource::Start ? StatusSource::Poll : source;
    ComLab->setText(QString::fromStdString(text));
    // The whole text is at hand the moment it is cut, not only once the line was painted.
    if (auto* line = qobject_cast<StatusLabel*>(ComLab.data()))
        line->updateToolTip();
}

void TFormRd::showStatus(const StatusNote& note, StatusSource source)
{
    setStatus(note.line, source);
    auto* line = qobject_cast<StatusLabel*>(ComLab.data());
    if (line && line->text() == QString::fromStdString(note.line))
        line->setWholeText(QString::fromStdString(note.whole));
}

void TFormRd::operatorStarts()
{
    // Steps that an answer chains belong to the exchange that started them.
    if (answerRuns_ == 0 && (statusSource_ == StatusSource::Failure || statusSource_ == StatusSource::LinkFailure))
        setStatus("");
}

void TFormRd::answerArrivedWhole()
{
    // The line goes back to idle, and the poll's texts may fill it again.
    if (statusSource_ == StatusSource::LinkFailure)
        setStatus(kIdleText, StatusSource::Start);
}

void TFormRd::StepActivityGauge()
{
    gaugeStep_ = gaugeStep_ + 1 >= 11 ? 1 : gaugeStep_ + 1;
    if (!Gauge4)
        return;
    // The bar would repaint the window at once, inside the step that moves it,
    // and again when the window is next painted: with updates held off it is
    // painted once, with the rest of the window.
    Gauge4->setUpdatesEnabled(false);
    Gauge4->setValue(gaugeStep_);
    Gauge4->setUpdatesEnabled(true);
}

bool TFormRd::runCommand(std::function<void()> command)
{
    operatorStarts();
    if (!busy() && !waiting_) {
        command();
        return true;
    }
    if (waiting_) {
        setStatus(kBusyText);
        return false;
    }
    // The command's own text, shown again when it goes out.
    const std::string text = ComLab ? ComLab->text().toStdString() : std::string();
    waiting_ = [this, text, command = std::move(command)] {
        setStatus(text);
        command();
    };
    setStatus(text + kWaitText);
    return true;
}

bool TFormRd::startExchange(int waitCode, int answerIntervalMs, const std::function<bool()>& start,
                            bool operatorCommand)
{
    if (operatorCommand)
        operatorStarts();
    // The wait code of an open exchange must stay: its answer has not been processed yet.
    if (busy()) {
        if (!operatorCommand)
            return false;
        return runCommand([this, waitCode, answerIntervalMs, start] { startExchange(waitCode, answerIntervalMs, start); });
    }
    KXnet.WaitCode = waitCode;
    AnswerTimer->setInterval(answerIntervalMs);
    return start();
}

bool TFormRd::sendCommand(int waitCode, int answerIntervalMs, const Bytes& frame, SendKind kind)
{
    // The frame of an open exchange is still being sent: this one waits with its own copy.
    if (busy())
        return runCommand(
            [this, waitCode, answerIntervalMs, frame, kind] { sendCommand(waitCode, answerIntervalMs, frame, kind); });
    KXnet.Cmd = frame;
    const std::string ip = KXnet.IPaddress;
    return startExchange(waitCode, answerIntervalMs,
                         [this, ip, kind] { return kind == SendKind::Load1 ? link.StartLoad1(ip) : link.StartSendTo(ip); });
}
