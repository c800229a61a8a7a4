#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/BaseController.h"
#include "game/TWNetworkGameState.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"

// Shared pieces of the gameplay tests: a receiver that records every gameplay message, a
// facade with a current session, and a local band standing in for the live network.
namespace gameplaytest {

using Message = std::pair<int32_t, int32_t>;

// Records every message it receives, in order; handles none.
class MessageLog : public BaseController {
public:
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        messages.emplace_back(id, param);
        return 0;
    }
    // The messages of one id, in order, as their parameters.
    std::vector<int32_t> Params(int32_t id) const {
        std::vector<int32_t> out;
        for (const Message& m : messages) {
            if (m.first == id) {
                out.push_back(m.second);
            }
        }
        return out;
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> out;
        for (const Message& m : messages) {
            out.push_back(m.first);
        }
        return out;
    }
    void Clear() { messages.clear(); }

    std::vector<Message> messages;
};

// The facade with one session kind current (-1: none) and the local player's instrument and
// difficulty chosen.
class CurrentSession {
public:
    CurrentSession(int32_t type, int32_t instrument, int32_t difficulty, int32_t song = 0) {
        facade.SetCurrentSession(type);
        TWSession* session = facade.GetCurrentSession();
        if (session == nullptr) {
            return;
        }
        session->SetSongId(song);
        session->SetInstrument(instrument);
        session->SetDifficulty(difficulty);
    }
    TWSession& Session() { return *facade.GetCurrentSession(); }

    TWFacade facade;
};

// A live band of fixed answers, recording what the game tells it.
class FixedBand : public TWNetworkGameState {
public:
    int32_t GetPlayerIdLocal() const override { return localPlayer; }
    int32_t GetPlayerCount() const override { return playerCount; }
    bool IsInstrumentAssigned(int32_t instrument) const override {
        return instrument >= 0 && instrument < 4 && assigned[instrument];
    }
    int32_t GetInstrumentLocal() const override { return localInstrument; }
    void OnLocalEvent(int32_t id, int32_t param) override { mirrored.emplace_back(id, param); }
    int32_t GetPoints() const override { return points; }
    int32_t GetSongBaseScore() const override { return baseScore; }
    int32_t GetOverdriveMultiplier() const override { return overdriveMultiplier; }

    int32_t localPlayer = 0;
    int32_t playerCount = 2;
    bool assigned[4] = {true, true, false, false};
    int32_t localInstrument = 0;
    int32_t points = 0;
    int32_t baseScore = 0;
    int32_t overdriveMultiplier = 1;
    std::vector<Message> mirrored;
};

} // namespace gameplaytest
