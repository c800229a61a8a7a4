/*
 * Opens addresses through the platform shell. VnBrowser is a singleton made on first use; it
 * refuses empty addresses and hands the rest to VnBrowserIPhoneImp. That class encodes the address
 * as UTF-8, accepts only an http or https scheme and calls IPhoneApp_LaunchURI with the encoded
 * bytes.
 */
#include "services/VnBrowser.h"

#include <vector>

#include "host/PhoneApp.h"

namespace {

VnBrowser* gBrowser = nullptr;

bool HasWebScheme(const std::vector<signed char>& utf8) {
    auto startsWith = [&](const char* prefix) {
        for (size_t i = 0; prefix[i] != 0; ++i) {
            if (i >= utf8.size()) {
                return false;
            }
            char c = static_cast<char>(utf8[i]);
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c + 32);
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

} // namespace

bool VnBrowserIPhoneImp::LaunchURI(const String& address, bool) {
    // The scheme is checked on the encoded bytes, so it sees exactly what the opener will get.
    std::vector<signed char> utf8(String::GetUtf8EncodedDataSize(address.GetData()));
    String::ConvertCharToUtf8(address.GetData(), utf8.data());
    if (!HasWebScheme(utf8)) {
        return false;
    }
    return IPhoneApp_LaunchURI(reinterpret_cast<const char*>(utf8.data()));
}

VnBrowser* VnBrowser::GetInstance() {
    if (gBrowser == nullptr) {
        // Made on the first call. DestroyInstance deletes it and resets the pointer, so a later
        // call makes a new one.
        gBrowser = new VnBrowser();
    }
    return gBrowser;
}

void VnBrowser::DestroyInstance() {
    delete gBrowser;
    gBrowser = nullptr;
}

bool VnBrowser::LaunchURI(const String& address, bool flag, bool) {
    if (address.IsEmpty()) {
        return false;
    }
    return mImplementor.LaunchURI(address, flag);
}
