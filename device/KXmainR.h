#pragma once
// The shared communication record of the program: device addresses, the one
// open command/answer exchange, the memory buffers that device memory, data
// bases and reports are read into, the report line lists and the operator's
// page and input selection. One instance is built at start (TFormRd) and
// handed by reference to every part of the program.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/AnswerEvent.h"
#include "platform/IniFile.h"
#include "platform/MemStream.h"

class QThread;

using Bytes = std::vector<uint8_t>;

// One packet collector of the device as the program keeps it: the input it
// watches, its sample size in packets, its mode (1 running, 2 stopped, 3 ring
// buffer) and its PID (-1: every PID).
struct TCollectorEntry {
    int Channel = 1;
    int SampleSize = 100;
    int Mode = 0;
    int PID = 0;
};

// Preset sizes of the record's buffers.
namespace preset {
constexpr int64_t KB = 1024;
constexpr int64_t MB = 1024 * KB;
} // namespace preset

struct TKXnet {
    std::string IPaddress;  // device control address, destination of every frame but the analyzer-input query
    std::string AnalyzerIP; // device analyzer input address
    // Outcome of the last exchange: answer size (> 0), 0 no answer, -1 endpoint failed.
    // Written by the sender thread, read on the main thread after the exchange ended.
    std::atomic<int32_t> datasize{0};
    // Size of the datagram really stored in AnswerStream. Steps that re-enter the
    // answer processor write a marker into datasize; this keeps the true length.
    std::atomic<int32_t> AnswerSize{0};
    int32_t portCom = 64947;
    int32_t portTS = 63947;

    MemStream AnswerStream;
    MemStream NetDiagImage;
    MemStream SdramImage;
    MemStream Sdram2Image;
    MemStream ArrivalRing;
    MemStream ArrivalTimeData;
    MemStream MemoScratch;
    // The PSI capture the pages show, as read from the device or loaded from a
    // file (1024 pages); its data length is its position. A read replaces it
    // only once all its pages have arrived.
    MemStream PsiCapture;
    // The input PsiCapture was read from (0 while it holds none): the read
    // keeps it when it starts, so choosing another input meanwhile does not
    // rename the capture.
    int32_t PsiCaptureInput = 0;
    MemStream PsiSample;
    MemStream PsiSampleInfo;
    MemStream PidEntriesLast;
    MemStream PidHeadsLast;
    MemStream PidEntriesPrev;
    MemStream PidHeadsPrev;
    MemStream mFR;
    MemStream mSr;
    MemStream m290;
    MemStream mFrep;
    MemStream ReportPart;
    MemStream PsiSampleCopy;
    MemStream PsiArrivalTimes;
    MemStream TsSampleTimes;
    MemStream TsSample;
    MemStream SectionImage;
    MemStream DescriptorBuffer;
    MemStream IPConnTable;
    MemStream DeviceIPConnTable;
    MemStream DataRateHistory;
    MemStream DataRateWindow;
    MemStream PcrRecords;
    MemStream PcrWork;

    std::unique_ptr<IniFile> Ini; // the ini file open at the moment; created and freed by its user
    int32_t SettingsLoadError = 0;
    std::string SettingsFile;
    std::string ProgramDir;
    Bytes Cmd;               // command frame for SendTothread / Load1thread
    int32_t WaitCode = 0;    // answer step the next answer run performs
    int32_t Load1Wait = 1000;
    int32_t PcrReportLine = 0;
    int32_t ConfigChannel = 0;
    bool ArrivalBusy = false;
    // The device time of the arrival time data base's first packet; 0 when it
    // is not known (a data base loaded from a file).
    uint64_t ArrivalStartTicks = 0;
    bool MeasRunning = false;
    // "Extended PSI Analyzer Mode" (on by default): capture slots 118..127 keep
    // the extra tables, so the PMTs of an input get slots 8..117 only.
    bool ExtendedPsiMode = true;
    // Capture words of the inputs' PSI analyzers: row n - 1 for input n
    // (1..64), row 64 the words last read back from the device; word k - 1
    // selects capture slot k - 1.
    std::array<std::array<uint32_t, 128>, 65> PsiConfTable{};
    // Entries 1..4 (index 0..3): the device's four packet collectors; entry 5
    // (index 4): the TS loaded from a file.
    std::array<TCollectorEntry, 5> CollectorTable{{{.Channel = 1, .SampleSize = 100, .PID = 101},
                                                   {.Channel = 2, .SampleSize = 100, .PID = 201},
                                                   {.Channel = 3, .SampleSize = 100, .PID = 301},
                                                   {.Channel = 4, .SampleSize = 100, .PID = 401},
                                                   {}}};
    std::atomic<int32_t> SdramCount{0};
    std::atomic<int32_t> SdramIndex{0};
    std::atomic<uint32_t> SdramStart{0};
    // The device time in the header of the last page answer of the page read
    // open or last ended (5 ns ticks); 0 until a page arrived.
    std::atomic<uint64_t> PageDeviceTime{0};
    std::vector<std::string> ReportLines;
    std::vector<std::string> ReportLines2;
    std::string FrameAddress;
    std::string DataRateFile;
    int32_t PageIndex = 0;
    int32_t QueueCount = 0;
    double PcTime = 0; // days since 30 Dec 1899
    // Input 1 is chosen until the settings file names the saved input.
    uint64_t ChannelMask = 1;
    int32_t Channel = 1;
    int32_t ArrivalFileNumber = 0;
    int32_t DataRatePos = 0;
    int32_t ReportChannel = 0;
    int32_t PidChannel = 0;
    int32_t AlarmGridCol = 0, AlarmGridRow = 0;
    // The alarm code of each input (index 0 = input 1): bit 31 tested, bits 0..13 the checks switched on.
    std::array<uint32_t, 64> AlarmCodes{};
    // Counters of the previous counter page answer: device times and table A
    // (traffic page), the inputs' packet counters from 64 on (input data rates).
    std::array<int64_t, 128> PrevCounters{};
    // Counted up by every frame sent that sets back device counters (see
    // resetsDeviceCounters): counters kept under another count are no base
    // for a difference.
    uint32_t CounterResets = 0;

    // The sender thread of the exchange open or last ended, in the slot of its
    // kind; the other slots are null. Owned by the link, which clears a slot
    // before it frees the thread, so no slot ever points at a freed thread.
    QThread* ThQuery = nullptr;
    QThread* ThSQuery = nullptr;
    QThread* ThReset = nullptr;
    QThread* ThSendTo = nullptr;
    QThread* ThLoad1 = nullptr;
    QThread* ThSDRAMread = nullptr;
    QThread* ThSDRAMTread = nullptr;
    QThread* ThSDRAMread2 = nullptr;

    AnswerEvent answerEvent;

    // Marks a failed page read in SdramIndex.
    static constexpr int32_t kReadFailed = static_cast<int32_t>(0x8FFFFFFF);
};

// The frame address tag of every command frame.
inline constexpr const char* kFrameAddress = "_Norvatelix-Net";

// The device's inputs are numbered 1..64; an input's memory areas are found
// from its number, so any other number must never reach a memory read.
constexpr bool isDeviceInput(int input) { return input >= 1 && input <= 64; }
// Status text of a refused read for a number outside the device's inputs.
std::string notAnInputText(int input);

// Builds the buffers with their preset sizes (zero-filling the ones that
// must read as zero before anything is loaded) and the start values.
void CreateKXnetBuffers(TKXnet& k);
