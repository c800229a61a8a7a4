// HTTPS against the scripted server with a self-signed certificate made for this run by
// the openssl command: the peer is refused while its certificate is not trusted, and
// accepted once it is configured as the authority to trust.
#include "services/HTTPSocket.h"

#include <gtest/gtest.h>

#include <string>

#include "services/IPhoneHTTPSocket.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

struct Outcome {
    int state;
    int status;
    std::string body;
};

Outcome Fetch(const std::string& url) {
    HTTPSocket socket;
    socket.Init(test::Latin1(url), HTTPSocket::kGet, false);
    Outcome outcome{-1, -1, ""};
    if (socket.Connect() != 1) {
        return outcome;
    }
    signed char buffer[1024];
    test::PumpUntil([&] {
        const int n = socket.Recv(buffer, 0, sizeof buffer);
        if (n > 0) {
            outcome.body.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        }
        return socket.GetState() != 2;
    });
    outcome.state = socket.GetState();
    outcome.status = socket.GetResponseCode();
    return outcome;
}

TEST(HTTPSocketTLS, SelfSignedPeerRefusedUntilTrusted) {
    const test::TemporaryCertificate certificate;
    ASSERT_TRUE(certificate.Made()) << certificate.Error();
    const test::ScriptedHTTPServer::TLSFiles& files = certificate.Files();

    test::ReadThreadScope readThread;
    ASSERT_TRUE(readThread.Started());
    test::ScriptedHTTPServer server(files);
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    server.Route("/secret", test::ScriptedReply::Text("over tls"));

    IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
    const Outcome untrusted = Fetch(server.Url("/secret"));
    EXPECT_EQ(untrusted.state, 3);
    EXPECT_EQ(untrusted.body, "");
    EXPECT_EQ(server.RequestCount(), 0u);

    IPhoneHTTPSocket_SetCertificateAuthorityFile(files.certificate.c_str());
    const Outcome trusted = Fetch(server.Url("/secret"));
    EXPECT_EQ(trusted.state, 0);
    EXPECT_EQ(trusted.status, 200);
    EXPECT_EQ(trusted.body, "over tls");
    EXPECT_EQ(server.RequestCount(), 1u);

    // The certificate names 127.0.0.1 only: the same server under another name is refused.
    const std::string byName = "https://localhost:" + std::to_string(server.Port()) + "/secret";
    EXPECT_EQ(Fetch(byName).state, 3);

    IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
}

} // namespace
