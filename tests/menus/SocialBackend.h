#pragma once

// The social network of the whole-game screen tests: one fake REST server over TLS on
// 127.0.0.1 (its certificate made once) shared by every test of a suite, and the player's
// login and friends download through the working social manager and the real requests.
//
//   static void SetUpTestSuite() { onlineworld::SocialBackend::Start(); }
//   static void TearDownTestSuite() { onlineworld::SocialBackend::Stop(); }
//   config.txt gets SocialBackend::ConfigText(); Prepare() before the game starts;
//   LogIn(tick) once the main menu shows; DownloadFriends(tick) after Server().SetFriends.

#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/EventQueue.h"
#include "game/CommandIds.h"
#include "game/FacebookManager.h"
#include "game/popups/PopupManager.h"
#include "graphics/Messages.h"
#include "online/FacebookManagerImpl.h"
#include "online/TWDRXClientImpl.h"
#include "services/IPhoneFacebookConnect.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnFacebookConnect.h"
#include "tests/support/FakeSocialServer.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace onlineworld {

class SocialBackend {
public:
    static void Start() {
        if (Certificate() == nullptr) {
            Certificate() = std::make_unique<test::TemporaryCertificate>();
            ServerPtr() = std::make_unique<test::FakeSocialServer>(Certificate()->Files());
        }
    }
    static void Stop() {
        ServerPtr().reset();
        Certificate().reset();
    }
    static bool IsRunning() {
        return Certificate() != nullptr && Certificate()->Made() && ServerPtr()->IsRunning();
    }
    static test::FakeSocialServer& Server() { return *ServerPtr(); }
    // The key, secret and host lines of config.txt.
    static std::string ConfigText() { return Server().ConfigText(); }

    // Before the game starts: a fresh server, its certificate trusted, and the login dialog
    // scripted to succeed as social-network user `uid` named `name`.
    static void Prepare(uint64_t uid, const std::string& name) {
        Server().Reset();
        Server().SetUserName(std::to_string(uid), name);
        IPhoneHTTPSocket_SetCertificateAuthorityFile(Certificate()->Files().certificate.c_str());
        IPhoneFacebookConnect_Reset();
        IPhoneFacebookConnect_ScriptLogin(2, uid, test::FakeSocialServer::kSessionKey);
    }
    static void Finish() {
        IPhoneFacebookConnect_Reset();
        IPhoneHTTPSocket_SetCertificateAuthorityFile(nullptr);
    }

    // Logs in as an earlier visit did, with no screen listening: the login dialog's result
    // reaches the manager, which then downloads the player's own name. False when it failed.
    static bool LogIn(const std::function<void()>& tick) {
        FacebookManagerImpl* social = FacebookManagerImpl::Get();
        if (social == nullptr) {
            return false;
        }
        BaseScene* scene = social->GetScene();
        social->SetScene(nullptr);
        VnFacebookConnect::Login();
        ClearEvents(); // the frame would hand the dialog's event over as below
        social->OnMsg(nullptr, FrameworkMsg::kSocialLoginFinished, VnFacebookConnect::kSucceeded);
        social->SendRequest(CommandIds::cmdFacebookRequestRegisterDX);
        const bool named = RunUntil(tick, [&] { return !social->GetMyUsername().IsEmpty(); });
        social->SetScene(scene);
        return named;
    }
    // Downloads the friends the server holds now, with their game-server lookups, as the
    // screens that need them ask for it; the list must not be loaded yet.
    static bool DownloadFriends(const std::function<void()>& tick) {
        FacebookManager* social = FacebookManager::Get();
        if (social == nullptr) {
            return false;
        }
        social->SetSuccessCommand(0);
        social->SendRequest(CommandIds::cmdFacebookRequestDownloadFriends);
        return RunUntil(tick, [&] { return FriendsSettled(); });
    }
    // The friends list loaded, every friend looked up, no game-server request pending and
    // the waiting popup gone.
    static bool FriendsSettled() {
        const FacebookManager* social = FacebookManager::Get();
        const TWDRXClientImpl* client = TWDRXClientImpl::Get();
        const PopupManager* popups = PopupManager::Get();
        return social != nullptr && social->IsFriendsListLoaded() &&
               social->HasLookedUpAllFriends() && (client == nullptr || !client->IsPending()) &&
               (popups == nullptr || popups->GetActivePopup() == nullptr);
    }
    // Ticks (with a millisecond's pause for the servers' threads) until `done`, at most
    // `limit` ticks.
    static bool RunUntil(const std::function<void()>& tick, const std::function<bool()>& done,
                         int limit = 5000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            tick();
            usleep(1000);
        }
        return done();
    }

private:
    static std::unique_ptr<test::TemporaryCertificate>& Certificate() {
        static std::unique_ptr<test::TemporaryCertificate> certificate;
        return certificate;
    }
    static std::unique_ptr<test::FakeSocialServer>& ServerPtr() {
        static std::unique_ptr<test::FakeSocialServer> server;
        return server;
    }
};

} // namespace onlineworld
