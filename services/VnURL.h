#pragma once

#include "framework/String.h"

// A URL in four parts, from which callers build the text handed to HTTPSocket::Init.
// GetURL joins them as protocol + address + ":" + port + URI; the ":" stands there even
// when the port is empty. Nothing is checked or escaped here.
class VnURL {
public:
    VnURL() = default;

    void SetURI(const String& uri) { mURI = uri; }
    void SetProtocol(const String& protocol) { mProtocol = protocol; }
    void SetPort(const String& port) { mPort = port; }
    void SetAddress(const String& address) { mAddress = address; }

    const String& GetURI() const { return mURI; }
    const String& GetProtocol() const { return mProtocol; }
    const String& GetPort() const { return mPort; }
    const String& GetAddress() const { return mAddress; }

    String GetURL() const;

private:
    String mURI;      // path and query
    String mProtocol; // for example "http://"
    String mPort;
    String mAddress; // host
};
