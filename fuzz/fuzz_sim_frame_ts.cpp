// Command frames against the device as the shipped simulator sets it up: the
// configuration its default options give and the stream model of .ts inputs,
// here input 1 and the ASI input 64 playing a short stream built in memory
// and every other input the built-in stream. Any datagram is taken by the
// device, whose answer must be one of its answers.
// The longest frame the program sends: the IP connection list upload.
// max_len: 1314
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <span>
#include <vector>

#include "sim/Device.h"
#include "sim/PsiCaptureModel.h"
#include "sim/Simulator.h"
#include "sim/TsFileSource.h"
#include "sim/TsGenerator.h"

namespace {

// Half a second of input 1's built-in stream as a .ts file: every table of
// the multiplex at least once, and the PCRs of each program.
std::vector<uint8_t> shortStream()
{
    constexpr uint64_t kPackets = 2000;
    const sim::TsGenerator gen(1);
    std::vector<uint8_t> ts(kPackets * sim::kTsPacketSize);
    for (uint64_t i = 0; i < kPackets; ++i)
        gen.packet(i, ts.data() + i * sim::kTsPacketSize);
    return ts;
}

// The device as the simulator starts it with its default options, the
// stream model as its start-up makes it from .ts inputs.
sim::Device* shippedDevice()
{
    const sim::Options options;
    in_addr address{};
    inet_pton(AF_INET, options.address.c_str(), &address);
    auto* device = new sim::Device(sim::deviceConfig(options, ntohl(address.s_addr), options.port), 0,
                                   631169280000000000ULL);

    const std::vector<uint8_t> ts = shortStream();
    std::map<int, std::unique_ptr<sim::TsSource>> files;
    for (int input : {1, 64})
        files[input] = sim::TsFileSource::fromBytes(ts, nullptr);
    const std::set<int> damaged(options.ccDamageInputs.begin(), options.ccDamageInputs.end());
    device->setStreamModel(std::make_unique<sim::PsiCaptureModel>(std::move(files), damaged));
    return device;
}

// One device for every input, as the simulator keeps one while it runs. Its
// start builds the built-in streams of 62 inputs: done before the first input,
// so that no input's time-out counts it.
sim::Device* device = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    device = shippedDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int64_t now = 0;
    now += 10 * sim::kTicksPerMs;
    const auto answer = device->handle(data, size, now);
    // Every answer carries the device's head and the frame type.
    if (answer && (answer->size() < 26 || std::string_view(reinterpret_cast<const char*>(answer->data()), 6) !=
                                                   "RUDiRE" || (*answer)[21] != 0x02))
        __builtin_trap();
    return 0;
}
