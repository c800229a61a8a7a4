#pragma once

#include <memory>

#include "framework/String.h"
#include "services/VnMailClientImp.h"

// The framework's mail service: a singleton over its implementor, made on first use and
// destroyed at the end of the application. Main thread only.
class VnMailClient {
public:
    static VnMailClient* Get();
    static void Destroy();

    // True when the mail is written in the in-app composer.
    bool WillUseInAppEmail() const { return mImplementor->WillUseInAppEmail(); }
    // Recipients separated by ","; the body is HTML. The outcome arrives as message -99.
    void SendMail(const String& recipients, const String& subject, const String& body) const {
        mImplementor->SendMail(recipients, subject, body);
    }
    VnMailClientImp* GetImplementor() { return mImplementor.get(); }

private:
    VnMailClient() : mImplementor(new VnMailClientImp()) {}

    std::unique_ptr<VnMailClientImp> mImplementor;
};
