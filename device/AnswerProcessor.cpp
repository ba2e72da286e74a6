#include "AnswerProcessor.h"

#include <QLabel>
#include <QTimer>
#include <exception>

#include "device/FormRd.h"
#include "device/Frames.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "widgets/Palette.h"

namespace {

constexpr ComponentName<QLabel> kGroupLamps[] = {"Panel29", "Panel31", "Panel33", "Panel35", "Panel37", "Panel39",
                                                 "Panel43", "Panel45", "Panel47", "Panel54", "Panel94", "Panel22"};
constexpr ComponentName<QLabel> kPageLamps[] = {"Panel64", "Panel55", "Panel25", "Panel76",
                                                "Panel2",  "Panel3",  "Panel69"};

} // namespace

AnswerProcessor::AnswerProcessor(TFormRd& rd, QObject* parent) : QObject(parent), rd_(rd) {}

void AnswerProcessor::registerStep(int waitCode, Step step) { steps_[waitCode] = std::move(step); }

void AnswerProcessor::addNoAnswerListener(NoAnswerListener listener)
{
    noAnswerListeners_.push_back(std::move(listener));
}

void AnswerProcessor::tellNoAnswer()
{
    const int code = rd_.KXnet.WaitCode;
    for (const NoAnswerListener& listener : noAnswerListeners_)
        listener(code);
}

void AnswerProcessor::colourLampGroups(uint32_t colour, bool withPageLamps)
{
    setLampColor(rd_.findWidget<QLabel>("QueryLED"), rgb(colour));
    for (ComponentName<QLabel> name : kGroupLamps)
        setLampColor(rd_.findWidget<QLabel>(name), rgb(colour));
    if (withPageLamps)
        for (ComponentName<QLabel> name : kPageLamps)
            setLampColor(rd_.findWidget<QLabel>(name), rgb(colour));
}

void AnswerProcessor::hideMeasurementImage()
{
    if (QWidget* image = rd_.findWidget<QWidget>("Image9"))
        image->hide();
}

void AnswerProcessor::ProcessDeviceAnswer()
{
    TKXnet& k = rd_.KXnet;
    if (k.WaitCode == wcStreamerQuery) {
        analyzerInputCheck();
        return;
    }
    const int32_t size = k.datasize;
    if (size < 0) {
        networkFailure();
        tellNoAnswer();
        return;
    }
    if (k.WaitCode == wcReset) {
        resetFinished();
        return;
    }
    if (size == 0) {
        noAnswer();
        tellNoAnswer();
        return;
    }
    headChecks();
    dispatch();
}

void AnswerProcessor::analyzerInputCheck()
{
    TKXnet& k = rd_.KXnet;
    QLabel* lamp = rd_.findWidget<QLabel>("Panel26");
    QLabel* comment = rd_.findWidget<QLabel>("Label22");
    auto say = [&](const char* text) {
        if (comment)
            comment->setText(text);
    };
    const int32_t size = k.datasize;
    if (size < 0) {
        setLampColor(lamp, rgb(lamp::Yellow));
        const std::string text = networkFailureText();
        say(text.c_str());
        rd_.setStatus(text, TFormRd::StatusSource::LinkFailure);
        return;
    }
    if (size == 0) {
        setLampColor(lamp, rgb(lamp::Red));
        rd_.setStatus(kNoAnswer, TFormRd::StatusSource::LinkFailure);
        say("Device answer not received !");
        hideMeasurementImage();
        return;
    }
    // Bytes 22..25 are 0F 00 02 00 in the status answer of an unlocked analyzer input.
    const uint8_t* a = k.AnswerStream.data();
    const bool ok = k.AnswerSize >= 26 && a[22] == 0x0F && a[23] == 0x00 && a[24] == 0x02 && a[25] == 0x00;
    if (ok) {
        setLampColor(lamp, rgb(lamp::Green));
        rd_.setStatus("Analyzer Input Unlocked");
        say("Device Answer received - OK");
        // The same answer is shown as a status answer 300 ms later.
        k.WaitCode = wcQuery;
        rd_.AnswerTimer->setInterval(300);
        rd_.AnswerTimer->start();
    } else {
        setLampColor(lamp, rgb(lamp::Orange));
        rd_.setStatus("False answer received !", TFormRd::StatusSource::LinkFailure);
        say("False Answer received !");
    }
}

std::string AnswerProcessor::portInUseText(int port)
{
    return "UDP port " + std::to_string(port) + " is in use by another program";
}

// A port held by another program is no network failure: it is named, so
// that the operator can close that program or choose another port.
std::string AnswerProcessor::networkFailureText() const
{
    const int port = rd_.link.portInUse();
    return port ? portInUseText(port) : kNoNetwork;
}

std::string AnswerProcessor::networkFailureLampText() const
{
    const int port = rd_.link.portInUse();
    return port ? "UDP port " + std::to_string(port) + " in use" : "Cannot connect to Network!";
}

void AnswerProcessor::keepLampsBeforeFailure()
{
    // A run of failures keeps what the lamps showed before the first of them.
    if (!beforeFailure_.empty())
        return;
    std::vector<QLabel*> lamps = {rd_.Panel77, rd_.findWidget<QLabel>("QueryLED"), rd_.findWidget<QLabel>("Panel41"),
                                  rd_.findWidget<QLabel>("Label1")};
    for (ComponentName<QLabel> name : kGroupLamps)
        lamps.push_back(rd_.findWidget<QLabel>(name));
    for (ComponentName<QLabel> name : kPageLamps)
        lamps.push_back(rd_.findWidget<QLabel>(name));
    for (QLabel* lamp : lamps)
        if (lamp)
            beforeFailure_.push_back({lamp, lamp->palette(), lamp->autoFillBackground(), lamp->text(), {}, false, {}});
}

void AnswerProcessor::noteLampsAfterFailure()
{
    for (LampState& kept : beforeFailure_)
        if (kept.lamp) {
            kept.failedPalette = kept.lamp->palette();
            kept.failedFilled = kept.lamp->autoFillBackground();
            kept.failedText = kept.lamp->text();
        }
}

void AnswerProcessor::restoreLampsAfterFailure()
{
    for (const LampState& kept : beforeFailure_) {
        if (!kept.lamp || kept.lamp->palette() != kept.failedPalette ||
            kept.lamp->autoFillBackground() != kept.failedFilled || kept.lamp->text() != kept.failedText)
            continue;
        kept.lamp->setAutoFillBackground(kept.filled);
        kept.lamp->setPalette(kept.palette);
        kept.lamp->setText(kept.text);
    }
    beforeFailure_.clear();
}

void AnswerProcessor::networkFailure()
{
    keepLampsBeforeFailure();
    setLamp(rd_.Panel71, rgb(lamp::Yellow), qs(networkFailureLampText()));
    setLamp(rd_.Panel77, rgb(lamp::Grey), "Measurements");
    setLampColor(rd_.findWidget<QLabel>("Panel41"), rgb(lamp::Yellow));
    colourLampGroups(lamp::Yellow, true);
    rd_.setStatus(networkFailureText(), TFormRd::StatusSource::LinkFailure);
    hideMeasurementImage();
    noteLampsAfterFailure();
}

void AnswerProcessor::resetFinished()
{
    setLampColor(rd_.findWidget<QLabel>("QueryLED"), rgb(lamp::LightGrey));
    setLamp(rd_.Panel71, rgb(lamp::LightGrey), "Communication");
    rd_.setStatus("Reset Process finished");
    hideMeasurementImage();
}

void AnswerProcessor::noAnswer()
{
    keepLampsBeforeFailure();
    setLamp(rd_.Panel71, rgb(lamp::RedComm), "Device Answer not received !");
    setLamp(rd_.Panel77, rgb(lamp::Grey), "Measurements:");
    rd_.setStatus(kNoAnswer, TFormRd::StatusSource::LinkFailure);
    setLampColor(rd_.findWidget<QLabel>("Panel41"), rgb(lamp::Red));
    colourLampGroups(lamp::Red, true);
    if (QLabel* comment = rd_.findWidget<QLabel>("Label1"))
        comment->setText("Device Answer not received !");
    hideMeasurementImage();
    noteLampsAfterFailure();
}

void AnswerProcessor::headChecks()
{
    const TKXnet& k = rd_.KXnet;
    const uint8_t* a = k.AnswerStream.data();
    const size_t size = static_cast<size_t>(k.AnswerSize.load());
    if (!answerTypeOk(a, size)) {
        setLamp(rd_.Panel71, rgb(lamp::YellowGreen), "Communication: False Answer");
        return;
    }
    if (size >= 25 && a[22] == 0x0F && a[23] == 0x00 && a[24] == 0x02 && !isFullStatusAnswer(a, size)) {
        // A status answer cut short is a failed answer: none of its fields is read.
        setLamp(rd_.Panel71, rgb(lamp::YellowGreen), "Communication: False Answer");
        return;
    }
    // The device answers again: what the lamps and the status line said of
    // a failure of the link is no longer true.
    restoreLampsAfterFailure();
    rd_.answerArrivedWhole();
    setLamp(rd_.Panel71, rgb(lamp::GreenComm), "Communication: OK");
    if (!isFullStatusAnswer(a, size))
        return;
    showStatusLamps(measurementsRunning(a[283]));
    setLampColor(rd_.findWidget<QLabel>("Panel41"), rgb(lamp::DarkGreen));
    colourLampGroups(lamp::LightGreen, false);
    setLampColor(rd_.findWidget<QLabel>("QueryLED"), rgb(lamp::Green));
    if (QLabel* comment = rd_.findWidget<QLabel>("Label1"))
        comment->setText("Device Answer received");
}

void AnswerProcessor::showStatusLamps(bool running)
{
    // Whichever operation asked for it, a whole status answer tells the
    // device's measurement state: the poll loop and the pages act on it.
    rd_.KXnet.MeasRunning = running;
    setLamp(rd_.Panel71, rgb(lamp::GreenComm), "Communication: OK");
    if (running)
        setLamp(rd_.Panel77, rgb(lamp::GreenComm), "Measurements: Running");
    else
        setLamp(rd_.Panel77, rgb(lamp::OrangeRed), "Measurements: Stopped");
}

void AnswerProcessor::dispatch()
{
    const int code = rd_.KXnet.WaitCode;
    auto it = steps_.find(code);
    if (it == steps_.end()) {
        if (isKnownWaitCode(code))
            rd_.setStatus(waitCodeOperation(code) + ": answer step not built yet", TFormRd::StatusSource::Failure);
        return;
    }
    try {
        it->second();
    } catch (const std::exception& e) {
        // A failing step ends this answer run; the wait code stays as it was.
        rd_.setStatus(std::string("Answer processing failed: ") + e.what(), TFormRd::StatusSource::Failure);
    }
}
