/*
 * Resolves the TLS_CA_FILE setting into a certificate-authority file for the phone HTTP layer, and
 * accepts that file only if it can be read and holds at least one certificate. Every other
 * HTTPSocket call is forwarded unchanged to the HTTPSocketImplementor that the constructor
 * creates. The handle owns that implementor through a unique pointer, so the two are destroyed
 * together. The request method is passed on by a cast, which works because HTTPSocket's enum takes
 * its values from the implementor's.
 */
#include "services/HTTPSocket.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "application/Application.h"
#include "framework/FileStream.h"
#include "services/IPhoneHTTPSocket.h"

namespace {

// The certificates of a PEM file, read as the TLS layer reads its authorities file (other
// PEM blocks, such as keys and revocation lists, are passed over); 0 for a file that cannot
// be read.
int CountCertificates(const char* path) {
    BIO* file = BIO_new_file(path, "r");
    if (file == nullptr) {
        return 0;
    }
    // Reads every PEM block in one pass; the result is null when nothing could be parsed, and the
    // loop's null check then yields 0.
    STACK_OF(X509_INFO)* blocks = PEM_X509_INFO_read_bio(file, nullptr, nullptr, nullptr);
    // The parsed blocks do not depend on the BIO, so the file can be closed before they are
    // counted.
    BIO_free(file);
    int count = 0;
    for (int i = 0; blocks != nullptr && i < sk_X509_INFO_num(blocks); ++i) {
        // Only blocks that carry a certificate count; a file holding only keys or revocation lists
        // yields 0.
        if (sk_X509_INFO_value(blocks, i)->x509 != nullptr) {
            ++count;
        }
    }
    sk_X509_INFO_pop_free(blocks, X509_INFO_free);
    // Clears the OpenSSL error queue so that parse errors from this probe are not seen by a later
    // TLS call on the same thread.
    ERR_clear_error();
    return count;
}

} // namespace

bool HTTPSocket::ApplyTrustedAuthoritySetting() {
    const String value = Application::GetPropertyValue(String(kTrustedAuthorityKey));
    // An empty value or the literal NULL returns the layer to the system's authorities and counts
    // as success.
    if (value.IsEmpty() || value == String(u"NULL")) {
        IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
        return true;
    }
    // A value starting with '/' is absolute; any other value is appended to Application::GetDir().
    const String path = value.GetCharAt(0) == u'/' ? value : Application::GetDir() + value;
    char narrow[4096];
    if (!VnCBasicFileStream::NarrowPath(path, narrow, sizeof narrow)) {
        // A path that cannot be named trusts nothing: an empty list of authorities.
        IPhoneHTTPSocket_SetCertificateAuthorityFile("/dev/null");
        std::fprintf(stderr, "tarnwick: the %s path cannot be used; https peers are refused\n",
                     "TLS_CA_FILE");
        return false;
    }
    // The file is installed before it is checked, so the failures below leave it in force and
    // https peers are refused instead of falling back to the system's authorities.
    IPhoneHTTPSocket_SetCertificateAuthorityFile(narrow);
    if (::access(narrow, R_OK) != 0) {
        std::fprintf(stderr, "tarnwick: TLS_CA_FILE %s cannot be read; https peers are refused\n",
                     narrow);
        return false;
    }
    if (CountCertificates(narrow) == 0) {
        std::fprintf(stderr,
                     "tarnwick: TLS_CA_FILE %s holds no certificate; https peers are refused\n",
                     narrow);
        return false;
    }
    return true;
}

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
