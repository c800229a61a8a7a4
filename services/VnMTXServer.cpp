/*
 * Makes the one content-server client and tells a JSON reply from an archive by the download's
 * first two bytes.
 */
#include "services/VnMTXServer.h"

VnMTXServer* VnMTXServer::GetInstance() {
    if (VnMTServer* client = VnMTServer::Peek()) {
        return static_cast<VnMTXServer*>(client); // every client is made here
    }
    return new VnMTXServer();
}

int VnMTXServer::FindJSONStart(const signed char* data, int length) {
    if (data == nullptr || length < 2) {
        return -1;
    }
    // For example, data beginning with {"uid" gives 2, and data beginning with any other pair of
    // bytes gives -1.
    return data[0] == '{' && data[1] == '"' ? 2 : -1;
}
