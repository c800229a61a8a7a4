/*
 * Plays the game server for tests. The constructor hooks one handler onto every method the fake
 * server knows, and that handler goes through Serve. Serve splits the "|"-separated request into
 * fields and dispatches on the method name while holding mLock. It returns reply text built with
 * the DRX helpers, and the handler prefixes that text with the call counter and converts it to
 * Latin-1. Setup methods fill accounts, inboxes, parties and refused names. Requests edit inboxes
 * and parties and append to the score, answer and device logs, which the query methods copy out
 * under the same lock. Posted scores later feed the song rankings.
 */
#include "tests/support/FakeGameWorld.h"

#include <algorithm>

namespace test {

namespace {

// Splits on every '|' with no escaping and always returns at least one field: "" gives {""} and
// "a||b" gives {"a", "", "b"}.
std::vector<std::string> Fields(const std::string& params) {
    std::vector<std::string> fields(1);
    for (const char c : params) {
        if (c == '|') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The elements of a request's list field: "STRING, a, b".
std::vector<std::string> ListOf(const std::string& field) {
    std::vector<std::string> elements;
    const std::string separator = ", ";
    // Everything up to the first ", " is the list's type tag and is skipped. Each element then
    // runs to the next ", ": "STRING, a, b" gives at 6, next 9, element "a", then "b" from 11 to
    // the end. A field with no ", " gives an empty list.
    size_t at = field.find(separator);
    while (at != std::string::npos) {
        const size_t next = field.find(separator, at + separator.size());
        elements.push_back(field.substr(at + separator.size(), next == std::string::npos
                                                                   ? std::string::npos
                                                                   : next - at - separator.size()));
        at = next;
    }
    return elements;
}

// A missing field reads as empty, so a short request gets empty values instead of an out-of-range
// access.
std::string Field(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? fields[i] : std::string();
}

// A reply's text as the game server sends it, one byte a character (Latin-1), from the UTF-8
// the world keeps; a character beyond Latin-1 goes out as "?".
std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The sequence length comes from the lead byte alone.
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1fu : lead & 0x0fu;
        // Stops at the end of the text, so a truncated sequence takes only the bytes that are
        // there.
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3fu);
        }
        // Only one- and two-byte sequences at or below 0xff are kept. "é" (C3 A9) gives (0x03 <<
        // 6) | 0x29 = 0xE9, one byte. A three-byte character such as "€" becomes '?'.
        out += code <= 0xff && length <= 2 ? static_cast<char>(code) : '?';
        i += length;
    }
    return out;
}

// std::stol takes a leading number, so "12x" gives 12. Empty, non-numeric or out-of-range text
// gives 0.
int32_t Number(const std::string& text) {
    try {
        return static_cast<int32_t>(std::stol(text));
    } catch (...) {
        return 0;
    }
}

// The mask bit of an instrument: guitar 4, bass 1, drums 2, vocals 8.
int32_t InstrumentBit(int32_t instrument) {
    // Indexed by the instrument number 0 to 3. Any other number gives 0, which selectInstrument
    // never treats as free.
    static const int32_t bits[] = {4, 1, 2, 8};
    return instrument >= 0 && instrument < 4 ? bits[instrument] : 0;
}

} // namespace

// Every method the fake server lists gets the same handler, and Serve does the dispatch.
FakeGameWorld::FakeGameWorld(FakeGameServer& server) {
    for (const std::string& method : FakeGameServer::MethodNames()) {
        // The lambda keeps `this`, so the world must stay alive while the server can still call
        // it.
        server.Answer(method, [this](const GameServerCall& call) {
            return ScriptedReply::Text(std::to_string(call.counter) + "|" + Latin1(Serve(call)));
        });
    }
}

void FakeGameWorld::AddAccount(const std::string& socialId, const std::string& accountId,
                               int32_t fans) {
    std::lock_guard<std::mutex> lock(mLock);
    // Duplicates are not checked; lookups by social id find the first one added.
    mAccounts.push_back({socialId, accountId, fans});
}

void FakeGameWorld::SetFans(const std::string& accountId, int32_t fans) {
    std::lock_guard<std::mutex> lock(mLock);
    // Every account with this id is updated, not just the first.
    for (Account& account : mAccounts) {
        if (account.accountId == accountId) {
            account.fans = fans;
        }
    }
}

void FakeGameWorld::AddInvitation(const std::string& accountId, const Message& message) {
    std::lock_guard<std::mutex> lock(mLock);
    // Each inbox entry is a kind flag (co-op or not), the message, and a raw element that, when
    // non-empty, replaces the built element.
    mInboxes[accountId].push_back({false, message, ""});
}

void FakeGameWorld::AddCoopResult(const std::string& accountId, const Message& message) {
    std::lock_guard<std::mutex> lock(mLock);
    mInboxes[accountId].push_back({true, message, ""});
}

void FakeGameWorld::AddRawElement(const std::string& accountId, const std::string& element) {
    std::lock_guard<std::mutex> lock(mLock);
    // The message is default-built, so its id is empty and only the raw text is served.
    mInboxes[accountId].push_back({false, Message(), element});
}

void FakeGameWorld::AddParty(const std::string& partyId, int32_t freeInstruments) {
    std::lock_guard<std::mutex> lock(mLock);
    // Creates the party or overwrites its free-instrument mask.
    mParties[partyId].freeInstruments = freeInstruments;
}

void FakeGameWorld::RefuseName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mLock);
    mRefused.insert(name);
}

std::vector<std::string> FakeGameWorld::MessageIds(const std::string& accountId) const {
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::string> ids;
    const auto inbox = mInboxes.find(accountId);
    if (inbox != mInboxes.end()) {
        for (const Entry& entry : inbox->second) {
            // A raw entry is listed as "raw" in place of an id.
            ids.push_back(entry.raw.empty() ? entry.message.id + (entry.message.read ? "*" : "")
                                            : "raw");
        }
    }
    return ids;
}

std::vector<std::string> FakeGameWorld::PostedScores() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mScores;
}

std::vector<std::string> FakeGameWorld::InvitationAnswers() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mAnswers;
}

std::vector<std::string> FakeGameWorld::DeviceReports() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mDevices;
}

// Takes no lock; every caller runs inside Serve, which holds mLock. Returns the first match.
const FakeGameWorld::Account* FakeGameWorld::FindBySocialId(const std::string& socialId) const {
    for (const Account& account : mAccounts) {
        if (account.socialId == socialId) {
            return &account;
        }
    }
    return nullptr;
}

const FakeGameWorld::Account* FakeGameWorld::FindByAccountId(const std::string& accountId) const {
    for (const Account& account : mAccounts) {
        if (account.accountId == accountId) {
            return &account;
        }
    }
    return nullptr;
}

std::string FakeGameWorld::Serve(const GameServerCall& call) {
    // The lock is held for the whole dispatch, including the helper methods, so one request's
    // changes are never interleaved with another's.
    std::lock_guard<std::mutex> lock(mLock);
    const std::vector<std::string> p = Fields(call.params);
    const std::string& m = call.method;
    if (m == "loginFacebook") {
        return Login(p);
    }
    if (m == "registerFacebook") {
        return Register(p);
    }
    if (m == "lookupFriends") {
        return Lookup(ListOf(Field(p, 0)));
    }
    if (m == "getMessagesSocial") {
        return Inbox(Field(p, 0));
    }
    // Field 0 is the account and field 1 the list of message ids. Indexing mInboxes creates an
    // empty inbox for an unknown account.
    if (m == "deleteMsg" || m == "deleteAllMsg" || m == "markReadMessagesSocial") {
        const std::vector<std::string> ids = ListOf(Field(p, 1));
        auto& inbox = mInboxes[Field(p, 0)];
        for (auto it = inbox.begin(); it != inbox.end();) {
            // deleteAllMsg matches every entry whatever ids it names.
            const bool named = m == "deleteAllMsg" ||
                               std::find(ids.begin(), ids.end(), it->message.id) != ids.end();
            if (named && m == "markReadMessagesSocial") {
                it->message.read = true;
            }
            // erase returns the next position, so deleting never skips an entry. Marking keeps
            // every entry.
            it = named && m != "markReadMessagesSocial" ? inbox.erase(it) : it + 1;
        }
        // deleteAllMsg is answered under the deleteMsg name.
        return DRXVoid(m == "deleteAllMsg" ? "deleteMsg" : m);
    }
    // Accepted and answered without changing anything.
    if (m == "postOpenScoreSocial" || m == "createPartySocial" || m == "postPartyScore") {
        return DRXVoid(m);
    }
    if (m == "postSongScore") {
        // Stored as "account song instrument points", the form that Ranking splits back on spaces.
        mScores.push_back(Field(p, 0) + " " + Field(p, 1) + " " + Field(p, 2) + " " + Field(p, 3));
        return DRXVoid(m);
    }
    if (m == "selectInstrument") {
        // Indexing creates an unknown party with the default mask 15 (all free).
        Party& party = mParties[Field(p, 1)];
        const int32_t bit = InstrumentBit(Number(Field(p, 2)));
        // Claiming a free instrument clears its bit and replies 0; otherwise the reply is the mask
        // still free. With mask 15, guitar (0, bit 4) leaves 11 and replies 0, and a second guitar
        // request replies 11.
        if (bit != 0 && (party.freeInstruments & bit) != 0) {
            party.freeInstruments &= ~bit;
            return DRXValues().Int(0).Text();
        }
        return DRXValues().Int(party.freeInstruments).Text();
    }
    if (m == "inviteReply") {
        // Fields are account, message, party and an accept flag that counts only when it is
        // exactly "true".
        const bool accept = Field(p, 3) == "true";
        mAnswers.push_back(Field(p, 0) + " " + Field(p, 1) + " " + Field(p, 2) +
                           (accept ? " accept" : " decline"));
        const auto party = mParties.find(Field(p, 2));
        // An unknown party answers 15 but is not created; a decline always replies 0.
        const int32_t free = party != mParties.end() ? party->second.freeInstruments : 15;
        return DRXValues().Int(accept ? free : 0).Text();
    }
    if (m == "getSocialSongRanking" || m == "getFriendsSocialSongRanking") {
        return Ranking(p, true, m == "getFriendsSocialSongRanking");
    }
    if (m == "getSocialFansRanking" || m == "getFriendsSocialFansRanking") {
        return Ranking(p, false, m == "getFriendsSocialFansRanking");
    }
    if (m == "filterNames") {
        std::vector<std::string> kept;
        // The list is field 1; refused names are dropped and the rest keep their order.
        for (const std::string& name : ListOf(Field(p, 1))) {
            if (mRefused.count(name) == 0) {
                kept.push_back(name);
            }
        }
        return DRXValues().Array("STRING", kept).Text();
    }
    if (m == "mtxUpdate" || m == "mtxUpdate2") {
        // Kept with the params unsplit, "|" separators included.
        mDevices.push_back(m + " " + call.params);
        return DRXValues().Bool(true).Text();
    }
    return DRXError(); // validateName: no name registry here
}

std::string FakeGameWorld::Login(const std::vector<std::string>& p) {
    const Account* account = FindBySocialId(Field(p, 0));
    if (account == nullptr) {
        // The social id is field 0.
        return DRXErrorExt(-1012, "not registered");
    }
    std::vector<std::string> newInvitations;
    for (const Entry& entry : mInboxes[account->accountId]) {
        // New invitations are the unread, non-co-op, non-raw entries. Indexing creates an empty
        // inbox for an account that has none.
        if (!entry.coop && entry.raw.empty() && !entry.message.read) {
            newInvitations.push_back(entry.message.id);
        }
    }
    return DRXValues()
        .Str(account->accountId)
        .Str("")
        .Int(account->fans)
        .Array("STRING", newInvitations)
        .Text();
}

std::string FakeGameWorld::Register(const std::vector<std::string>& p) {
    const std::string socialId = Field(p, 0);
    if (FindBySocialId(socialId) == nullptr) {
        // New ids count the accounts already held: with two accounts the new one is "acc3".
        mAccounts.push_back({socialId, "acc" + std::to_string(mAccounts.size() + 1), 0});
    }
    // Cannot be null, because the account was just added if it was missing.
    return DRXValues().Str(FindBySocialId(socialId)->accountId).Str("").Text();
}

std::string FakeGameWorld::Lookup(const std::vector<std::string>& ids) {
    std::vector<std::string> elements;
    for (const std::string& id : ids) {
        const Account* account = FindBySocialId(id);
        // One element per requested id, in request order and with repeats kept; an unregistered id
        // maps to "UNKNOWN".
        elements.push_back(id + "~" + (account != nullptr ? account->accountId : "UNKNOWN"));
    }
    return DRXValues().Array("STRING", elements).Text();
}

std::string FakeGameWorld::Element(const Message& message, bool coop) const {
    // Fields are joined by "~": kind (1 co-op, 0 invitation), id, R or N for read, date,
    // "title#band", pack sell id and song id.
    std::string element = coop ? "1~" : "0~";
    element += message.id;
    element += message.read ? "~R~" : "~N~";
    element += message.date + "~" + message.title + "#" + message.band + "~" +
               std::to_string(message.packSellId) + "~" + std::to_string(message.songId);
    if (coop) {
        // Then the total score, total fans and result count, followed by one group per result.
        element += std::string("~") + std::to_string(message.totalScore) + "~" +
                   std::to_string(message.totalFans) + "~" + std::to_string(message.results.size());
        for (const std::string& result : message.results) {
            // "user id:instrument:score" as the group of four values.
            const size_t first = result.find(':');
            const size_t second = result.find(':', first + 1);
            // "fb1:0:900" adds "~0~fb1~0~900".
            element += std::string("~0~") + result.substr(0, first) + "~" +
                       result.substr(first + 1, second - first - 1) + "~" +
                       result.substr(second + 1);
        }
    } else {
        // An invitation adds creator, party, player count, then each player.
        element += std::string("~") + message.creator + "~" + message.partyId + "~" +
                   std::to_string(message.players.size());
        for (const std::string& player : message.players) {
            element += std::string("~") + player;
        }
    }
    return element;
}

std::string FakeGameWorld::Inbox(const std::string& accountId) const {
    std::vector<std::string> elements;
    // find leaves the map unchanged, so an unknown account just gets an empty list.
    const auto inbox = mInboxes.find(accountId);
    if (inbox != mInboxes.end()) {
        for (const Entry& entry : inbox->second) {
            elements.push_back(entry.raw.empty() ? Element(entry.message, entry.coop) : entry.raw);
        }
    }
    return DRXValues().Array("STRING", elements).Text();
}

std::string FakeGameWorld::Ranking(const std::vector<std::string>& p, bool song, bool friends) {
    // Field 0 is the asking account. Song rankings take the song and instrument from fields 1 and
    // 2 and friends from field 3; fan rankings take friends from field 1.
    const std::string own = Field(p, 0);
    // (social id, value, account) of every ranked player.
    struct Row {
        std::string socialId;
        int32_t value;
        std::string accountId;
    };
    std::vector<Row> rows;
    if (song) {
        for (const std::string& score : mScores) {
            // "account song instrument points"
            std::vector<std::string> parts;
            size_t at = 0;
            for (size_t next; (next = score.find(' ', at)) != std::string::npos; at = next + 1) {
                parts.push_back(score.substr(at, next - at));
            }
            parts.push_back(score.substr(at));
            // parts[0] is the account; scores of unknown accounts or other song/instrument pairs
            // are not ranked.
            const Account* account = FindByAccountId(parts[0]);
            if (account != nullptr && parts[1] == Field(p, 1) && parts[2] == Field(p, 2)) {
                rows.push_back({account->socialId, Number(parts[3]), account->accountId});
            }
        }
    } else {
        for (const Account& account : mAccounts) {
            rows.push_back({account.socialId, account.fans, account.accountId});
        }
    }
    if (friends) {
        // Friends are matched by account id, not social id.
        const std::vector<std::string> ids = ListOf(Field(p, song ? 3 : 1));
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const Row& row) {
                                      return std::find(ids.begin(), ids.end(), row.accountId) ==
                                             ids.end();
                                  }),
                   rows.end());
    }
    // stable_sort keeps ties in insertion order: post order for songs, account order for fans.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.value > b.value; });
    int32_t ownValue = 0;
    int32_t ownRank = 0;
    std::vector<std::string> items;
    // Ranks are 1-based positions, so ties still get distinct ranks: values 300, 500, 500 rank 500
    // as 1 and 2 and 300 as 3.
    for (size_t i = 0; i < rows.size(); ++i) {
        items.push_back(rows[i].socialId + "~" + std::to_string(rows[i].value) + "~" +
                        std::to_string(i + 1));
        // The first, highest row of the own account counts. If the account is not ranked, both
        // value and rank stay 0.
        if (rows[i].accountId == own && ownRank == 0) {
            ownValue = rows[i].value;
            ownRank = static_cast<int32_t>(i + 1);
        }
    }
    DRXValues values;
    if (song) {
        // Song rankings lead with the song and instrument numbers as bytes.
        values.Byte(Number(Field(p, 1))).Byte(Number(Field(p, 2)));
    }
    return values.Str("").Int(ownValue).Int(ownRank).Array("STRING", items).Text();
}

} // namespace test
