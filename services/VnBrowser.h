#pragma once

#include <memory>

#include "framework/String.h"

// The platform side of VnBrowser: hands an address to the OS's opener of web links.
class VnBrowserIPhoneImp {
public:
    // Opens an http or https address (as UTF-8) through IPhoneApp_LaunchURI; false for
    // any other address or when the opener could not be started. The flag is ignored.
    bool LaunchURI(const String& address, bool flag);
};

// Opens web addresses in the system browser. A singleton made on first use, destroyed at
// the end of the application. Only http and https addresses are opened.
class VnBrowser {
public:
    static VnBrowser* GetInstance();
    static void DestroyInstance();

    // False, and nothing opened, for an empty address; else the implementor's answer.
    bool LaunchURI(const String& address, bool flag, bool secondFlag);

private:
    VnBrowser() = default;
    VnBrowserIPhoneImp mImplementor;
};
