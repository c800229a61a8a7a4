/*
 * Plays the social network's REST endpoint over HTTPS for tests. Every request to /restserver.php
 * is parsed from its GET query and checked in a fixed order: duplicates, verb, known method,
 * signature, key, session, version and call id, then allowed parameters. Each call is logged with
 * the first problem found and answered as an XML document built from the friends, names,
 * permission and invite reply the test sets. Pictures get routes of their own. Reply applies any
 * fault set for a method name, or for "picture", to the finished reply.
 */
#include "tests/support/FakeSocialServer.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <set>

namespace test {

namespace {

const std::map<std::string, std::set<std::string>>& MethodParams() {
    // The parameters each method may carry beyond the common ones. A method not listed is refused.
    static const std::map<std::string, std::set<std::string>> params = {
        {"fql.query", {"query"}},
        {"notifications.send", {"notification", "to_ids"}},
        {"users.getInfo", {"fields", "uids"}},
        {"users.hasAppPermission", {"ext_perm", "uid"}},
        {"stream.publish", {"action_links", "attachment", "message", "target_id"}},
    };
    return params;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    // Always yields at least one piece: "" gives {""} and "a,,b" gives three pieces.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) {
            return pieces;
        }
        start = at + 1;
    }
}

std::string Document(const std::string& root, const std::string& inner) {
    // Every document names list="true" on its root, whatever it holds.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " list=\"true\">" + inner +
           "</" + root + ">";
}

} // namespace

FakeSocialServer::FakeSocialServer(const ScriptedHTTPServer::TLSFiles& tls) : mHttp(tls) {
    // Only this path answers API calls; AddPicture adds the rest.
    mHttp.Route("/restserver.php", [this](const ReceivedRequest& r) { return Serve(r); });
}

std::string FakeSocialServer::ConfigText() const {
    // Lines that point a client at this server with the fixed key and secret.
    return std::string("SOCIAL_API_KEY ") + kKey + "\nSOCIAL_API_SECRET " + kSecret +
           "\nSOCIAL_REST_HOST " + Host() + "\n";
}

void FakeSocialServer::SetFriends(const std::vector<FakeFriend>& friends) {
    std::lock_guard<std::mutex> lock(mLock);
    mFriends = friends;
}

std::vector<FakeFriend> FakeSocialServer::ManyFriends(int n) {
    std::vector<FakeFriend> friends;
    for (int i = 0; i < n; ++i) {
        char name[32];
        // Zero-padded, so names sort in number order: i = 7 gives "Friend 0007".
        std::snprintf(name, sizeof name, "Friend %04d", i);
        // Uids start at 1001 and pictures are empty. Each index divisible by 3 is "active": with n
        // = 4, uids 1001 and 1004 are active.
        friends.push_back({std::to_string(1001 + i), name, "", i % 3 == 0 ? "active" : "idle"});
    }
    return friends;
}

void FakeSocialServer::SetUserName(const std::string& uid, const std::string& name) {
    std::lock_guard<std::mutex> lock(mLock);
    mNames[uid] = name;
}

void FakeSocialServer::SetPermission(int granted) {
    std::lock_guard<std::mutex> lock(mLock);
    mPermission = granted;
}

void FakeSocialServer::SetInviteReply(const std::string& ids) {
    std::lock_guard<std::mutex> lock(mLock);
    mInviteReply = ids;
}

void FakeSocialServer::SetFault(const std::string& method, Fault fault) {
    std::lock_guard<std::mutex> lock(mLock);
    mFaults[method] = fault;
}

std::string FakeSocialServer::AddPicture(const std::string& name, const std::string& bytes) {
    mHttp.Route("/pic/" + name,
                [this, bytes](const ReceivedRequest&) { return Reply("picture", bytes); });
    return mHttp.Url("/pic/" + name);
}

void FakeSocialServer::Reset() {
    std::lock_guard<std::mutex> lock(mLock);
    mFriends.clear();
    mNames.clear();
    // The permission returns to granted; picture routes stay in place.
    mPermission = 1;
    mInviteReply.clear();
    mFaults.clear();
    mCalls.clear();
}

std::vector<SocialCall> FakeSocialServer::Calls() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mCalls;
}

std::vector<SocialCall> FakeSocialServer::CallsOf(const std::string& method) const {
    std::vector<SocialCall> calls;
    // Filters a copied snapshot, so the lock is held only while copying.
    for (const SocialCall& call : Calls()) {
        if (call.method == method) {
            calls.push_back(call);
        }
    }
    return calls;
}

size_t FakeSocialServer::CallCount() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mCalls.size();
}

std::string FakeSocialServer::PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two hex digits after it; otherwise it is kept as it is. "a%20b" gives "a b",
        // and '+' is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(text[i + 1]) &&
            std::isxdigit(text[i + 2])) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FakeSocialServer::Sign(const std::map<std::string, std::string>& params,
                                   const std::string& secret) {
    std::string base;
    // The base string is every name=value pair except sig, with no separators, followed by the
    // secret. For {a: 1, b: 2} and secret s it is "a=1b=2s", hashed with MD5.
    for (const auto& [name, value] : params) { // std::map: ascending by name
        if (name != "sig") {
            base += name + "=" + value;
        }
    }
    base += secret;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(base.data(), base.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two lowercase hex digits per digest byte; the buffer of 3 fits them and the terminator.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

ScriptedReply FakeSocialServer::Serve(const ReceivedRequest& request) {
    SocialCall call;
    call.target = request.target;
    const size_t question = request.target.find('?');
    const std::string query =
        question == std::string::npos ? std::string() : request.target.substr(question + 1);
    for (const std::string& pair : Split(query, '&')) {
        const size_t equals = pair.find('=');
        // Names are not percent-decoded, and a pair without '=' gets an empty value.
        const std::string name = pair.substr(0, equals);
        const std::string value =
            equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1));
        // Only the first repeated name is reported, and the last value wins.
        if (call.params.count(name) != 0 && call.problem.empty()) {
            call.problem = "parameter twice: " + name;
        }
        call.params[name] = value;
    }
    // Indexing adds an empty entry when a parameter is missing, so later checks compare against
    // "".
    call.method = call.params["method"];
    const auto known = MethodParams().find(call.method);
    // Only the first failing check is recorded, in this order.
    if (!call.problem.empty()) {
    } else if (request.method != "GET") {
        call.problem = "not a GET";
    } else if (known == MethodParams().end()) {
        call.problem = "unknown method " + call.method;
    } else if (call.params["sig"] != Sign(call.params, kSecret)) {
        call.problem = "bad signature";
    } else if (call.params["api_key"] != kKey) {
        call.problem = "bad api_key";
    } else if (call.params["session_key"] != kSessionKey) {
        call.problem = "bad session_key";
    } else if (call.params["v"] != "1.0" || call.params["call_id"].empty()) {
        call.problem = "bad v or call_id";
    } else {
        for (const auto& [name, value] : call.params) {
            const bool common = name == "api_key" || name == "call_id" || name == "method" ||
                                name == "session_key" || name == "v" || name == "sig";
            // When several parameters are unexpected, the last one examined is the one recorded.
            if (!common && known->second.count(name) == 0) {
                call.problem = "unexpected parameter " + name;
            }
        }
    }
    std::string body;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Calls with problems are logged too, so tests can see rejected requests.
        mCalls.push_back(call);
        body = call.problem.empty()
                   ? Answer(call)
                   : Document("error_response", "<error_msg>" + call.problem + "</error_msg>");
    }
    // Reply takes mLock itself, so it runs after the scope closes; std::mutex is not recursive.
    return Reply(call.method, body);
}

// Called with the lock held.
std::string FakeSocialServer::Answer(const SocialCall& call) const {
    // A missing parameter reads as empty without adding it to the call.
    const auto param = [&](const char* name) {
        const auto it = call.params.find(name);
        return it == call.params.end() ? std::string() : it->second;
    };
    if (call.method == "fql.query") {
        std::string users;
        // The query text is not read; every friend is returned, with presence only when set.
        for (const FakeFriend& f : mFriends) {
            users += "<user><uid>" + f.uid + "</uid><name>" + f.name + "</name><pic_square>" +
                     f.picture + "</pic_square>";
            if (!f.presence.empty()) {
                users += "<online_presence>" + f.presence + "</online_presence>";
            }
            users += "</user>";
        }
        return Document("fql_query_response", users);
    }
    if (call.method == "users.getInfo") {
        std::string users;
        // Uids with no name set are left out.
        for (const std::string& uid : Split(param("uids"), ',')) {
            const auto named = mNames.find(uid);
            if (named != mNames.end()) {
                users += "<user><uid>" + uid + "</uid><name>" + named->second + "</name></user>";
            }
        }
        return Document("users_getInfo_response", users);
    }
    if (call.method == "users.hasAppPermission") {
        return "<?xml version=\"1.0\"?><users_hasAppPermission_response>" +
               std::to_string(mPermission) + "</users_hasAppPermission_response>";
    }
    if (call.method == "stream.publish") {
        // The post id is the target id followed by "_77".
        return "<?xml version=\"1.0\"?><stream_publish_response>" + param("target_id") +
               "_77</stream_publish_response>";
    }
    // Serve lets only known methods get here, so this is notifications.send. It echoes to_ids
    // unless a reply was set.
    return "<?xml version=\"1.0\"?><notifications_send_response>" +
           (mInviteReply.empty() ? param("to_ids") : mInviteReply) +
           "</notifications_send_response>";
}

ScriptedReply FakeSocialServer::Reply(const std::string& method, const std::string& body) const {
    Fault fault = Fault::kNone;
    {
        std::lock_guard<std::mutex> lock(mLock);
        const auto it = mFaults.find(method);
        if (it != mFaults.end()) {
            fault = it->second;
        }
    }
    ScriptedReply reply;
    // Replies under the "picture" name are JPEG; everything else is XML.
    reply.headers = {{"Content-Type", method == "picture" ? "image/jpeg" : "text/xml"}};
    reply.body = body;
    switch (fault) {
    case Fault::kNone:
        break;
    case Fault::kHang:
        reply.neverAnswer = true;
        break;
    case Fault::kCloseMidReply:
        // A body of 100 bytes is cut after 50.
        reply.closeAfter = body.size() / 2;
        break;
    case Fault::kNotFound:
        reply.status = 404;
        break;
    case Fault::kServerError:
        reply.status = 500;
        break;
    case Fault::kEmptyBody:
        reply.body.clear();
        break;
    case Fault::kDribble:
        // Sent in pieces of 7 bytes with a 1 ms pause between them.
        reply.pieceSize = 7;
        reply.pauseMs = 1;
        break;
    case Fault::kHuge: {
        // About 1 MB: the document padded with an element the client does not read.
        const size_t end = reply.body.rfind("</");
        const std::string padding = "<padding>" + std::string(1 << 20, 'x') + "</padding>";
        // Pictures, and bodies with no "</", get 1048576 zero bytes appended. Otherwise the
        // padding goes in front of the last closing tag, so the document stays well-formed.
        if (method == "picture" || end == std::string::npos) {
            reply.body += std::string(1 << 20, '\0');
        } else {
            reply.body.insert(end, padding);
        }
        break;
    }
    }
    return reply;
}

} // namespace test
