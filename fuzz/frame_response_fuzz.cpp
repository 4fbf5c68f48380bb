// libFuzzer target: whatever arrives on the line as the answer to a read
// request. Response collection, unstuffing and the payload check must end in
// a response or a link error without reading or writing outside the buffer
// they were given.
//
// The input is fed from the far end of a pseudo-terminal; its first two bytes
// choose the capacity of the response buffer and the payload size asked for.

#include "link/device_read.h"
#include "link/frame_layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <unistd.h>
#include <vector>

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

// A terminal holds about 4 KB of unread input; more would wait for a reader.
constexpr std::size_t kMaxLine = 4000;

struct Rig {
    int master = -1;
    int slave = -1;
    nv::TCommPort port{""};
    nv::UnitImage image;
    SilentHooks hooks;
    nv::FrameLayer link{port, image, hooks};

    Rig() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) std::abort();
        port.OpenWith(19200, name, 2);
    }
};

Rig& rig() {
    static Rig* r = new Rig();   // lives for the whole run, as the port does in the tool
    return *r;
}

void feed(Rig& r, const std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(r.master, bytes + done, count - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    // The terminal hands bytes over asynchronously; start only once all are there.
    while (r.port.BytesWaiting() < count) ::usleep(10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > kMaxLine) return 0;
    Rig& r = rig();
    const std::size_t capacity = 1 + data[0] * 16u;
    const std::size_t wanted = data[1] * 8u;

    r.port.Purge();
    r.link.LinkError = false;
    feed(r, data + 2, size - 2);

    // Exactly the capacity, so any write past it is caught by the sanitizer.
    auto buffer = std::make_unique<std::uint8_t[]>(capacity);
    std::size_t length = 0;
    const bool ok = r.link.ReadResponse(buffer.get(), capacity, length);
    if (length > capacity || ok == r.link.LinkError) std::abort();
    if (!ok) return 0;

    length = nv::FrameLayer::UnstuffBytes(buffer.get(), length);
    if (nv::responseIsWhole(buffer.get(), length, wanted)) {
        const std::uint8_t* payload = buffer.get() + nv::kResponseHeaderSize;
        volatile std::uint8_t sink = 0;
        for (std::size_t i = 0; i < wanted; ++i) sink = static_cast<std::uint8_t>(sink + payload[i]);
    }
    return 0;
}
