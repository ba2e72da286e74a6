#pragma once
// Builds the channel data base of one input from its unpacked PSI capture: a
// record per table (PAT, PMTs, SDT, NIT, CAT, TDT, TOT, BAT, EIT) holding the
// decoded key fields, the raw section bytes and the repetition time, plus the
// input's IP connection data.

#include <cstdint>
#include <string>

#include "analysis/ChannelDb.h"
#include "analysis/PsiCapture.h"

struct TKXnet;

// Builds k.mFR for the input (1..64) from k.PsiSample, k.PsiSampleInfo and
// k.IPConnTable, with k.mSr as the S header and k.SectionImage as work image.
// name is "Channel " + input; projectName goes into the full header.
void BuildChannelDatabase(TKXnet& k, int input, const std::string& name, const std::string& projectName);

// Index of the last PMT record of the data base whose program number is id,
// -1 when none; pmtStart receives the PMT pointer of the body.
int FindDatabaseRecord(const MemStream& db, int id, int64_t& pmtStart);
