#pragma once

#include "game/GameManagerFactory.h"

// The manager factory of the online services: the game's registry gets the working
// game-server client (TWDRXClientImpl), the HTTP request engine with that client as its
// listener, the working local band (TWNetworkGameStateImpl over the installed peer medium),
// the online profile (NetworkProfileImpl), the inbox (CircuitInboxImpl) and the network
// result controller (NetworkPopupControllerImpl). Every other object comes from the game's
// built-in factory. The program installs one before the game application is built
// (GameManagerFactory::Install).
class OnlineManagerFactory : public GameManagerFactory {
public:
    TWDRXClient* NewDRXClient() override;
    // An HTTPEngine listening to the client when it is the working form (no listener else).
    TimeControlled* NewHTTPEngine(TWDRXClient* client) override;
    TWNetworkGameState* NewNetworkGameState() override;
    NetworkProfile* NewNetworkProfile() override;
    CircuitInbox* NewCircuitInbox() override;
    NetworkPopupController* NewNetworkPopupController() override;
    // The social-network manager (FacebookManagerImpl) and the login flow.
    FacebookManager* NewFacebookManager() override;
    LoginFlowHandler* NewLoginFlowHandler(SceneStack* stack,
                                          SceneTransitionController* transitions) override;
};
