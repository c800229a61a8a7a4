// Feeds arbitrary bytes, decoded as the UTF-8 reply of the social network's REST endpoint,
// to every reader of those replies: friends, users, permission, wall post, comment, login.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/String.h"
#include "online/FacebookAuthenticator.h"
#include "online/FacebookFriendImpl.h"
#include "online/FacebookFriendsManager.h"
#include "online/FacebookStreamManager.h"
#include "online/FacebookUsersDownloadManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);
    bytes.push_back(0);
    const String answer = String::DecodeUTF8(bytes.data());

    std::vector<FacebookFriendImpl*> friends;
    FacebookFriendsManager::ReadFriends(answer, friends);
    for (FacebookFriendImpl* record : friends) {
        record->IsProfilePictureLoaded();
        delete record;
    }
    FacebookUsersDownloadManager users(248);
    users.SetPostedCount(4);
    users.ReadUsers(answer);
    for (int32_t i = 0; i < users.GetUsersDownloadedCount(); ++i) {
        users.GetUsername(i).GetLength();
        users.GetUserId(i).GetLength();
    }
    FacebookStreamManager::IsPermissionGranted(answer);
    FacebookStreamManager::IsPosted(answer, 24);
    FacebookStreamManager::IsPosted(answer, 23);
    static FacebookAuthenticator authenticator{String(), String()}; // reads the settings once
    authenticator.ParseResponse(answer);
    return 0;
}
