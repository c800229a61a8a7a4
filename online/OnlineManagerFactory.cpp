#include "online/OnlineManagerFactory.h"

#include "online/HTTPEngine.h"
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
