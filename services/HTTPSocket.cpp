#include "services/HTTPSocket.h"

HTTPSocket::HTTPSocket() : mImplementor(std::make_unique<HTTPSocketImplementor>()) {}

HTTPSocket::~HTTPSocket() = default;

void HTTPSocket::Init(const String& url, RequestMethod method, bool secure) {
    mImplementor->Init(url, static_cast<HTTPSocketImplementor::RequestMethod>(method), secure);
}

int HTTPSocket::GetContentLength() {
    return mImplementor->GetContentLength();
}

int HTTPSocket::Connect() {
    return mImplementor->Connect();
}

int HTTPSocket::Recv(signed char* buffer, int offset, int length) {
    return mImplementor->Recv(buffer, offset, length);
}

int HTTPSocket::Send(const signed char* buffer, int offset, int length) {
    return mImplementor->Send(buffer, offset, length);
}

void HTTPSocket::Disconnect(bool error) {
    mImplementor->Disconnect(error);
}

int32_t HTTPSocket::GetState() const {
    return mImplementor->GetState();
}

void HTTPSocket::SetConnectionTimeoutMs(long ms) {
    mImplementor->SetConnectionTimeoutMs(ms);
}

void HTTPSocket::ForceBlockingRead(bool force) {
    mImplementor->ForceBlockingRead(force);
}

int HTTPSocket::GetResponseCode() const {
    return mImplementor->GetResponseCode();
}

String HTTPSocket::GetHeader(String name) {
    return mImplementor->GetHeader(name);
}

void HTTPSocket::SetHeaderField(const String& name, const String& value) {
    mImplementor->SetHeaderField(name, value);
}

void HTTPSocket::SetBodyContent(const signed char* data, int length) {
    mImplementor->SetBodyContent(data, length);
}
