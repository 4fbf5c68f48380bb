// libFuzzer target: whatever arrives on the line as the answer to a read
// request. Response collection, unstuffing and the payload check must end in
// a response or a link error without reading or writing outside the buffer
// they were given.
//
// The input arrives on an in-memory link, all of it at once; its first two
// bytes choose the capacity of the response buffer and the payload size
// asked for. A time-out costs no time: the link's clock is virtual.

#include "link/device_read.h"
#include "link/frame_layer.h"
#include "link/memory_link.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace {

// Records nothing and never sleeps: a time-out costs no time.
class SilentHooks : public nv::UiHooks {
public:
    void setStatusText(const std::string&) override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void advanceProgress(int) override {}
    nv::BoxResult showBox(const std::string&, const std::string&, nv::BoxIcon, nv::BoxButtons) override {
        return nv::BoxResult::Ok;
    }
    void processEvents() override {}
    void sleepMs(int) override {}
};

// Longer than any response the buffer can take, with room for noise.
constexpr std::size_t kMaxLine = 3 * nv::kFrameBufferSize;

struct Rig {
    nv::MemoryLink port;
    SilentHooks hooks;
    nv::FrameLayer link{port, hooks};

    Rig() { port.OpenWith(19200, "COM1", 2); }
};

Rig& rig() {
    static Rig* r = new Rig();   // lives for the whole run, as the port does in the tool
    return *r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > kMaxLine) return 0;
    Rig& r = rig();
    const std::size_t capacity = 1 + data[0] * 16u;
    const std::size_t wanted = data[1] * 8u;

    r.port.Purge();
    r.link.clearLinkError();
    r.port.feed(std::span(data + 2, size - 2));

    // Exactly the capacity, so any write past it is caught by the sanitizer.
    auto buffer = std::make_unique<std::uint8_t[]>(capacity);
    std::size_t length = 0;
    const bool ok = r.link.ReadResponse(buffer.get(), capacity, length);
    if (length > capacity || ok == r.link.linkError()) std::abort();
    if (ok) {
        length = nv::FrameLayer::UnstuffBytes(buffer.get(), length);
        if (nv::responseIsWhole(buffer.get(), length, wanted)) {
            const std::uint8_t* payload = buffer.get() + nv::kResponseHeaderSize;
            volatile std::uint8_t sink = 0;
            for (std::size_t i = 0; i < wanted; ++i) sink = static_cast<std::uint8_t>(sink + payload[i]);
        }
    }
    // The bytes left after the response go now, not at the next input:
    // libFuzzer takes memory still held when an input ends for a possible
    // leak and searches the heap for it, which costs more than the input.
    r.port.Purge();
    return 0;
}
