// The network session's frame and discovery readers on arbitrary bytes: they
// must never crash, and a frame they accept must write out as one they read
// back and write out again the same.
#include "host/net_wire.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    host::decodeDiscoveryRequest(data, size);
    if (const auto reply = host::decodeDiscoveryReply(data, size)) {
        const auto bytes = host::encodeDiscoveryReply(*reply);
        if (!host::decodeDiscoveryReply(bytes.data(), bytes.size()))
            std::abort();
    }
    const auto frame = host::decodeFrame(data, size);
    if (!frame)
        return 0;
    const auto once = host::encodeFrame(*frame);
    const auto again = host::decodeFrame(once.data(), once.size());
    if (!again || host::encodeFrame(*again) != once)
        std::abort();
    return 0;
}
