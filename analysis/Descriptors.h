#pragma once
// The descriptor decoder: every descriptor of a loop as a block of report
// lines (number, tag, length, hex dump, name) with the decoded fields of the
// descriptors an operator of a broadcast network looks at most.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/ReportFormat.h"
#include "analysis/SectionReader.h"
#include "platform/MemStream.h"

// Decodes the fields of one descriptor body into lines.
using DescriptorFieldDecoder = void (*)(SectionReader& body, ReportLineList& lines);

struct DescriptorKind {
    std::string name;
    DescriptorFieldDecoder decode = nullptr; // null: the name line only
};

// The kind of every tag 0..255.
const DescriptorKind& DescriptorKindOf(int tag);
void DescriptorName(int tag, std::string& name);

// A whole loop: the bytes of the loop, nothing behind it.
void DecodeDescriptorLoop(std::span<const uint8_t> loop, ReportLineList& lines);
// The loop held in source from position 0, `length` bytes long (clamped to the stream).
void DecodeDescriptors(const MemStream& source, int64_t length, ReportLineList& lines);
// The descriptor at the reader's position, numbered `index`. False when its
// length runs past the loop: a damage line is written and the loop must end.
bool DecodeDescriptor(SectionReader& loop, int index, ReportLineList& lines);
// The same over a stream: pos and remaining move past the descriptor.
bool DecodeDescriptor(const MemStream& source, int64_t& pos, int64_t& remaining, ReportLineList& lines, int& index);

// Field decoders of the delivery system descriptors (DeliveryDescriptors.cpp).
void DecodeSatelliteDelivery(SectionReader& body, ReportLineList& lines);
void DecodeCableDelivery(SectionReader& body, ReportLineList& lines);
void DecodeTerrestrialDelivery(SectionReader& body, ReportLineList& lines);
