/*
 * Every fake reports what happens to it through Note, which appends a line to one shared log, so a
 * test can check the order of events across scenes, managers and services. Factory hands these
 * fakes to the game as its manager factory, and it builds a TestScene only for command ids in its
 * screens set. Services answers with the flags and values that a test sets on its public fields.
 * The log is a function-local static that lasts for the whole test program, and nothing here
 * clears it, so a test must clear Log() itself to see only its own events.
 */
#pragma once

// Test doubles of the layers above the game: a manager factory whose scenes and managers
// write what happens to them into one shared log, and device services that record their
// calls. Shared by the command dispatch and the game application tests.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/TimeControlled.h"
#include "game/BaseScene.h"
#include "game/CircuitInbox.h"
#include "game/DeviceServices.h"
#include "game/FacebookManager.h"
#include "game/GameManagerFactory.h"
#include "game/LoginFlowHandler.h"
#include "game/Menu.h"
#include "game/NetworkProfile.h"
#include "game/ParticleGenerator.h"
#include "game/SceneFactory.h"
#include "game/SceneOrder.h"
#include "game/TWDRXClient.h"
#include "game/TWNetworkGameState.h"
#include "game/popups/NetworkPopupController.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"

namespace fakes {

// The static is inside an inline function, so every translation unit that includes this header
// shares the same vector; it is created on the first call.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
inline void Note(const std::string& text) {
    Log().push_back(text);
}

// A screen made for a command: a menu, or a game scene for the game-scene commands. It notes
// its deletion with the transition sound it had, and remembers the session's points at its
// creation.
class TestScene : public Menu {
public:
    // The scene keeps the command it was made for, because its deletion, suspend and resume notes
    // name that command.
    TestScene(int32_t command, int32_t sceneId, bool gameScene)
        : Menu(sceneId, 0), command(command) {
        if (gameScene) {
            AddFlags(kGameScene);
        }
        // With no facade or no session, pointsAtCreation keeps its default of -2.
        const TWFacade* facade = TWFacade::Get();
        const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
        // A live session without this device's slot has no score.
        if (const TWScore* score = session != nullptr ? session->GetScore() : nullptr) {
            pointsAtCreation = score->GetPoints();
        }
    }
    // The note records the transition sound id at deletion, so a test can check which sound the
    // scene had when it was removed.
    ~TestScene() override {
        Note("deleted " + std::to_string(command) + " sound " +
             std::to_string(GetMenuTransitionSoundId()));
    }
    // The note comes before the base suspend, so it is logged even if the base call has side
    // effects of its own.
    void Suspend() override {
        Note("suspend " + std::to_string(command));
        Menu::Suspend();
    }
    // Resume only writes to the log and does not call the Menu base.
    void Resume() override { Note("resume " + std::to_string(command)); }
    // Every message is noted with its id and parameter, and the return value of 1 is the same for
    // any message.
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        Note("scene msg " + std::to_string(id) + " " + std::to_string(param));
        return 1;
    }

    const int32_t command;
    int32_t pointsAtCreation = -2;
};

class Social : public FacebookManager {
public:
    void SendRequest(int32_t command) override {
        Note("social request " + std::to_string(command));
    }
    void CancelRequest() override { Note("social cancel"); }
};

class Server : public TWDRXClient {
public:
    void SendCancelRequest() override { Note("server cancel"); }
    void SendRetryRequest() override { Note("server retry"); }
    void SendLeaderboardPostScore(TWSession& s) override { Note("server post " + Of(s)); }
    void SendOpenJamPostScore(TWSession& s) override { Note("server open jam " + Of(s)); }
    void SendCreatePrivateParty(TWSession& s) override { Note("server party " + Of(s)); }
    void SendInviteSubmitTrack(TWSession& s) override { Note("server invite " + Of(s)); }
    void SendLeaderboardScoreBySong(int32_t song, int32_t instrument) override {
        Note("server board " + std::to_string(song) + " " + std::to_string(instrument));
    }
    // The session type is written as its number, for example "server post 2" for a session whose
    // type is 2.
    static std::string Of(TWSession& s) { return std::to_string(s.GetSessionType()); }
};

class Profile : public NetworkProfile {
public:
    String GetUserName() const override { return String(u"Ana"); }
    int32_t GetTotalFans() const override { return 1234; }
};

class NetworkPopups : public NetworkPopupController {
public:
    // This returns true for every command, so the caller treats each command it passes here as
    // handled.
    bool OnCommand(int32_t command) override {
        Note("network popup " + std::to_string(command));
        return true;
    }
};

class Band : public TWNetworkGameState {
public:
    ~Band() override { Note("band deleted"); }
    void Terminate() override { Note("band terminate"); }
    void Disconnect() override { Note("band disconnect"); }
    void ClearSessionData() override { Note("band clear"); }
    int32_t GetPlayerIdLocal() const override { return slot; }
    bool IsLocalPlayerLeader() const override { return slot == 0; }
    void OnMenuCommandSynchronizedLocal(int32_t command) override {
        Note("band sync " + std::to_string(command));
    }
    // The default of -1 means the local player is not the leader, because only slot 0 leads.
    int32_t slot = -1;
};

class LoginFlow : public LoginFlowHandler {
public:
    LoginFlow(SceneStack* stack, SceneTransitionController* transitions,
              const std::set<int32_t>& takes)
        : LoginFlowHandler(stack, transitions), mTakes(takes) {}
    ~LoginFlow() override { Note("login flow deleted"); }
    // Only commands in the set copied at construction are taken; any other command returns false,
    // so the caller can go on to other handlers.
    bool Handle(int32_t command) override {
        if (mTakes.count(command) == 0) {
            return false;
        }
        Note("login flow " + std::to_string(command));
        return true;
    }

private:
    std::set<int32_t> mTakes;
};

// The HTTP engine as the registry holds it: a time-controlled object.
class Engine : public TimeControlled {
public:
    ~Engine() override {
        // The note shows whether the engine was still registered with global time when it was
        // deleted.
        Note(std::string("engine deleted, registered ") + (IsRegisteredInGlobalTime() ? "1" : "0"));
    }
};

class Factory : public GameManagerFactory {
public:
    // Screens exist for the screen commands only, so every other command goes on to the
    // application and popup kinds.
    BaseScene* NewScene(const SceneOrder& order) override {
        // For example, command 9 is in the default set, so it logs "create 9" and returns a scene,
        // while command 8 is not, so it returns null and logs nothing.
        if (screens.count(order.command) == 0) {
            return nullptr;
        }
        Note("create " + std::to_string(order.command));
        return new TestScene(order.command, order.sceneId,
                             (order.flags & BaseScene::kGameScene) != 0);
    }
    // The screen of a command as the scene factory's table describes it, without the table's
    // side effects (for building stacks).
    BaseScene* CreateScene(int32_t command) {
        SceneOrder order;
        // FindOrder fills the order from the scene factory's table; if the command has no entry,
        // no scene is made.
        return SceneFactory::FindOrder(command, order) ? NewScene(order) : nullptr;
    }
    ParticleGenerator* NewParticleGenerator() override { return new ParticleGenerator(); }
    FacebookManager* NewFacebookManager() override { return new Social(); }
    LoginFlowHandler* NewLoginFlowHandler(SceneStack* stack,
                                          SceneTransitionController* transitions) override {
        Note("new login flow");
        // loginTakes is copied when the handler is made, so changing it afterwards does not affect
        // a handler that already exists.
        return new LoginFlow(stack, transitions, loginTakes);
    }
    TWDRXClient* NewDRXClient() override { return new Server(); }
    TimeControlled* NewHTTPEngine(TWDRXClient* client) override {
        // Comparing with TWDRXClient::Get() shows whether the engine was given the client that is
        // currently registered.
        Note(std::string("new engine for ") + (client == TWDRXClient::Get() ? "the client" : "?"));
        return new Engine();
    }
    NetworkProfile* NewNetworkProfile() override { return new Profile(); }
    NetworkPopupController* NewNetworkPopupController() override { return new NetworkPopups(); }
    TWNetworkGameState* NewNetworkGameState() override { return new Band(); }

    // This is the default set of screen commands; a test can change it before scenes are
    // requested.
    std::set<int32_t> screens = {-22, -21, -20, -18, -14, -7, -6, -3, 9,  10,  11,  12, 14,
                                 15,  24,  30,  36,  38,  39, 42, 48, 52, 108, 109, 111};
    // The set is empty by default, so the login flow takes no command until a test fills it.
    std::set<int32_t> loginTakes;
};

class Services : public DeviceServices {
public:
    bool IsPushNotificationSupported() override { return push; }
    void RegisterForPushNotifications(int32_t kinds) override {
        Note("push register " + std::to_string(kinds));
    }
    // The same badge value is returned whatever notification name is asked for.
    int32_t GetNotificationIntValue(const String&) override { return badge; }
    void SetIconBadgeNumber(int32_t n) override { Note("badge " + std::to_string(n)); }
    bool WillUseInAppEmail() override { return inAppMail; }
    // The recipient is ignored; the subject and body are kept so a test can inspect them after the
    // "mail" note.
    void SendMail(const String&, const String& subject, const String& body) override {
        mailSubject = subject;
        mailBody = body;
        Note("mail");
    }
    bool IsPeerToPeerSupported() override { return peerToPeer; }
    void StartMoreGames(int32_t x, int32_t y, int32_t w, int32_t h, int32_t orientation,
                        int32_t option, const char* language) override {
        // All arguments are joined with spaces; language is appended as a C string, so it must not
        // be null.
        Note("more games " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
             " " + std::to_string(h) + " " + std::to_string(orientation) + " " +
             std::to_string(option) + " " + language);
    }

    bool push = false;
    int32_t badge = -1;
    bool inAppMail = false;
    bool peerToPeer = false;
    String mailSubject;
    String mailBody;
};

} // namespace fakes
