#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "framework/Device.h"
#include "game/NetworkProfile.h"
#include "game/popups/NetworkPopupController.h"
#include "online/HTTPEngine.h"
#include "online/TWDRXClientImpl.h"
#include "services/VnConnectionManager.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace test {

// The network result controller of a test: the command ids the client hands on, in order.
struct CommandRecorder : NetworkPopupController {
    std::vector<int32_t> commands;
    bool OnCommand(int32_t command) override {
        commands.push_back(command);
        return true;
    }
};

// The online profile of a test: a player logged in as account 42, named "Ana|Bo" (a name
// with the field delimiter in it).
struct TestProfile : NetworkProfile {
    String accountId = String(u"42");
    String userName = String(u"Ana|Bo");
    String GetAccountId() const override { return accountId; }
    String GetUserName() const override { return userName; }
};

// A game-server client wired as the game wires it, against a fake game server: config.txt
// in a folder of its own pointing at the server, the read thread running, a manual clock,
// the connection status forced reachable, one HTTP engine with the client as its listener,
// a recorder as the network result controller and a test profile. Tick drives the engine as
// the time system does.
class GameClientRig {
public:
    explicit GameClientRig(const FakeGameServer& server, const std::string& extraConfig = "")
        : mFolder(MakeFolder()) {
        server.WriteConfig(mFolder.string(), extraConfig);
        Application::SetFolders(mFolder.c_str(), mFolder.c_str());
        VnConnectionManager::GetInstance()->ForceConnectionStatus(VnConnectionManager::kReachable);
        client = std::make_unique<TWDRXClientImpl>();
        engine.SetListener(client.get());
    }
    ~GameClientRig() {
        client.reset();
        VnConnectionManager::GetInstance()->ClearForcedConnectionStatus();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    GameClientRig(const GameClientRig&) = delete;
    GameClientRig& operator=(const GameClientRig&) = delete;

    bool ReadThreadStarted() const { return mReadThread.Started(); }
    const std::vector<int32_t>& Commands() const { return recorder.commands; }
    void SetConnectionStatus(int32_t status) {
        VnConnectionManager::GetInstance()->ForceConnectionStatus(status);
    }

    // Ticks the engine until `done` holds (the clock standing still).
    bool TickUntil(const std::function<bool()>& done) {
        return PumpUntil([&] {
            engine.Iteration();
            return done();
        });
    }
    // Ticks until `count` commands were handed on.
    bool TickUntilCommands(size_t count) {
        return TickUntil([&] { return recorder.commands.size() >= count; });
    }
    // Ticks for a while of real time, giving stray bytes every chance to arrive.
    void TickAWhile(int ticks = 30) {
        for (int i = 0; i < ticks; ++i) {
            engine.Iteration();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ManualTimeSource clock{1000};

private:
    static std::filesystem::path MakeFolder() {
        static int serial = 0;
        const auto folder =
            std::filesystem::temp_directory_path() /
            ("tarnwick_drx_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(folder);
        return folder;
    }

    ReadThreadScope mReadThread;
    std::filesystem::path mFolder;

public:
    CommandRecorder recorder;
    TestProfile profile;
    HTTPEngine engine;
    std::unique_ptr<TWDRXClientImpl> client;
};

} // namespace test
