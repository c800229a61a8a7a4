// Feeds arbitrary bytes to every game-server reply handler as the client hands a reply on
// (one UTF-16 unit per received byte): the first byte chooses the request kind, the rest is
// the reply. The handlers write into live records (the online profile, the inbox with its
// message readers, the leaderboard store, the sessions) and a social network with one friend
// and a name of its own, so the inbox elements, players' slots and name lookups are all read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/String.h"
#include "game/FacebookManager.h"
#include "game/LeaderboardResult.h"
#include "online/CircuitInboxImpl.h"
#include "online/DRXDataResponse.h"
#include "online/DRXHandlerFactory.h"
#include "online/IDRXHandler.h"
#include "online/NetworkProfileImpl.h"
#include "songs/TWFacade.h"

namespace {

class Social : public FacebookManager {
public:
    String GetMyUserId() const override { return String(u"me"); }
    String GetMyUsername() const override { return String(u"Ann"); }
    bool IsFriend(const String& id) const override { return id.Equals(String(u"f1")); }
    String GetFriendName(const String& id) const override {
        return IsFriend(id) ? String(u"Bea") : String();
    }
};

struct Records {
    Social social;
    LeaderboardResult leaderboard;
    NetworkProfileImpl profile;
    CircuitInboxImpl inbox;
    TWFacade facade;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Records* records = new Records();
    if (size == 0) {
        return 0;
    }
    const int32_t kind = data[0] % 24;
    std::vector<char16_t> units(data + 1, data + std::min<size_t>(size, 1 << 16));
    units.push_back(0);
    const DRXDataResponse reply{String(units.data())};

    records->profile.SetLastLoginAccountId(String(u"acc"));
    records->facade.SetCurrentSession(data[0] % 8 == 0 ? 4 : 3);
    records->inbox.DeleteAll();
    std::unique_ptr<IDRXHandler> handler(DRXHandlerFactory::Create(kind));
    handler->Handle(reply);
    // Every message kept is one the inbox can read back.
    for (int32_t i = 0; i < records->inbox.GetInviteMsgCount(); ++i) {
        records->inbox.GetInviteMessage(i)->GetPlayerName(i % 4);
    }
    if (records->inbox.GetResultsMsgCount() > 0) {
        records->inbox.Trash(records->inbox.GetResultsMessage(0));
        records->inbox.EmptyTrash();
    }
    return 0;
}
