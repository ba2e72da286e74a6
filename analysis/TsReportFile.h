#pragma once
// The TS report file for the remultiplexer (.srp): a 4096-byte full header
// (report Id at 2060, comment at 2808) and one channel data base body per
// input behind it, found through the offset table of the head.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemStream.h"

// Sizes rep to the report head: the Id is the first run of digits of idText,
// the comment is cut to 256 bytes.
void BuildTsReportHead(MemStream& rep, const std::string& idText, const std::string& comment);

// Empty when the first run of digits of idText fits the report's Id word (a
// text without digits keeps the Id of no number); else the status text that
// names the number and says that no report is made with it.
std::string CheckTsReportId(const std::string& idText);

// Appends the body of the channel data base db (at 4096) to rep through part.
// The body's size word is set to db's size word less the head first, so the
// appended body covers exactly the channel's bytes. False, rep unchanged,
// when db's size word does not fit db or the report has no room for it.
bool AppendTsReportBody(MemStream& rep, MemStream& db, MemStream& part);

// The starts of the report's bodies, as the offset table lists them.
std::vector<int64_t> TsReportBodyStarts(const MemStream& rep);

// Empty when every word of the head and every body's size word can be
// followed inside the image; else a message for the operator naming what is
// damaged.
std::string CheckTsReport(const MemStream& rep);

// Reads a report file into out. Empty when it is a sound report; else the
// message for the operator ("Cannot open  " + file when it cannot be read),
// and out is unchanged.
std::string LoadTsReportFile(const std::string& path, MemStream& out);
