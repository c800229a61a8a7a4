// Feeds arbitrary bytes, line by line, to the reader of a reply's header lines (the status
// line, the fields the content-server client reads, anything else), and each line as a
// Content-Range value to the client's reader of it: what they take must hold what their
// callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/String.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnMTNetworkClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(start, end - start);
        std::string name;
        std::string value;
        if (IPhoneHTTPSocket::ReadHeaderLine(line.data(), line.size(), name, value) ==
                IPhoneHTTPSocket::HeaderLine::kKeptField &&
            (name.empty() || value.size() > IPhoneHTTPSocket::kMaxReplyFieldBytes)) {
            std::abort();
        }
        std::u16string units;
        for (const char c : line) {
            units.push_back(static_cast<unsigned char>(c));
        }
        int64_t first = 0;
        int64_t last = 0;
        int64_t whole = 0;
        if (VnMTNetworkClient::ReadContentRange(String(units.c_str()), first, last, whole) &&
            (first < 0 || last < first || (whole >= 0 && whole <= last))) {
            std::abort();
        }
        if (end >= bytes.size()) {
            break;
        }
        start = end;
    }
    return 0;
}
