#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "application/Application.h"
#include "services/VnMTServer.h"
#include "services/VnMTXServer.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace test {

// The content-server client against a fake content server on this machine: a fresh data
// folder (named from `folderPrefix`) holding the settings that point the client at the server,
// the client initialised with its events going to `listener`; the client and the folder go
// after each test.
class ContentClientTest : public ::testing::Test {
protected:
    explicit ContentClientTest(const char* folderPrefix) : mFolderPrefix(folderPrefix) {}

    void SetUp() override {
        ASSERT_TRUE(server.Http().IsRunning());
        std::string folder =
            (std::filesystem::temp_directory_path() / (mFolderPrefix + ".XXXXXX")).string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        root = folder;
        ASSERT_TRUE(server.WriteConfig(root.string()));
        Application::SetFolders(root.c_str(), root.c_str());
        client = VnMTXServer::GetInstance();
        client->Init(String(u"TWK"), 20000, 256);
        client->SetListener(&listener);
    }
    void TearDown() override {
        VnMTServer::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    FakeContentServer server;
    ReadThreadScope readThread;
    std::filesystem::path root;
    ContentEventRecorder listener;
    VnMTServer* client = nullptr;

private:
    std::string mFolderPrefix;
};

} // namespace test
