#pragma once
// The program's main window, offscreen and made once for the whole run, and
// a device answer delivered to it the way the link delivers one: the link's
// receive rule stores the datagram (or refuses it: the exchange then ends
// without an answer) and the answer timer's handler runs the answer
// processor, which runs the step of the pending wait code. The device
// address names no host, so a frame a step sends ends at once, unsent; the
// harness takes that end without processing it and gives the step its next
// answer itself.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "HarnessWindow.h"
#include "TempFolder.h"
#include "device/FormRd.h"
#include "device/Frames.h"
#include "platform/Seams.h"
#include "ui/Base1.h"
#include "widgets/Palette.h"

namespace answers {

// An address that no host has: an exchange with it fails before anything is sent.
inline constexpr const char* kNoHost = "no.device";

// The operator says Yes to every question and chooses no file.
class YesDialogs : public Dialogs {
public:
    Answer ask(const std::string&, bool, int, int) override { return Answer::Yes; }
    void message(const std::string&, int, int) override {}
    std::string openFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

inline TFormR& window()
{
    static TFormR* w = [] {
        installDialogs(std::make_shared<YesDialogs>());
        installClock(std::make_shared<FixedClock>(DateParts{2026, 12, 9, 10, 30, 0, 0}));
        // The files the steps write stay in the harness's folder.
        TFormR* made = &harnessMainWindow({"IPconPGM", "PCR"});
        TFormRd& rd = *made->FormRd;
        rd.KXnet.IPaddress = kNoHost;
        QCoreApplication::sendPostedEvents();
        if (rd.busy() || rd.commandWaiting())
            std::abort();
        return made;
    }();
    return *w;
}

inline TFormRd& record() { return *window().FormRd; }

// Ends the exchange that a step started (it fails at once) without letting a
// timer run the answer processor: the harness gives the next answer itself.
inline void settle()
{
    TFormRd& rd = record();
    while (rd.link.busy()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        std::this_thread::yield();
    }
    rd.AnswerTimer->stop();
}

struct Outcome {
    bool taken = false;  // the link's receive rule took the datagram
    bool sent = false;   // the step started the next exchange
    bool polling = false; // the step switched the poll timer on
};

// One datagram as the link receives it, then the answer timer's tick. The
// frame a step sends is left in KXnet.Cmd.
inline Outcome deliver(std::span<const uint8_t> datagram)
{
    TFormRd& rd = record();
    TKXnet& k = rd.KXnet;
    const size_t size = std::min(datagram.size(), kMaxDatagram);
    k.AnswerStream.zeroFill();
    k.AnswerSize = 0;
    k.datasize = 0;
    k.Cmd.clear();
    rd.poll.ReadTimer->stop();
    Outcome o;
    o.taken = size > 0 && rd.link.Socket1UDPRead(datagram.data(), size);
    rd.AnswerTimerTimer();
    o.sent = rd.link.busy();
    o.polling = rd.poll.ReadTimer->isActive();
    settle();
    rd.poll.ReadTimer->stop();
    // Layouts and repaints the step asked for, so that none piles up over the run.
    QCoreApplication::sendPostedEvents();
    return o;
}

// The eight pages of a PAT slot as the link hands them over: whole in the
// memory image, and the last page's answer stored; a slot cut short is a read
// that failed, an exchange without an answer.
inline constexpr size_t kPatSlotBytes = 8 * 1024;
inline Outcome deliverPatSlot(std::span<const uint8_t> slot)
{
    TKXnet& k = record().KXnet;
    k.SdramImage.zeroFill();
    if (slot.size() < kPatSlotBytes) {
        k.SdramIndex = TKXnet::kReadFailed;
        return deliver({});
    }
    k.SdramImage.seek(0);
    k.SdramImage.write(slot.data(), static_cast<int64_t>(kPatSlotBytes));
    k.SdramIndex = 8;
    std::vector<uint8_t> page(kPageAnswerSize, 0);
    std::copy_n("RUDiRE", 6, page.begin());
    page[21] = 0x02;
    std::copy(slot.begin() + kPatSlotBytes - 1024, slot.begin() + kPatSlotBytes, page.end() - 1024);
    return deliver(page);
}

// A command of the operator, with its exchange ended unsent.
template <class F> void operatorDoes(F&& action)
{
    action();
    settle();
    record().poll.ReadTimer->stop();
}

// What a part of the window shows: the text, tick, value and (withLamps) the
// colour of each named component.
inline std::vector<QString> shown(const QWidget* root, bool withLamps)
{
    std::vector<QString> out;
    for (const QWidget* w : root->findChildren<const QWidget*>()) {
        // Qt's own parts of a component (a spin box's edit) have names of Qt's.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;
        QString s = w->objectName() + "=";
        if (auto* l = qobject_cast<const QLabel*>(w))
            s += l->text() + (withLamps ? "|" + lampColor(l).name() : QString());
        else if (auto* e = qobject_cast<const QLineEdit*>(w))
            s += e->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            s += QString::number(b->isChecked()) + QString::number(b->isEnabled());
        else if (auto* n = qobject_cast<const QSpinBox*>(w))
            s += QString::number(n->value());
        else if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
            s += m->toPlainText() + m->palette().color(QPalette::Base).name();
        else
            continue;
        out.push_back(s);
    }
    return out;
}

inline uint32_t bgr(const QLabel* lamp)
{
    const QColor c = lampColor(lamp);
    return static_cast<uint32_t>(c.blue()) << 16 | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.red());
}

// A whole status answer as the device's head says: frame type 2, marker 0x0F, page 0, 0x02.
inline bool fullStatus(const Outcome& o, std::span<const uint8_t> a)
{
    return o.taken && a.size() >= 344 && a[21] == 0x02 && a[22] == 0x0F && a[23] == 0x00 && a[24] == 0x02;
}

inline bool startsWith(const QString& text, const char* head) { return text.startsWith(QLatin1String(head)); }

} // namespace answers
