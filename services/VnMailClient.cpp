/*
 * Holds the single mail client in a file-local pointer; Destroy clears it so a later Get builds a
 * new one.
 */
#include "services/VnMailClient.h"

namespace {
VnMailClient* gMail = nullptr;
} // namespace

VnMailClient* VnMailClient::Get() {
    if (gMail == nullptr) {
        gMail = new VnMailClient();
    }
    return gMail;
}

void VnMailClient::Destroy() {
    delete gMail;
    gMail = nullptr;
}
