#pragma once

#include <cstdint>

#include "framework/Installable.h"

class BaseScene;
class CircuitInbox;
class FacebookManager;
class LoginFlowHandler;
class NetworkPopupController;
class NetworkProfile;
class ParticleGenerator;
class SceneStack;
class SceneTransitionController;
class TimeControlled;
class TWDRXClient;
class TWNetworkGameState;
struct SceneOrder;

// How the game makes the objects whose classes live in the layers above it (gameplay, menus,
// network and online services), so that no game library links one above it. The program
// installs its factory before the game application is built; without one, the built-in
// factory answers the game's own bases (which do nothing), no HTTP engine, and for every screen
// a plain scene that shows the screen's package (PackageScene).
//
// Every object made here is owned by the caller and deleted through its virtual destructor.
class GameManagerFactory : public Installable<GameManagerFactory> {
public:
    GameManagerFactory() = default;
    virtual ~GameManagerFactory() = default;
    GameManagerFactory(const GameManagerFactory&) = delete;
    GameManagerFactory& operator=(const GameManagerFactory&) = delete;

    virtual ParticleGenerator* NewParticleGenerator();
    virtual FacebookManager* NewFacebookManager();
    virtual LoginFlowHandler* NewLoginFlowHandler(SceneStack* stack,
                                                  SceneTransitionController* transitions);
    virtual TWDRXClient* NewDRXClient();
    // The HTTP engine, its listener set to the game-server client; the registry registers it
    // in the global time. Null: none.
    virtual TimeControlled* NewHTTPEngine(TWDRXClient* client);
    virtual NetworkProfile* NewNetworkProfile();
    virtual CircuitInbox* NewCircuitInbox();
    virtual NetworkPopupController* NewNetworkPopupController();
    virtual TWNetworkGameState* NewNetworkGameState();
    // The screen the scene factory chose for a navigation command, reference count 0; null
    // when it cannot be made.
    virtual BaseScene* NewScene(const SceneOrder& order);
};
