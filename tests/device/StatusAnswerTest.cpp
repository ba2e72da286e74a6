/*
 * Checks how a status answer is parsed and how the parsed answer reaches the window. `Answer`
 * builds a byte buffer by hand and places each field at its position with big-endian helpers.
 * `readStatusAnswer` is then tested for field values, for the collector mode it derives and for
 * refusing short answers or a changed head. The `StatusOnPages` fixture writes such buffers into
 * the form's answer stream and runs the answer timer handler. It then compares every widget listed
 * in `kShown`, and the measurement state, against two answers whose fields all differ.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <gtest/gtest.h>
#include <memory>

#include "TestUtil.h"
#include "analysis/SampleCapturePage.h"
#include "device/ConfigPage.h"
#include "device/StatusAnswer.h"
#include "device/WaitCodes.h"
#include "ui/Base1.h"
#include "widgets/Pictures.h"

namespace {

// A status answer laid out by hand: head, then fields at their datagram positions.
struct Answer {
    // 344 bytes is the shortest length `readStatusAnswer` accepts: the refusal test shows 343 is
    // turned down. Fields a test does not set stay zero.
    std::vector<uint8_t> b = std::vector<uint8_t>(344, 0);
    Answer()
    {
        // The first 21 characters are copied without the string's terminating NUL. Together with
        // bytes 21..24 they form the head that `readStatusAnswer` checks, since flipping a bit in
        // any of bytes 21 to 24 makes it refuse the answer.
        const char head[] = "RUDiRE_Norvatelix-Net";
        std::copy(head, head + 21, b.begin());
        b[21] = 0x02;
        b[22] = 0x0F;
        b[23] = 0x00;
        b[24] = 0x02;
    }
    // Writes most significant byte first; for example 6203 (0x183B) gives b[pos]=0x18 and
    // b[pos+1]=0x3B.
    void u16(size_t pos, uint16_t v)
    {
        b[pos] = static_cast<uint8_t>(v >> 8);
        b[pos + 1] = static_cast<uint8_t>(v);
    }
    // Builds a 32-bit big-endian write from two u16 calls, so 0xC0A80101 is laid down as C0 A8 01
    // 01.
    void u32(size_t pos, uint32_t v)
    {
        u16(pos, static_cast<uint16_t>(v >> 16));
        u16(pos + 2, static_cast<uint16_t>(v));
    }
    // Copies the listed bytes in order from pos onward; used for MAC addresses and the 4-byte
    // collector blocks.
    void bytes(size_t pos, std::initializer_list<uint8_t> v) { std::copy(v.begin(), v.end(), b.begin() + pos); }
};

} // namespace

TEST(StatusAnswer, FieldsAtTheirPositions)
{
    Answer a;
    // Bytes 26 and 27 hold the two version parts; `versionText` pads the second to two digits, so
    // 2 and 5 read "2.05" and 2 and 12 read "2.12".
    a.b[26] = 2;
    a.b[27] = 5;
    a.u16(156, 6203);
    a.u32(158, 1234567);
    a.b[163] = 0x05;
    // A state byte of 1 with a used byte of 0 gives a gateway whose state is 1 while used reads
    // false.
    a.b[218] = 0x01;
    a.b[219] = 0x00;
    a.u32(226, 0xC0A80101);
    a.u32(230, 0xFFFFFF00);
    // Six bytes from 252 form the control MAC; the test checks the first (0xA0) and the last
    // (0xA5).
    for (int i = 0; i < 6; ++i)
        a.b[252 + i] = static_cast<uint8_t>(0xA0 + i);
    a.u32(258, 0x0A7B0D65);
    // An ARP time of 300 comes back from `reportSeconds` as 255, while 0 stays 0.
    a.u16(264, 300);
    a.u32(274, 0x0A7B0D66);
    a.u16(280, 0);
    // Byte 283 at 0x02 sets bit 1, which `running()` counts as running.
    a.b[283] = 0x02;
    // Collector 0 occupies bytes 292..295; from 0x80, 0x05, 0x40, 0x64 the test expects enabled,
    // channel 6, PID 100 (0x64), all PIDs off, ring buffer on and mode 3.
    a.b[292] = 0x80;
    a.b[293] = 0x05;
    a.b[294] = 0x40;
    a.b[295] = 0x64;
    a.u16(342, 120);

    StatusAnswer s;
    ASSERT_TRUE(readStatusAnswer(a.b.data(), a.b.size(), s));
    EXPECT_EQ(versionText(s.swMajor, s.swMinor), "2.05");
    EXPECT_EQ(versionText(2, 12), "2.12");
    EXPECT_EQ(s.deviceType, 6203);
    EXPECT_EQ(s.serialNumber, 1234567u);
    EXPECT_EQ(s.analyzerInputConfig, 0x05);
    EXPECT_EQ(s.controlGateway.state, 1);
    EXPECT_FALSE(s.controlGateway.used);
    EXPECT_EQ(s.controlGateway.ip, 0xC0A80101u);
    EXPECT_EQ(s.controlGateway.mask, 0xFFFFFF00u);
    EXPECT_EQ(s.controlMac[0], 0xA0);
    EXPECT_EQ(s.controlMac[5], 0xA5);
    EXPECT_EQ(s.controlIp, 0x0A7B0D65u);
    EXPECT_EQ(reportSeconds(s.controlArpTime), 255);
    EXPECT_EQ(reportSeconds(s.analyzerArpTime), 0);
    EXPECT_EQ(s.analyzerIp, 0x0A7B0D66u);
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.analyzerIgmpTime, 120);
    const CollectorSetting& c = s.collectors[0];
    EXPECT_TRUE(c.enabled());
    EXPECT_EQ(c.channel(), 6);
    EXPECT_EQ(c.pid(), 100);
    EXPECT_FALSE(c.allPids());
    EXPECT_TRUE(c.ringBuffer());
    EXPECT_EQ(c.mode(), 3);
    // Collector 1 is left all zero, and its expected mode is 2.
    EXPECT_EQ(s.collectors[1].mode(), 2);
}

TEST(StatusAnswer, CollectorModes)
{
    // Each case pairs byte 0 and byte 2 of a collector with the mode expected. The last two rows
    // show that 0x40 in byte 0 changes the result for the same byte 2: 0xC0/0x40 gives 1 where
    // 0x80/0x40 gives 3.
    struct Case {
        uint8_t b0, b2;
        int mode;
    } cases[] = {{0x80, 0x00, 1}, {0x00, 0x40, 2}, {0x80, 0x40, 3}, {0xC0, 0x40, 1}, {0x40, 0x40, 2}};
    for (const auto& c : cases)
        EXPECT_EQ((CollectorSetting{c.b0, 0, c.b2, 0}.mode()), c.mode) << int(c.b0) << "/" << int(c.b2);
}

TEST(StatusAnswer, ShortOrForeignAnswersAreRefused)
{
    Answer a;
    StatusAnswer s;
    // 343 bytes, one short of the fixture's 344, is refused, as is an empty buffer.
    EXPECT_FALSE(readStatusAnswer(a.b.data(), 343, s));
    EXPECT_FALSE(readStatusAnswer(a.b.data(), 0, s));
    for (size_t pos : {21u, 22u, 23u, 24u}) {
        Answer bad;
        // Flipping the low bit of any one head byte from 21 to 24 makes the answer foreign.
        bad.b[pos] ^= 0x01;
        EXPECT_FALSE(readStatusAnswer(bad.b.data(), bad.b.size(), s)) << pos;
    }
    Answer longer;
    // Trailing bytes beyond 344 are accepted: a 1062-byte buffer padded with 0xEE still parses.
    longer.b.resize(1062, 0xEE);
    EXPECT_TRUE(readStatusAnswer(longer.b.data(), longer.b.size(), s));
}

namespace {

// Two status answers whose every field differs, with bit patterns that tell
// neighbouring bits apart: A reports stopped measurements, B running ones.
Answer answerA()
{
    Answer a;
    a.b[26] = 2;
    a.b[27] = 5;
    a.u16(156, 6203);
    a.u32(158, 1234567);
    a.b[163] = 0x04; // MAC filter only
    a.b[218] = 0x0A; // searching MAC (bit 3 is not part of the state)
    a.b[219] = 0x01;
    // Gateway MAC at bytes 220..225, shown in Label35 as 0A:1B:2C:3D:4E:5F.
    a.bytes(220, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F});
    a.u32(226, 0xC0A80A01);
    a.u32(230, 0xFFFFFF00);
    // The second gateway block repeats the layout of the first: state at 234, used at 235, MAC
    // from 236, IP at 242 and mask at 246.
    a.b[234] = 0x03;
    a.b[235] = 0x00;
    a.bytes(236, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5});
    a.u32(242, 0xAC1000FE);
    a.u32(246, 0xFFFF0000);
    // Byte 251 at 0 ticks CheckBox1; answer B's 1 clears it.
    a.b[251] = 0x00;
    a.bytes(252, {0x00, 0x0E, 0x5C, 0x01, 0x02, 0xFE});
    a.u32(258, 0x0A7B0D65);
    a.u16(264, 300);
    // Byte 267 at 1 leaves CheckBox3 clear; answer B's 0xFE ticks it.
    a.b[267] = 0x01;
    a.bytes(268, {0x00, 0x0E, 0x5C, 0x09, 0x08, 0x07});
    a.u32(274, 0x0A7B0D66);
    a.u16(280, 0);
    a.b[283] = 0x04; // bits 0..1 clear: stopped
    // Four collectors of four bytes each, reported in Memo7 as channels 6, 64, 1 and 11 with the
    // PIDs and switches listed in the test.
    a.bytes(292, {0x80, 0x05, 0x40, 0x64, 0x00, 0x3F, 0x9F, 0xFF, 0xC0, 0x40, 0xC0, 0x01, 0x80, 0x0A, 0x00, 0x20});
    a.u16(342, 120);
    return a;
}

// MACs, masks and collectors stay zero so every shown field differs from A; serial 999 shows no
// digit grouping, unlike "1 234 567".
Answer answerB()
{
    Answer a;
    a.b[26] = 3;
    a.b[27] = 12;
    a.u16(156, 6418);
    a.u32(158, 999);
    a.b[163] = 0x03; // communication and ASI input
    a.b[218] = 0x00;
    a.b[219] = 0x00;
    a.b[234] = 0x01;
    a.b[235] = 0x01;
    a.u32(226, 0x01020304);
    a.u32(242, 0x05060708);
    a.b[251] = 0x01;
    a.b[267] = 0xFE;
    a.u32(258, 0xC0A80165);
    a.u32(274, 0xC0A80166);
    // The ARP times swap relative to A: control 0 and analyzer 17, so the label that showed a time
    // now reads "Switched Off" and the other shows 17 s.
    a.u16(264, 0);
    a.u16(280, 17);
    a.b[283] = 0x01;
    a.u16(342, 0);
    return a;
}

// One row of the expected display: `sheet` is passed to `w->sheet`, and `name` is the object name
// looked up with `findChild` there.
struct Shown {
    int sheet;
    const char* name;
    const char* a; // shown after answer A
    const char* b; // shown after answer B
};

// Every field of the status answer and the widget it fills.
const Shown kShown[] = {
    {1, "VerLabel", "Software Version: \t2.05", "Software Version: \t3.12"},
    {1, "TypeLabel", "Type: \t\t\tKX-6203", "Type: \t\t\tKX-6418"},
    {1, "NameLabel", "Name: \tTest Analyzer", "Name: \tUnknown Device"},
    {1, "SrNoLabel", "Serial Number: \t\t1 234 567", "Serial Number: \t\t999"},
    {1, "Label1", "Device Answer received", "Device Answer received"},
    {1, "Label41", "IP Address: 10.1.2.3", "IP Address: 10.1.2.3"},
    {1, "Edit3", "  10.123.13.102", "  192.168.1.102"},
    {8, "CheckBox15", "clear", "ticked"},
    {8, "CheckBox16", "ticked", "clear"},
    {8, "CheckBox17", "clear", "ticked"},
    {8, "Label34", "Gateway Status: Searching MAC", "Gateway Status: No Gateway"},
    {8, "CheckBox4", "clear", "ticked"},
    {8, "Label35", "Gateway MAC:  0A:1B:2C:3D:4E:5F", "Gateway MAC:  00:00:00:00:00:00"},
    {8, "Edit8", "  192.168.10.1", "  1.2.3.4"},
    {8, "Edit9", "  255.255.255.0", "  0.0.0.0"},
    {8, "Label39", "Gateway Status: No Data", "Gateway Status: Known"},
    {8, "CheckBox5", "ticked", "clear"},
    {8, "Label40", "Gateway MAC:  A0:B1:C2:D3:E4:F5", "Gateway MAC:  00:00:00:00:00:00"},
    {8, "Edit10", "  172.16.0.254", "  5.6.7.8"},
    {8, "Edit11", "  255.255.0.0", "  0.0.0.0"},
    {8, "CheckBox1", "ticked", "clear"},
    {8, "Edit6", " 00:0E:5C:01:02:FE", " 00:00:00:00:00:00"},
    {8, "Edit4", "  10.123.13.101", "  192.168.1.101"},
    {8, "UpDown4", "255", "0"},
    {8, "Label84", "ARP Report Time:  255 s", "ARP Report: Switched Off"},
    {8, "CheckBox3", "clear", "ticked"},
    {8, "Edit7", " 00:0E:5C:09:08:07", " 00:00:00:00:00:00"},
    {8, "Edit5", "  10.123.13.102", "  192.168.1.102"},
    {8, "ARP_UpDown", "0", "17"},
    {8, "Label58", "ARP Report: Switched Off", "ARP Report Time:  17 s"},
    {8, "IGMP_UpDown", "120", "0"},
    {8, "Label59", "IGMP Report Time: 120 s", "IGMP Report: Switched Off"},
};

// Reduces a widget to the text compared with `kShown`: label or line-edit text, a checkbox as
// "ticked"/"clear", a spin box as its value. Any other type yields "?", which matches no expected
// text.
std::string shownBy(QObject* o)
{
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(o))
        return e->text().toStdString();
    if (auto* c = qobject_cast<QCheckBox*>(o))
        return c->isChecked() ? "ticked" : "clear";
    if (auto* s = qobject_cast<QSpinBox*>(o))
        return std::to_string(s->value());
    return "?";
}

class StatusOnPages : public ::testing::Test {
protected:
    // The settings file is written and assigned before `LoadDeviceNames` reads it. Type 6203 then
    // shows "Test Analyzer", while answer B's 6418 has no entry and shows "Unknown Device".
    void SetUp() override
    {
        w = std::make_unique<TFormR>();
        w->FormCreate();
        rd = w->FormRd;
        const std::string ini = dir.file("RQ6203a.ini");
        testutil::writeFile(ini, "[Device Name]\r\nKX-6203=Test Analyzer\r\n");
        rd->KXnet.SettingsFile = ini;
        rd->LoadDeviceNames();
        // Label41 shows this address after either answer.
        rd->KXnet.IPaddress = "10.1.2.3";
    }
    // The answer arrives for the status query and is processed.
    void receive(const Answer& a, int waitCode = wcQuery)
    {
        // Rewinding first makes each call overwrite the previous answer from offset 0. Both size
        // fields get the buffer length, and the wait code selects how `AnswerTimerTimer` treats
        // the bytes.
        rd->KXnet.AnswerStream.seek(0);
        rd->KXnet.AnswerStream.write(a.b);
        rd->KXnet.datasize = static_cast<int32_t>(a.b.size());
        rd->KXnet.AnswerSize = static_cast<int32_t>(a.b.size());
        rd->KXnet.WaitCode = waitCode;
        rd->AnswerTimerTimer();
    }
    void expectFields(bool isA)
    {
        for (const Shown& s : kShown) {
            // `ASSERT_NE` leaves `expectFields` at the first widget not found, so the remaining
            // rows go unchecked in that call.
            QObject* o = w->sheet(s.sheet)->findChild<QObject*>(s.name);
            ASSERT_NE(o, nullptr) << s.name;
            EXPECT_EQ(shownBy(o), isA ? s.a : s.b) << s.name << (isA ? " after A" : " after B");
        }
    }
    // Checks every place the measurement state shows: the `KXnet` flag, the poll timer, the panel
    // text, the Start/Stop pair (exactly one enabled, neither checked) and the state image,
    // `ImageList3` index 1 for running and 0 for stopped.
    void expectMeasurements(bool running)
    {
        ConfigPage* c = w->TabSheet1;
        const char* which = running ? "running" : "stopped";
        EXPECT_EQ(rd->KXnet.MeasRunning, running) << which;
        EXPECT_EQ(rd->poll.ReadTimer->isActive(), running) << which;
        EXPECT_EQ(rd->Panel77->text().toStdString(), running ? "Measurements: Running" : "Measurements: Stopped");
        EXPECT_EQ(c->StartSpeedButton->isEnabled(), !running) << which;
        EXPECT_EQ(c->StopSpeedButton->isEnabled(), running) << which;
        EXPECT_FALSE(c->StartSpeedButton->isChecked()) << which;
        EXPECT_FALSE(c->StopSpeedButton->isChecked()) << which;
        EXPECT_FALSE(c->Image9->isHidden()) << which;
        EXPECT_EQ(c->Image9->pixmap().toImage(), pictures::ImageList3(running ? 1 : 0).toImage()) << which;
    }

    testutil::TempDir dir;
    std::unique_ptr<TFormR> w;
    TFormRd* rd = nullptr;
};

// Builds the expected Memo7 text: a heading and a blank line, then per collector a numbered title,
// its five lines and a " " line. `pop_back` removes only the final newline, so the text ends in "
// ".
std::string collectorLines(const std::vector<std::array<const char*, 5>>& collectors)
{
    std::string text = " Packet Collector Settings\n \n";
    for (size_t n = 0; n < collectors.size(); ++n) {
        text += " Packet Collector " + std::to_string(n + 1) + "\n";
        for (const char* line : collectors[n])
            text += std::string(line) + "\n";
        text += " \n";
    }
    text.pop_back();
    return text;
}

} // namespace

TEST_F(StatusOnPages, EveryFieldFillsItsWidget)
{
    // The poll loop runs from the start; a stopped device switches it off.
    ASSERT_TRUE(rd->poll.ReadTimer->isActive());
    receive(answerA());
    expectFields(true);
    expectMeasurements(false);
    // `AnalyzerIP` comes from bytes 274..277: 0x0A7B0D66 is 10.123.13.102.
    EXPECT_EQ(rd->KXnet.AnalyzerIP, "10.123.13.102");
    EXPECT_EQ(w->TabSheet1->deviceType, 6203);
    EXPECT_EQ(w->TabSheet1->serialNumber, 1234567u);
    EXPECT_EQ(w->TabSheet9->Memo7->toPlainText().toStdString(),
              collectorLines({
                  {" Enabled  - Start", " Channel 6", " PID = 100", " Collect all PIDs - Off", " Ring Buffer - On"},
                  {" Disabled - Stop", " Channel 64", " PID = 8191", " Collect all PIDs - On", " Ring Buffer - Off"},
                  {" Enabled  - Start", " Channel 1", " PID = 1", " Collect all PIDs - On", " Ring Buffer - On"},
                  {" Enabled  - Start", " Channel 11", " PID = 32", " Collect all PIDs - Off", " Ring Buffer - Off"},
              }));
    // A's collector byte pairs 0x80/0x40, 0x00/0x9F, 0xC0/0xC0 and 0x80/0x00 give the stored modes
    // 3, 2, 1 and 1.
    const int modesA[4] = {3, 2, 1, 1};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(w->FormRd->KXnet.CollectorTable[static_cast<size_t>(n)].Mode, modesA[n]) << n;

    receive(answerB());
    expectFields(false);
    expectMeasurements(true);
    EXPECT_EQ(w->TabSheet1->deviceType, 6418);
    EXPECT_EQ(w->TabSheet1->serialNumber, 999u);
    // B's collectors are all zero bytes, stored as mode 2 each.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(w->FormRd->KXnet.CollectorTable[static_cast<size_t>(n)].Mode, 2) << n;

    // Stopped again while the poll loop runs.
    receive(answerA());
    expectFields(true);
    expectMeasurements(false);
}

TEST_F(StatusOnPages, MeasurementStateBitsSayRunningOrStopped)
{
    // Bits 0..1 of byte 283, in a status answer and in the Start/Stop acknowledgement.
    const std::pair<uint8_t, bool> cases[] = {{0x00, false}, {0x01, true}, {0x02, true}, {0x03, true}, {0xFC, false}};
    // Both the status query and the Start/Stop acknowledgement are tried. 0xFC sets every bit
    // except bits 0 and 1 and still reads as stopped.
    for (int waitCode : {int{wcQuery}, int{wcStartStop}})
        for (auto [state, running] : cases) {
            SCOPED_TRACE(testing::Message() << "state " << int(state) << " wait code " << waitCode);
            // Each case starts from answer B and changes only byte 283, so nothing carries over
            // from the previous case's answer.
            Answer a = answerB();
            a.b[283] = state;
            receive(a, waitCode);
            expectMeasurements(running);
        }
}
