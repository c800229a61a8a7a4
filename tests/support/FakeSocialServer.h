#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/ScriptedHTTPServer.h"

namespace test {

// A fake social-network REST endpoint over TLS on 127.0.0.1 (the client only signs requests
// over https), with profile pictures under /pic/ on the same server.
//
//   test::TemporaryCertificate certificate;
//   test::FakeSocialServer social(certificate.Files());
//   social.SetFriends(test::FakeSocialServer::ManyFriends(3));
//   ... the client (its CA file the certificate, SOCIAL_REST_HOST = social.Host()) asks ...
//   social.Calls()[0].method == "fql.query";  social.Calls()[0].problem == "";
//
// Every request to /restserver.php is recorded and checked: a GET; every parameter once; the
// signature "sig" equal to the MD5 (computed here with OpenSSL) of every other parameter,
// percent-decoded, as name=value in ascending order of names, followed by the secret; the
// application key and the session key as configured; the parameters the method takes and no
// other. A request that fails a check gets an "error_response" document; a good one the
// method's reply, or the fault set for the method.
struct SocialCall {
    std::string target;
    std::string method;
    std::map<std::string, std::string> params; // percent-decoded values
    std::string problem;                       // "" when every check passed
};

struct FakeFriend {
    std::string uid;
    std::string name;
    std::string picture;  // "" gives an empty pic_square element
    std::string presence; // "" gives no online_presence element
};

class FakeSocialServer {
public:
    enum class Fault {
        kNone,
        kHang,
        kCloseMidReply,
        kNotFound,
        kServerError,
        kEmptyBody,
        kDribble,
        kHuge
    };

    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
    static constexpr const char* kSecret = "fedcba9876543210fedcba9876543210";
    static constexpr const char* kSessionKey = "2.sEsSiOnKeY_86400-501";

    explicit FakeSocialServer(const ScriptedHTTPServer::TLSFiles& tls);

    bool IsRunning() const { return mHttp.IsRunning(); }
    ScriptedHTTPServer& Http() { return mHttp; }
    // "127.0.0.1:port", the REST host setting.
    std::string Host() const { return mHttp.HostAndPort(); }
    // The config.txt lines of the key, the secret and the host.
    std::string ConfigText() const;

    void SetFriends(const std::vector<FakeFriend>& friends);
    // n friends with ids 1001.., names "Friend 0001".., no pictures, every third one active.
    static std::vector<FakeFriend> ManyFriends(int n);
    // The names users.getInfo answers (ids not named are left out of the reply).
    void SetUserName(const std::string& uid, const std::string& name);
    void SetPermission(int granted);
    // The ids notifications.send answers ("" : the ids it was sent).
    void SetInviteReply(const std::string& ids);
    // A fault for one method ("picture" for the pictures).
    void SetFault(const std::string& method, Fault fault);
    // A picture served at /pic/<name>; its https address.
    std::string AddPicture(const std::string& name, const std::string& bytes);

    // Back to a fresh server for the next test: no friends, names, faults or calls,
    // permission granted, notifications answered with the ids sent. Routes stay.
    void Reset();

    std::vector<SocialCall> Calls() const;
    std::vector<SocialCall> CallsOf(const std::string& method) const;
    size_t CallCount() const;

    // The signature of parameters as the server computes it.
    static std::string Sign(const std::map<std::string, std::string>& params,
                            const std::string& secret);
    static std::string PercentDecode(const std::string& text);

private:
    ScriptedReply Serve(const ReceivedRequest& request);
    ScriptedReply Reply(const std::string& method, const std::string& body) const;
    std::string Answer(const SocialCall& call) const;

    mutable std::mutex mLock;
    std::vector<FakeFriend> mFriends;
    std::map<std::string, std::string> mNames;
    int mPermission = 1;
    std::string mInviteReply;
    std::map<std::string, Fault> mFaults;
    std::vector<SocialCall> mCalls;
    ScriptedHTTPServer mHttp;
};

} // namespace test
