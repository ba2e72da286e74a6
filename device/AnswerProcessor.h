#pragma once
// The one place where the result of every exchange is handled: classify the
// outcome and the answer head, report it on the lamps and the status line,
// then run the answer step that the pending wait code names. Pages register
// the steps of their wait codes, so this code never depends on a page.

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QLabel;
class TFormRd;

class AnswerProcessor : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit AnswerProcessor(TFormRd& rd, QObject* parent = nullptr);

    // A page registers the answer step of a wait code (a later registration replaces the earlier).
    void registerStep(int waitCode, Step step);
    bool hasStep(int waitCode) const { return steps_.count(waitCode) != 0; }
    // Called after the report of an exchange that got no answer (lost, or no
    // network), with its wait code: no answer step runs then, so a sequence
    // that waits for one learns here that it will not come.
    using NoAnswerListener = std::function<void(int waitCode)>;
    void addNoAnswerListener(NoAnswerListener listener);

    void ProcessDeviceAnswer();
    // The lamps of a whole status answer: communication OK, measurements
    // running or stopped; KXnet.MeasRunning follows the same state.
    void showStatusLamps(bool running);

    // Texts of the status line.
    static constexpr const char* kNoAnswer = "Device answer not received !      Check IP address and cable !";
    static constexpr const char* kNoNetwork = "Cannot connect to Network !";
    // The status line's text when the link's local port is held by another program.
    static std::string portInUseText(int port);

private:
    void analyzerInputCheck();
    void networkFailure();
    // What the status line and a lamp say of an exchange that could not use the network.
    std::string networkFailureText() const;
    std::string networkFailureLampText() const;
    void resetFinished();
    void noAnswer();
    void tellNoAnswer();
    void headChecks();
    void dispatch();
    // The device settings group lamps and the page lamps, coloured together.
    void colourLampGroups(uint32_t rgb, bool withPageLamps);
    void hideMeasurementImage();
    // The lamps a failure of the link colours, and the device page's comment,
    // as they were before it; put back when an answer arrives whole, each
    // only while it still shows what the failure left (a command sent since
    // has made it its own).
    void keepLampsBeforeFailure();
    void noteLampsAfterFailure();
    void restoreLampsAfterFailure();
    struct LampState {
        QPointer<QLabel> lamp;
        QPalette palette;
        bool filled;
        QString text;
        QPalette failedPalette;
        bool failedFilled = false;
        QString failedText;
    };
    std::vector<LampState> beforeFailure_;

    TFormRd& rd_;
    std::map<int, Step> steps_;
    std::vector<NoAnswerListener> noAnswerListeners_;
};
