/*
 * Answers the game client's calls on a scripted HTTP server. Serve decodes each target under the
 * servlet URI, splits it at '|' and takes the counter, method and parameters, then under mLock
 * runs Check against the codes, the known method names and the counter sequence, records the call
 * and picks its scripted answerer. The reply is built after the lock is released: an error for any
 * problem, "VOID|method" when no answer is set, otherwise the answerer's reply. DRXValues and the
 * free functions build reply bodies as '|'-joined text, and ExpectCounter restarts the sequence
 * that Check advances.
 */
#include "tests/support/FakeGameServer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

namespace test {

namespace {

bool IsUnreserved(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("!'()*-._").find(c) != std::string_view::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Always yields at least one field, so fields[0] exists: "" gives one empty field and "a||b" gives
// "a", "" and "b".
std::vector<std::string> Split(const std::string& line, char delimiter) {
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == delimiter) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Only one to ten plain digits pass, so stoll never throws and the value fits; a sign or a space
// is rejected.
bool ParseCounter(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    value = std::stoll(text);
    return true;
}

} // namespace

std::string DRXVoid(const std::string& method) {
    return "VOID|" + method;
}

std::string DRXError() {
    return "ERROR";
}

std::string DRXErrorExt(int32_t errorId, const std::string& message) {
    return "ERROR_EXT|" + std::to_string(errorId) + "|" + message;
}

// '|' goes only between items: Str("a").Int(5) gives "STRING|a|INTEGER|5". Values are not escaped.
DRXValues& DRXValues::Add(const std::string& word, const std::string& value) {
    mText += (mText.empty() ? "" : "|") + word + "|" + value;
    return *this;
}

// Example: Array("STRING", {"a", "b"}) appends "ARRAY|STRING|2|a|b".
DRXValues& DRXValues::Array(const std::string& type, const std::vector<std::string>& elements) {
    Add("ARRAY", type);
    mText += "|" + std::to_string(elements.size());
    for (const std::string& element : elements) {
        mText += "|" + element;
    }
    return *this;
}

FakeGameServer::FakeGameServer() : FakeGameServer(Codes()) {}

// A prefix route, so every path below the servlet URI reaches Serve.
FakeGameServer::FakeGameServer(Codes codes) : mCodes(std::move(codes)), mSecure(false) {
    mHttp.RoutePrefix(mCodes.servletUri, [this](const ReceivedRequest& r) { return Serve(r); });
}

FakeGameServer::FakeGameServer(Codes codes, const ScriptedHTTPServer::TLSFiles& tls)
    : mCodes(std::move(codes)), mSecure(true), mHttp(tls) {
    mHttp.RoutePrefix(mCodes.servletUri, [this](const ReceivedRequest& r) { return Serve(r); });
}

std::string FakeGameServer::ConfigText(const std::string& extra) const {
    const std::pair<const char*, std::string> keys[] = {
        {"DRX_ADDRESS", "127.0.0.1"},           {"DRX_PORT", std::to_string(mHttp.Port())},
        {"DRX_SERVLET_URI", mCodes.servletUri}, {"DRX_APPCODE", mCodes.appCode},
        {"DRX_CLASSCODE", mCodes.classCode},    {"DRX_HARDWAREID", mCodes.hardwareId},
    };
    std::string text;
    for (const auto& [key, value] : keys) {
        text += std::string(key) + " " + value + "\n";
    }
    if (mSecure) {
        text += "DRX_SECURE true\n";
    }
    return text + extra;
}

bool FakeGameServer::WriteConfig(const std::string& folder, const std::string& extra) const {
    std::ofstream file(folder + "/config.txt", std::ios::binary | std::ios::trunc);
    file << ConfigText(extra);
    return static_cast<bool>(file);
}

// The counter is taken from each call when it is answered: counter 42 and body "VOID|x" reply
// "42|VOID|x".
void FakeGameServer::Answer(const std::string& method, const std::string& body) {
    Answer(method, [body](const GameServerCall& call) {
        return ScriptedReply::Text(std::to_string(call.counter) + "|" + body);
    });
}

void FakeGameServer::Answer(const std::string& method, Answerer answerer) {
    std::lock_guard<std::mutex> lock(mLock);
    mAnswers[method] = std::move(answerer);
}

// Clearing the last line keeps the next call from passing as a retry.
void FakeGameServer::ExpectCounter(int64_t next) {
    std::lock_guard<std::mutex> lock(mLock);
    mExpected = next;
    mHasLast = false;
}

std::vector<GameServerCall> FakeGameServer::Calls() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mCalls;
}

size_t FakeGameServer::CallCount() const {
    std::lock_guard<std::mutex> lock(mLock);
    return mCalls.size();
}

const std::vector<std::string>& FakeGameServer::MethodNames() {
    static const std::vector<std::string> names = {
        "loginFacebook",
        "registerFacebook",
        "lookupFriends",
        "postOpenScoreSocial",
        "validateName",
        "createPartySocial",
        "selectInstrument",
        "postPartyScore",
        "getMessagesSocial",
        "deleteMsg",
        "deleteAllMsg",
        "inviteReply",
        "postSongScore",
        "getSocialSongRanking",
        "getFriendsSocialSongRanking",
        "getSocialFansRanking",
        "getFriendsSocialFansRanking",
        "filterNames",
        "markReadMessagesSocial",
        "mtxUpdate",
        "mtxUpdate2",
    };
    return names;
}

// A '%' is an escape only with two hex digits after it; upper-case digits still decode but mark
// the line not strict. Example: "a%7c" gives "a|" strictly, "a%7C" gives the same line not
// strictly, and a lone '%' is kept and marks it not strict.
std::string FakeGameServer::DecodeLine(const std::string& encoded, bool& strict) {
    strict = true;
    std::string line;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
            HexValue(encoded[i + 2]) >= 0) {
            const char hi = encoded[i + 1];
            const char lo = encoded[i + 2];
            if (std::isupper(static_cast<unsigned char>(hi)) ||
                std::isupper(static_cast<unsigned char>(lo))) {
                strict = false;
            }
            line += static_cast<char>(HexValue(hi) * 16 + HexValue(lo));
            i += 2;
            continue;
        }
        if (!IsUnreserved(c)) {
            strict = false;
        }
        line += c;
    }
    return line;
}

// Only the first problem is kept. Fewer than six fields or a non-numeric counter stop early, since
// the later checks rely on them.
void FakeGameServer::Check(GameServerCall& call) {
    const auto fail = [&call](const std::string& problem) {
        if (call.problem.empty()) {
            call.problem = problem;
        }
    };
    if (call.httpMethod != "GET") {
        fail("method " + call.httpMethod + " is not GET");
    }
    if (call.fields.size() < 6) {
        fail("only " + std::to_string(call.fields.size()) + " fields");
        return;
    }
    if (call.fields[1] != mCodes.appCode || call.fields[2] != mCodes.hardwareId ||
        call.fields[3] != mCodes.classCode) {
        fail("unknown codes");
    }
    const auto& names = MethodNames();
    if (std::find(names.begin(), names.end(), call.method) == names.end()) {
        fail("unknown method " + call.method);
    }
    if (call.counter < 0) {
        fail("counter " + call.fields[0] + " is not a number");
        return;
    }
    // Example: expecting 0, "0|P|Q|R|m|" is accepted and 1 is expected next; the same line again
    // is a retry and still leaves 1 expected. A call with any problem leaves the sequence as it
    // was.
    call.retry = mHasLast && call.line == mLastLine;
    if (!call.retry && call.counter != mExpected) {
        fail("counter " + std::to_string(call.counter) + ", expected " + std::to_string(mExpected));
    }
    if (call.problem.empty()) {
        mExpected = call.counter + 1;
        mLastLine = call.line;
        mHasLast = true;
    }
}

ScriptedReply FakeGameServer::Serve(const ReceivedRequest& request) {
    GameServerCall call;
    call.httpMethod = request.method;
    call.target = request.target;
    bool strict = true;
    call.line = DecodeLine(request.target.substr(mCodes.servletUri.size()), strict);
    call.fields = Split(call.line, '|');
    if (!ParseCounter(call.fields[0], call.counter)) {
        call.counter = -1;
    }
    // Example: "0|P|Q|R|m|42|" gives method "m" and params "42|".
    if (call.fields.size() > 4) {
        call.method = call.fields[4];
        size_t at = 0;
        for (int i = 0; i < 5; ++i) {
            at = call.line.find('|', at) + 1;
        }
        call.params = call.line.substr(at);
    }
    // The answerer is copied under the lock and called after it is released, so a stalling answer
    // does not hold the lock.
    Answerer answerer;
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Set before Check so that it stays the recorded problem.
        if (!strict) {
            call.problem = "not strictly encoded";
        }
        Check(call);
        mCalls.push_back(call);
        if (call.problem.empty()) {
            auto it = mAnswers.find(call.method);
            if (it != mAnswers.end()) {
                answerer = it->second;
            }
        }
    }
    // A counter that was not a number is answered with 0.
    const std::string id = std::to_string(std::max<int64_t>(call.counter, 0));
    if (!call.problem.empty()) {
        return ScriptedReply::Text(id + "|" + DRXError());
    }
    if (!answerer) {
        return ScriptedReply::Text(id + "|" + DRXVoid(call.method));
    }
    return answerer(call);
}

} // namespace test
