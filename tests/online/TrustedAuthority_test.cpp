// The config.txt key that names a private certificate authority, against a TLS server on
// 127.0.0.1 whose certificate that authority signed (both made by the openssl command for
// this run): the game server's engine over https and a social request (always https) are
// refused without the key, answered with it (a path from the bundle folder or an absolute
// one), and refused again, with a word on standard error, when the key names a file that
// cannot be read or that holds no certificate (empty, a key only, a damaged block).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application/Application.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "online/HTTPEngine.h"
#include "online/HTTPMessage.h"
#include "online/IHTTPListener.h"
#include "services/HTTPSocket.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnURL.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace fs = std::filesystem;

namespace {

struct EngineOutcome : IHTTPListener {
    std::string event;
    std::string reply;
    void OnError() override { event = "error"; }
    void OnReceive(String text) override {
        event = "receive";
        reply = test::Bytes(text);
    }
    void OnTimeout() override { event = "timeout"; }
};

struct SocialOutcome : HTTPRequestListener {
    std::string event;
    std::string reply;
    void AnswerReceived(HTTPMessage*, const String& answer) override {
        event = "text";
        reply = test::Bytes(answer);
    }
    void RequestFailed(HTTPMessage*, HTTPErrorType) override { event = "failed"; }
};

class TrustedAuthorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tarnwick-ca-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        root = folder;
        std::string error;
        ASSERT_TRUE(
            test::ScriptedHTTPServer::MakePrivateAuthority(root.string(), files, authority, error))
            << error;
        fs::create_directories(root / "bundle");
        fs::copy_file(authority, root / "bundle" / "authority.pem");
        std::ofstream(root / "bundle" / "empty.pem");
        fs::copy_file(files.key, root / "bundle" / "key.pem");
        std::ofstream(root / "bundle" / "damaged.pem") << "-----BEGIN CERTIFICATE-----\n"
                                                          "bm90IGEgY2VydGlmaWNhdGU=\n"
                                                          "-----END CERTIFICATE-----\n";
        const std::string bundle = (root / "bundle").string() + "/";
        Application::SetFolders(bundle.c_str(), bundle.c_str());
        server = std::make_unique<test::ScriptedHTTPServer>(files);
        ASSERT_TRUE(server->IsRunning()) << server->Error();
        server->Route("/drx", test::ScriptedReply::Text("game server reply"));
        server->Route("/social", test::ScriptedReply::Text("{\"uid\":7}"));
        ASSERT_TRUE(readThread.Started());
        SetGlobalTime(&time);
    }
    void TearDown() override {
        SetGlobalTime(nullptr);
        IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
        server.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void WriteConfig(const std::string& text) {
        std::ofstream(root / "bundle" / "config.txt", std::ios::trunc) << text;
    }
    // A GET of the game server's engine over https; its event.
    std::string GameServer() {
        HTTPEngine engine;
        EngineOutcome outcome;
        engine.SetListener(&outcome);
        VnURL url;
        url.SetProtocol(String(u"https://"));
        url.SetAddress(String(u"127.0.0.1"));
        url.SetPort(String(static_cast<int>(server->Port())));
        url.SetURI(String(u"/drx"));
        engine.Get(url, true);
        EXPECT_TRUE(test::PumpUntil([&] {
            engine.Iteration();
            return !outcome.event.empty();
        }));
        return outcome.event == "receive" ? outcome.reply : outcome.event;
    }
    // A social request to the host given as host:port (https by the secure flag); its event.
    std::string Social() {
        SocialOutcome outcome;
        HTTPMessage message(&outcome, HTTPMessage::kUsersGetInfo,
                            test::Latin1(server->HostAndPort() + "/social"), true, false, true,
                            false, false, false);
        EXPECT_TRUE(test::PumpUntil([&] {
            time.OnTime(0, 15);
            return !outcome.event.empty();
        }));
        return outcome.event == "text" ? outcome.reply : outcome.event;
    }

    fs::path root;
    test::ScriptedHTTPServer::TLSFiles files;
    std::string authority;
    test::ReadThreadScope readThread;
    std::unique_ptr<test::ScriptedHTTPServer> server;
    TimeSystem time;
};

TEST_F(TrustedAuthorityTest, TheConfiguredAuthorityIsTrustedForTheGameServerAndTheSocialHost) {
    const struct {
        const char* name;
        std::string config;
        bool usable;
        bool trusted;
        const char* told; // on standard error
    } cases[] = {
        {"no key", "DRX_PORT=1\n", true, false, ""},
        {"a path from the bundle folder", "TLS_CA_FILE=authority.pem\n", true, true, ""},
        {"an absolute path", "TLS_CA_FILE=" + authority + "\n", true, true, ""},
        {"a file that cannot be read", "TLS_CA_FILE=missing.pem\n", false, false,
         "missing.pem cannot be read; https peers are refused\n"},
        {"an empty file", "TLS_CA_FILE=empty.pem\n", false, false,
         "empty.pem holds no certificate; https peers are refused\n"},
        {"a key without a certificate", "TLS_CA_FILE=key.pem\n", false, false,
         "key.pem holds no certificate; https peers are refused\n"},
        {"a damaged certificate", "TLS_CA_FILE=damaged.pem\n", false, false,
         "damaged.pem holds no certificate; https peers are refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.config);
        ::testing::internal::CaptureStderr();
        const bool usable = HTTPSocket::ApplyTrustedAuthoritySetting();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(usable, c.usable);
        if (*c.told == 0) {
            EXPECT_EQ(told, "");
        } else {
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        }
        EXPECT_EQ(GameServer(), c.trusted ? "game server reply" : "error");
        EXPECT_EQ(Social(), c.trusted ? "{\"uid\":7}" : "failed");
    }
    // Only the requests that reached the server past the TLS handshake are counted.
    EXPECT_EQ(server->RequestCount(), 4u);
}

} // namespace
