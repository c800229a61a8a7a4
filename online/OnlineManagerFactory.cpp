/*
 * Builds the online working forms of the game's managers, each made with new and returned to the
 * caller. NewHTTPEngine is the only method that wires two objects together: the engine's listener
 * is the client passed in, cast to TWDRXClientImpl, so a client of any other type leaves the
 * engine with a null listener. The login flow gets the scene stack and transition controller it is
 * given.
 */
#include "online/OnlineManagerFactory.h"

#include "online/CircuitInboxImpl.h"
#include "online/FacebookManagerImpl.h"
#include "online/HTTPEngine.h"
#include "online/LoginFlowHandlerImpl.h"
#include "online/NetworkPopupControllerImpl.h"
#include "online/NetworkProfileImpl.h"
#include "online/TWDRXClientImpl.h"
#include "online/TWNetworkGameStateImpl.h"

TWDRXClient* OnlineManagerFactory::NewDRXClient() {
    return new TWDRXClientImpl();
}

TimeControlled* OnlineManagerFactory::NewHTTPEngine(TWDRXClient* client) {
    auto* engine = new HTTPEngine();
    engine->SetListener(dynamic_cast<TWDRXClientImpl*>(client));
    return engine;
}

TWNetworkGameState* OnlineManagerFactory::NewNetworkGameState() {
    return new TWNetworkGameStateImpl();
}

NetworkProfile* OnlineManagerFactory::NewNetworkProfile() {
    return new NetworkProfileImpl();
}

CircuitInbox* OnlineManagerFactory::NewCircuitInbox() {
    return new CircuitInboxImpl();
}

NetworkPopupController* OnlineManagerFactory::NewNetworkPopupController() {
    return new NetworkPopupControllerImpl();
}

FacebookManager* OnlineManagerFactory::NewFacebookManager() {
    return new FacebookManagerImpl();
}

LoginFlowHandler*
OnlineManagerFactory::NewLoginFlowHandler(SceneStack* stack,
                                          SceneTransitionController* transitions) {
    return new LoginFlowHandlerImpl(stack, transitions);
}
