// Feeds arbitrary bytes to the usage-event reader as the contents of the tracker's store
// after its checksum (a fuzzer cannot forge checksums). Events are read back to back until
// one is not whole; each event read is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/MemoryStream.h"
#include "services/TrackingEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<signed char> input(data, data + size);
    MemoryStream in(input.data(), static_cast<int32_t>(input.size()));
    while (in.GetPosition() < in.GetSize()) {
        TrackingEvent event;
        if (!event.Read(in)) {
            break;
        }
        std::vector<signed char> copy(static_cast<size_t>(event.GetStoredSize()));
        MemoryStream out(copy.data(), static_cast<int32_t>(copy.size()));
        event.Write(out);
        MemoryStream back(copy.data(), static_cast<int32_t>(copy.size()));
        TrackingEvent again;
        if (!again.Read(back) || again.GetEventType() != event.GetEventType() ||
            !(again.GetEventValue01() == event.GetEventValue01()) ||
            !(again.GetSession() == event.GetSession()) || again.GetStep() != event.GetStep()) {
            std::abort();
        }
    }
    return 0;
}
