#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "game/SceneFactory.h"
#include "songs/PackageIdsGenerated.h"

class BaseScene;
class LoginFlowHandler;
class SceneStack;
class SceneTransitionController;
class String;
class TWSession;

// Turns the game's integer commands into actions. Five kinds of handling are tried in a fixed
// order, the first that answers non-zero ending the dispatch: interruption (suspend, resume),
// network (game-server and social requests, then the login flow handler, which may take any
// command that needs a login first), navigation (the scene stack and transitions, ending in
// the scene factory), application (sessions, saving, reset, quit, mail) and popups. A command
// that executes another nests the second dispatch inside the first. A command nobody handles
// answers 0 and changes nothing.
//
// Commands that arrive from a peer of the local band go through ExecutePeerCommand, which
// accepts only the synchronised navigation commands (back -68, the band's lobby 98, the song
// list loading screen 109) and only from the sender's own slot; anything else is refused
// without effect.
//
// The scene stack and the transition controller are not owned; the login flow handler is
// created by Initialize (through the manager factory) and owned. Main thread only.
class CommandHandler {
public:
    // Scene ids the dispatch tests.
    static constexpr int32_t kLoadingSceneId = SceneFactory::kLoadingSceneId;
    static constexpr int32_t kBootLanguageMenuSceneId = 12;
    // Packages of the popup texts, the prompt choice labels and the menu texts.
    static constexpr PackageId kPopupTextPackage = PackageIds::kPopupTexts;
    static constexpr PackageId kPromptLabelPackage = PackageIds::kPromptLabels;
    static constexpr PackageId kMenuTextPackage = PackageIds::kMenuTexts;

    CommandHandler() = default;
    // Releases the login flow handler.
    virtual ~CommandHandler();
    CommandHandler(const CommandHandler&) = delete;
    CommandHandler& operator=(const CommandHandler&) = delete;

    // Stores both and creates the login flow handler with them.
    void Initialize(SceneTransitionController* transitions, SceneStack* stack);

    // Non-zero when the command was handled.
    virtual int32_t Execute(int32_t command);
    virtual int32_t ExecuteSlideShowCommand(int32_t) { return 0; }
    virtual int32_t ExecuteImpl(int32_t command);
    virtual int32_t ExecuteApplicationCommand(int32_t command);
    virtual int32_t ExecuteNavigationCommand(int32_t command);
    virtual int32_t ExecuteInterruptionCommand(int32_t command);
    virtual int32_t ExecutePopupCommand(int32_t command);
    virtual int32_t ExecuteNetworkCommand(int32_t command);
    // A new scene for the command (reference count 0), or null: the scene factory's table
    // chooses the screen, and the manager factory builds it.
    virtual BaseScene* CreateScene(int32_t command);

    // Whether the scene on top of the stack is active and no transition is bringing another
    // in or taking one out; false with an empty stack.
    bool IsCurrentSceneReady() const;
    // The scene id of the top scene, -1 with an empty stack.
    int32_t GetCurrentSceneId() const;
    // Pushes the scene and asks for a transition to it.
    void PushAndLaunchScene(BaseScene* scene);
    // Pops the top scene (and a loading screen under it) and shows the new top; nothing is
    // shown once the stack is empty.
    void PopAndLaunchScene();
    // The boot's first scenes: main menu, the maker's splash and, only when the player must
    // choose a language, the language menu, pushed in that order; the top one is shown.
    void PushBootSequenceScenesAndLaunch();

    static bool IsSynchronizableCommand(int32_t command);
    // A command from the peer in `senderSlot`, which the message says comes from `player`.
    int32_t ExecutePeerCommand(int32_t senderSlot, int32_t player, int32_t command);

    SceneStack* GetSceneStack() const { return mStack; }
    SceneTransitionController* GetTransitionController() const { return mTransitions; }
    LoginFlowHandler* GetLoginFlowHandler() const { return mLoginFlow; }

private:
    // Scene helpers: each answers the scene pushed, or null when the factory made none.
    BaseScene* PushScene(int32_t command);
    BaseScene* NewMainMenu();
    void Enqueue(BaseScene* scene);
    void SetTopMenuTransitionSound(int32_t soundId);
    void ReleaseUnpushed(BaseScene* scene);
    void RebuildBandMenus(int32_t command);

    void SendTellAFriend(bool online);
    static void ShowMessagePopup(int32_t textEntry, int32_t type, int32_t selectCommand,
                                 int32_t clearCommand);
    static void ShowPromptPopup(int32_t textEntry, int32_t type, int32_t firstLabel,
                                int32_t secondLabel, int32_t firstCommand, int32_t secondCommand);
    static TWSession* CurrentSession();
    static void LogEvent(int32_t id, int32_t first, const String& firstText, int32_t second);
    static void StopAllSounds();

    SceneStack* mStack = nullptr;
    SceneTransitionController* mTransitions = nullptr;
    LoginFlowHandler* mLoginFlow = nullptr;
};
