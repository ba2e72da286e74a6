#pragma once
// A simulated device driven frame by frame with a clock the test moves.

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "SimTestUtil.h"
#include "TsBuild.h"
#include "sim/Device.h"
#include "sim/PsiCaptureModel.h"
#include "sim/TsFileSource.h"

namespace simtest {

// 1 January 2000, 00:00 as a device clock value: 36526 days of 86 400 000 ms of 200 000 ticks.
constexpr uint64_t kY2k = 631169280000000000ULL;
constexpr int64_t kTicksPerMs = 200000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMs;

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int64_t kPowerOn = 1000000000000; // monotonic ticks when the device starts
    static constexpr int kDamagedInput = 7;

    void SetUp() override
    {
        config.address = 0x7F000002;
        config.port = 40000;
        config.ccDamageInputs = {kDamagedInput};
        config.restartMs = 300;
        device = std::make_unique<sim::Device>(config, kPowerOn, kY2k);
    }

    // Input `input` plays the PCR test file; the others carry the built-in stream.
    void playPcrTestFile(int input)
    {
        std::map<int, std::unique_ptr<sim::TsSource>> files;
        auto file = sim::TsFileSource::fromBytes(PcrTestFile::bytes(), nullptr);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->packetTicks(), PcrTestFile::kPacketTicks);
        files[input] = std::move(file);
        device->setStreamModel(std::make_unique<sim::PsiCaptureModel>(std::move(files), std::set<int>{}));
    }

    std::optional<Bytes> send(const Bytes& f) { return device->handle(f.data(), f.size(), now); }

    // The answer to a frame that must be answered.
    Bytes ask(std::initializer_list<Rec> records)
    {
        auto a = send(frame(records));
        EXPECT_TRUE(a.has_value());
        return a ? *a : Bytes(2048, 0);
    }

    Bytes status() { return ask({answerRequest(0x00)}); }
    Bytes page(uint8_t p) { return ask({answerRequest(p)}); }
    Bytes memory(uint32_t p) { return ask({memoryRead(p)}); }
    void advanceMs(int64_t ms) { now += ms * kTicksPerMs; }
    uint64_t clockNow() const { return kY2k + static_cast<uint64_t>(now - kPowerOn); }

    sim::DeviceConfig config;
    std::unique_ptr<sim::Device> device;
    int64_t now = kPowerOn;
};

} // namespace simtest
