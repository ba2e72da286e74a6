/*
 * Prepares the shared communication record: each memory buffer gets its preset size, the tables
 * read before anything loads them are zero-filled, the report lists are emptied and the exchange
 * state is set back; also builds the status text that refuses an input number outside 1..64.
 */
#include "KXmainR.h"

void CreateKXnetBuffers(TKXnet& k)
{
    using preset::KB;
    using preset::MB;
    // Creation order of the buffers as the program has always made them.
    k.MemoScratch.setSize(2 * MB);
    k.PsiSample.setSize(2 * MB);
    k.PsiSampleInfo.setSize(512 * KB);
    k.PidEntriesLast.setSize(256 * KB);
    k.PidEntriesPrev.setSize(256 * KB);
    k.PidHeadsLast.setSize(64 * KB);
    k.PidHeadsPrev.setSize(64 * KB);
    k.mFR.setSize(1 * MB);
    k.mSr.setSize(64 * KB);
    k.m290.setSize(128 * KB);
    k.m290.zeroFill();
    k.mFrep.clear();
    k.ReportPart.clear();
    k.AnswerStream.setSize(64 * KB);
    k.NetDiagImage.setSize(64 * KB);
    k.SdramImage.setSize(2 * MB);
    k.Sdram2Image.setSize(256 * KB);
    k.PcrRecords.setSize(128 * KB);
    k.PcrWork.setSize(256 * KB);
    k.PsiSampleCopy.setSize(1 * MB);
    k.PsiCapture.setSize(1 * MB);
    k.PsiArrivalTimes.setSize(64 * KB);
    k.TsSampleTimes.setSize(256 * KB);
    k.DataRateHistory.setSize(16 * KB);
    k.DataRateWindow.setSize(16 * KB);
    k.DataRateHistory.zeroFill();
    k.SectionImage.setSize(320 * KB);
    k.DescriptorBuffer.setSize(16 * KB);
    k.ArrivalRing.setSize(256 * KB);
    k.ArrivalTimeData.setSize(2 * MB);
    k.TsSample.setSize(1 * MB);
    // 1 KB is one IP connection list: 64 inputs × 16-byte entries = 1024 bytes, so the local and
    // the device copy each hold exactly one table.
    k.IPConnTable.setSize(1 * KB);
    k.IPConnTable.zeroFill();
    k.DeviceIPConnTable.setSize(1 * KB);
    k.DeviceIPConnTable.zeroFill();

    k.ReportLines.clear();
    k.ReportLines2.clear();
    k.Load1Wait = 1000;
    k.WaitCode = 0;
    k.answerEvent.reset();
    k.FrameAddress = kFrameAddress;
}

std::string notAnInputText(int input)
{
    // For a number that isDeviceInput refuses, e.g. 65 gives "Input 65 is not an input of the
    // device (1..64)".
    return "Input " + std::to_string(input) + " is not an input of the device (1..64)";
}
