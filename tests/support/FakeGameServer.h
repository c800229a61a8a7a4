#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/ScriptedHTTPServer.h"

namespace test {

// A fake game server on the scripted HTTP server (127.0.0.1, an ephemeral port, plain or
// TLS). Every request under the servlet URI is percent-decoded, split at "|" and checked:
// a GET; every byte of the encoded line an ASCII letter, a digit, one of ! ' ( ) * - . _ or
// "%" with two lower-case hexadecimal digits; the three codes as configured; a known method
// name; and the counter: the expected first value (0 unless set), then one more than the
// call before, or the same counter with the same line (a retry). A request that fails a
// check is recorded with its problem and answered "counter|ERROR".
//
//   test::FakeGameServer server;
//   server.WriteConfig(folder);           // config.txt pointing the client here
//   server.Answer("getSocialFansRanking",
//                 test::DRXValues().Str("x").Int(500).Int(7).Array("STRING", {"a~1~1"}).Text());
//   ... the client sends ...
//   server.Calls()[0].params == "42|";   server.Calls()[0].problem == "";
//
// An answer is the reply body; the server writes the message id (the request's counter)
// and "|" before it. A method without an answer gets "VOID|method".

// One request as the server received it.
struct GameServerCall {
    std::string httpMethod;
    std::string target;              // as sent: servlet URI and the encoded line
    std::string line;                // the decoded line (UTF-8 bytes)
    std::vector<std::string> fields; // the line split at every "|"
    int64_t counter = -1;            // -1 when the first field is not a number
    std::string method;              // the fifth field
    std::string params;              // everything after the fifth "|"
    bool retry = false;              // the same line as the call before
    std::string problem;             // "" when every check passed
};

// Reply bodies (what follows "message id|").
std::string DRXVoid(const std::string& method);
std::string DRXError();
std::string DRXErrorExt(int32_t errorId, const std::string& message);

// Typed values: DRXValues().Str("a").Int(5).Text() is "STRING|a|INTEGER|5".
class DRXValues {
public:
    DRXValues& Str(const std::string& value) { return Add("STRING", value); }
    DRXValues& Byte(int32_t value) { return Add("BYTE", std::to_string(value)); }
    DRXValues& Int(int64_t value) { return Add("INTEGER", std::to_string(value)); }
    DRXValues& Bool(bool value) { return Add("BOOLEAN", value ? "true" : "false"); }
    // "ARRAY|type|count|element|element..."
    DRXValues& Array(const std::string& type, const std::vector<std::string>& elements);
    const std::string& Text() const { return mText; }

private:
    DRXValues& Add(const std::string& word, const std::string& value);
    std::string mText;
};

class FakeGameServer {
public:
    struct Codes {
        std::string servletUri = "/drx/";
        std::string appCode = "P";
        std::string hardwareId = "Q";
        std::string classCode = "R";
    };
    using Answerer = std::function<ScriptedReply(const GameServerCall&)>;

    FakeGameServer();
    explicit FakeGameServer(Codes codes);
    FakeGameServer(Codes codes, const ScriptedHTTPServer::TLSFiles& tls);

    bool IsRunning() const { return mHttp.IsRunning(); }
    const std::string& Error() const { return mHttp.Error(); }
    ScriptedHTTPServer& Http() { return mHttp; }
    const Codes& GetCodes() const { return mCodes; }

    // The config.txt keys of the client for this server (DRX_SECURE true over TLS), then
    // `extra` as it stands; WriteConfig writes them as `folder`/config.txt.
    std::string ConfigText(const std::string& extra = "") const;
    bool WriteConfig(const std::string& folder, const std::string& extra = "") const;

    // The answer to every later call of a method: a body after "counter|", or a whole
    // scripted reply (status, stall, never answer...) made from the call.
    void Answer(const std::string& method, const std::string& body);
    void Answer(const std::string& method, Answerer answerer);
    // The counter the next new request must carry.
    void ExpectCounter(int64_t next);

    std::vector<GameServerCall> Calls() const;
    size_t CallCount() const;

    // The line of an encoded target (after the servlet URI) and whether every byte was
    // encoded strictly.
    static std::string DecodeLine(const std::string& encoded, bool& strict);
    static const std::vector<std::string>& MethodNames();

private:
    ScriptedReply Serve(const ReceivedRequest& request);
    void Check(GameServerCall& call);

    Codes mCodes;
    bool mSecure;
    mutable std::mutex mLock;
    std::map<std::string, Answerer> mAnswers;
    std::vector<GameServerCall> mCalls;
    int64_t mExpected = 0;
    std::string mLastLine;
    bool mHasLast = false;
    // Last, so that it is stopped (its threads joined) before anything they use goes.
    ScriptedHTTPServer mHttp;
};

} // namespace test
