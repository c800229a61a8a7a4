#include "services/VnURL.h"

String VnURL::GetURL() const {
    String url(mProtocol);
    url += mAddress;
    url += u":";
    url += mPort;
    url += mURI;
    return url;
}
