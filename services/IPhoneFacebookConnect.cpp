#include "services/IPhoneFacebookConnect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "application/Application.h"
#include "framework/DataFolderLock.h"
#include "framework/EventQueue.h"
#include "framework/FileDescriptor.h"
#include "framework/PlainFile.h"
#include "framework/StringUtils.h"
#include "framework/TemporaryFiles.h"

namespace {

constexpr const char* kSessionFileName = "social_session";
constexpr size_t kMaxSessionFile = 1024;

// The controller: the open session and the dialog last shown. A session here is the
// application key it was opened for and, once logged in, the user id and session key.
struct SocialController {
    bool hasSession = false;
    bool connected = false;
    int32_t dialogMsg = 0;
    uint64_t uid = 0;
    std::string sessionKey;
    // Test scripts (-1: the settings decide).
    int32_t scriptedLogin = -1;
    uint64_t scriptedUid = 0;
    std::string scriptedKey;
    int32_t scriptedPermission = -1;
};

SocialController& Self() {
    static SocialController controller;
    return controller;
}

std::string Narrow(const String& text) {
    std::string bytes;
    for (const char16_t* unit = text.GetData(); *unit != 0; ++unit) {
        bytes += static_cast<char>(*unit & 0xFF);
    }
    return bytes;
}

std::string Setting(const char16_t* key) {
    const String value = Application::GetPropertyValue(String(key));
    return value.Equals(String(u"NULL")) ? std::string() : Narrow(value);
}

int32_t StatusOf(const std::string& word) {
    if (word == "succeeded") {
        return 2;
    }
    return word == "cancelled" ? 1 : 0;
}

bool IsDecimal(const std::string& text) {
    if (text.empty() || text.size() > 20) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A session key is printable ASCII without spaces.
bool IsKeyText(const std::string& text) {
    if (text.empty() || text.size() > 256) {
        return false;
    }
    for (const char c : text) {
        if (c <= ' ' || c > '~') {
            return false;
        }
    }
    return true;
}

std::string SessionPath() {
    return Narrow(Application::GetDataDir()) + kSessionFileName;
}

// "uid\nsession key\n", written beside the target with mode 0600 and renamed over it; not
// into a data folder another program holds (the login then lasts for this run alone).
bool StoreSession(uint64_t uid, const std::string& key) {
    if (!DataFolderLock::MayWrite()) {
        return false;
    }
    const std::string path = SessionPath();
    const std::string body = std::to_string(uid) + "\n" + key + "\n";
    std::string temp;
    const int fd = TemporaryFiles::Create(path, temp);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 &&
              WriteAll(fd, body.data(), static_cast<int32_t>(body.size())) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

// The stored session, when the file is a regular file of this user that nobody else may
// read or write, and holds a decimal uid and a key.
bool LoadSession(uint64_t& uid, std::string& key) {
    int error = 0;
    struct stat st;
    const int fd = OpenPlainFileForReading(SessionPath().c_str(), error, &st, O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    std::string text;
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        static_cast<size_t>(st.st_size) <= kMaxSessionFile) {
        char buffer[kMaxSessionFile];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.assign(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos || second + 1 != text.size()) {
        return false;
    }
    const std::string uidText = text.substr(0, first);
    key = text.substr(first + 1, second - first - 1);
    if (!IsDecimal(uidText) || !IsKeyText(key)) {
        return false;
    }
    errno = 0;
    uid = std::strtoull(uidText.c_str(), nullptr, 10);
    return errno == 0;
}

} // namespace

int IPhoneFacebookConnect_OpenSession(const char*, const char*) {
    // The REST requests are signed with the key and secret by the request signer; the session
    // itself needs neither here. A new session replaces the old one.
    SocialController& self = Self();
    self.hasSession = true;
    self.connected = false;
    self.uid = 0;
    self.sessionKey.clear();
    self.dialogMsg = 0;
    return 1;
}

int IPhoneFacebookConnect_Login() {
    SocialController& self = Self();
    self.dialogMsg = kEventSocialLogin;
    self.connected = false;
    int32_t status = self.scriptedLogin;
    uint64_t uid = self.scriptedUid;
    std::string key = self.scriptedKey;
    if (status < 0) {
        status = StatusOf(Setting(u"SOCIAL_LOGIN_RESULT"));
        const std::string uidText = Setting(u"SOCIAL_LOGIN_UID");
        uid = IsDecimal(uidText) ? std::strtoull(uidText.c_str(), nullptr, 10) : 0;
        key = Setting(u"SOCIAL_LOGIN_SESSION_KEY");
    }
    if (status == 2 && (!self.hasSession || uid == 0 || !IsKeyText(key))) {
        status = 0; // no session to log into, or a login without an account
    }
    if (status == 2) {
        // The login-succeeded callback: the dialog's own success is not reported.
        self.connected = true;
        self.uid = uid;
        self.sessionKey = key;
        StoreSession(uid, key);
    }
    AddEvent(kEventSocialLogin, status, 0);
    return 1;
}

int IPhoneFacebookConnect_Permission(const char*) {
    SocialController& self = Self();
    self.dialogMsg = kEventSocialPermission;
    int32_t status = self.scriptedPermission;
    if (status < 0) {
        status = StatusOf(Setting(u"SOCIAL_PERMISSION_RESULT"));
    }
    AddEvent(kEventSocialPermission, status, 0);
    return 1;
}

int IPhoneFacebookConnect_Logout() {
    SocialController& self = Self();
    self.connected = false;
    if (DataFolderLock::MayWrite()) { // the stored login of a held folder is its holder's
        ::unlink(SessionPath().c_str());
    }
    return 1;
}

bool IPhoneFacebookConnect_Resume() {
    SocialController& self = Self();
    uint64_t uid = 0;
    std::string key;
    if (!self.hasSession || !LoadSession(uid, key)) {
        return false;
    }
    self.connected = true;
    self.uid = uid;
    self.sessionKey = key;
    return true;
}

bool IPhoneFacebookConnect_IsConnected() {
    return Self().connected;
}

uint64_t IPhoneFacebookConnect_GetUID() {
    return Self().uid;
}

const char* IPhoneFacebookConnect_GetSessionKey() {
    return Self().sessionKey.c_str();
}

void IPhoneFacebookConnect_ScriptLogin(int32_t status, uint64_t uid, const char* sessionKey) {
    SocialController& self = Self();
    self.scriptedLogin = status;
    self.scriptedUid = uid;
    self.scriptedKey = sessionKey != nullptr ? sessionKey : "";
}

void IPhoneFacebookConnect_ScriptPermission(int32_t status) {
    Self().scriptedPermission = status;
}

void IPhoneFacebookConnect_Reset() {
    Self() = SocialController();
}

int32_t IPhoneFacebookConnect_GetDialogMsg() {
    const SocialController& self = Self();
    return self.dialogMsg != 0 ? self.dialogMsg : (self.hasSession ? 1 : 0);
}
