/*
 * The built-in factory: each method returns a newly allocated, default-constructed base of the
 * requested class, which the caller then owns. A program replaces these by installing its own
 * factory, which supplies the real classes from the layers above the game.
 */
#include "game/GameManagerFactory.h"

#include "game/CircuitInbox.h"
#include "game/FacebookManager.h"
#include "game/LoginFlowHandler.h"
#include "game/NetworkProfile.h"
#include "game/PackageScene.h"
#include "game/ParticleGenerator.h"
#include "game/TWDRXClient.h"
#include "game/TWNetworkGameState.h"
#include "game/popups/NetworkPopupController.h"

ParticleGenerator* GameManagerFactory::NewParticleGenerator() {
    return new ParticleGenerator();
}

FacebookManager* GameManagerFactory::NewFacebookManager() {
    return new FacebookManager();
}

LoginFlowHandler* GameManagerFactory::NewLoginFlowHandler(SceneStack* stack,
                                                          SceneTransitionController* transitions) {
    return new LoginFlowHandler(stack, transitions);
}

TWDRXClient* GameManagerFactory::NewDRXClient() {
    return new TWDRXClient();
}

// The client is ignored and no engine is made, so the registry has nothing to register in the
// global time.
TimeControlled* GameManagerFactory::NewHTTPEngine(TWDRXClient*) {
    return nullptr;
}

NetworkProfile* GameManagerFactory::NewNetworkProfile() {
    return new NetworkProfile();
}

CircuitInbox* GameManagerFactory::NewCircuitInbox() {
    return new CircuitInbox();
}

NetworkPopupController* GameManagerFactory::NewNetworkPopupController() {
    return new NetworkPopupController();
}

TWNetworkGameState* GameManagerFactory::NewNetworkGameState() {
    return new TWNetworkGameState();
}

// Every navigation command gets a PackageScene built from the order, whatever screen it names.
BaseScene* GameManagerFactory::NewScene(const SceneOrder& order) {
    return new PackageScene(order);
}
