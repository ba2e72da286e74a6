// The IP connection list's exchanges with the device through their answer
// steps, byte 0 picking one: the download's acknowledgement, the read-back's
// status answer (which asks for the list page whatever came back, and sends
// nothing after a lost answer) and the read-back's list answer. Only a whole
// status answer confirms the download; only a whole list page is taken as
// the device's list, printed and compared with the actual list; anything
// else changes neither list nor the editor.
// Byte 0, then a datagram as long as the link takes.
// max_len: 8193
#include <QLabel>
#include <QPlainTextEdit>

#include "AnswerHarness.h"
#include "device/ConfigPage.h"
#include "device/WaitCodes.h"

namespace {

using Datagram = std::span<const uint8_t>;
constexpr size_t kList = 1024;

// The actual list: inputs 1..60 multicast 239.192.1.n port 1234 with a comment, the ASI inputs after them.
void setActualList(TKXnet& k)
{
    std::vector<uint8_t> list(kList, ' ');
    for (int n = 1; n <= 64; ++n) {
        uint8_t* e = list.data() + 16 * (n - 1);
        const uint8_t head[8] = {239, 192, 1, static_cast<uint8_t>(n), 0x04, 0xD2, 0, 1};
        const uint8_t asi[8] = {0, 0, 0, 0, 0, static_cast<uint8_t>(n - 60), 0, 3};
        std::copy_n(n > 60 ? asi : head, 8, e);
    }
    k.IPConnTable.setSize(kList);
    std::copy(list.begin(), list.end(), k.IPConnTable.data());
}

// Inputs 1..60 whose address, port or type (two lowest bits) differ.
int differing(const uint8_t* actual, const uint8_t* device)
{
    int count = 0;
    for (int n = 0; n < 60; ++n) {
        const uint8_t* a = actual + 16 * n;
        const uint8_t* d = device + 16 * n;
        count += !std::equal(a, a + 6, d) || (a[7] & 3) != (d[7] & 3);
    }
    return count;
}

bool printable(const QString& text)
{
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != '\n') || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    TFormR& w = answers::window();
    TFormRd& rd = answers::record();
    TKXnet& k = rd.KXnet;
    ConfigPage* page = w.TabSheet1;
    QPlainTextEdit* memo = page->Memo1;
    setActualList(k);
    const std::vector<uint8_t> actual = k.IPConnTable.bytes(0, kList);
    const Datagram answer(data + 1, std::min(size - 1, kMaxDatagram));
    const int which = data[0] % 3;

    if (which == 0) {
        answers::operatorDoes([&] { w.LoadIPConnectionListButtonClick(); });
        if (k.WaitCode != wcIpConnListLoaded || k.Cmd.size() != 1314)
            __builtin_trap();
        const QString list = memo->toPlainText();
        const answers::Outcome o = answers::deliver(answer);
        const bool confirmed = answers::fullStatus(o, answer);
        if (o.sent || memo->toPlainText() != list || k.IPConnTable.bytes(0, kList) != actual ||
            (page->Label1->text() == "Device Answer received") != confirmed ||
            (answers::bgr(page->QueryLED) == 0x20B040) != confirmed)
            __builtin_trap();
        if (confirmed != (rd.ComLab->text() == "IP Connection List successfully programmed."))
            __builtin_trap();
        return 0;
    }

    answers::operatorDoes([&] { w.IPConnectionList2Click(); });
    if (k.WaitCode != wcIpConnList)
        __builtin_trap();
    if (which == 1) {
        const answers::Outcome o = answers::deliver(answer);
        // Whatever came back, the list page is asked for next; nothing after a lost answer.
        const bool asks = o.sent && k.WaitCode == wcIpConnListCompare && k.Cmd.size() == 28 && k.Cmd[22] == 0x00 &&
                          k.Cmd[23] == 0x30 && k.Cmd[27] == 0x01;
        if (asks != o.taken || (!o.taken && o.sent))
            __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> status(344, 0);
    std::copy_n("RUDiRE", 6, status.begin());
    status[21] = 0x02;
    status[22] = 0x0F;
    status[24] = 0x02;
    if (!answers::deliver(status).sent || k.WaitCode != wcIpConnListCompare)
        __builtin_trap();
    k.DeviceIPConnTable.setSize(kList);
    std::fill_n(k.DeviceIPConnTable.data(), kList, 0xEE);
    const QString before = memo->toPlainText();
    const answers::Outcome o = answers::deliver(answer);
    const bool whole = o.taken && answer.size() >= 26 + kList && std::equal(answer.begin(), answer.begin() + 6, "RUDiRE") &&
                       answer[21] == 0x02 && answer[22] == 0x0F && answer[23] == 0x01;
    const std::vector<uint8_t> device = k.DeviceIPConnTable.bytes(0, kList);
    if (o.sent || k.IPConnTable.bytes(0, kList) != actual)
        __builtin_trap();
    if (!whole) {
        if (memo->toPlainText() != before || device != std::vector<uint8_t>(kList, 0xEE))
            __builtin_trap();
        return 0;
    }
    if (!std::equal(device.begin(), device.end(), answer.begin() + 26))
        __builtin_trap();
    const QString shown = memo->toPlainText();
    const int count = differing(actual.data(), device.data());
    const QString verdict = count == 0 ? QString(" from Device are same !") : " Number of errors: " + QString::number(count);
    if (!shown.startsWith(" IP Connection List\n") || !shown.contains("\n" + verdict + "\n") || !printable(shown) ||
        !answers::startsWith(rd.ComLab->text(), "IP Connection List saved as:  "))
        __builtin_trap();
    return 0;
}
