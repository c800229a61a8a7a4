/*
 * Keeps a thread-shared queue of JSON objects given as UTF-8 text. Read decodes each text to
 * UTF-16, parses it, and accepts it only when the root is an object; Append then pushes it under
 * the mutex. Every other method locks the same mutex and works only on the front payload. Lookups
 * hand that payload's root to Search and copy the result out as Latin-1 bytes into buffers the
 * caller owns. PopFirst moves the queue on to the next payload.
 */
#include "host/PushPayloads.h"

#include <cmath>
#include <string>

#include "framework/BlJson.h"
#include "framework/BlJsonParser.h"
#include "framework/String.h"

// The decoded text is kept for CopyFirst, and the tree for the lookups; Read keeps a payload only
// when its root is an object, which is what makes Root's cast hold.
struct PushPayloadQueue::Payload {
    std::u16string text;
    std::unique_ptr<BlJsonElement> tree;
    const BlJsonObject* Root() const { return static_cast<const BlJsonObject*>(tree.get()); }
};

namespace {

// The key's bytes, each one unit (keys are plain 8-bit texts).
BlString KeyText(const char* key) {
    std::u16string units;
    // Each byte is widened through unsigned char, so byte 0xE9 becomes unit 0xE9 rather than a
    // sign-extended negative value; a null key gives an empty name.
    for (const char* p = key; p != nullptr && *p != 0; ++p) {
        units += static_cast<char16_t>(static_cast<unsigned char>(*p));
    }
    return BlString(units.c_str());
}

// The value under the key in the dictionary, else in its nested dictionaries in order.
const BlJsonElement* Search(const BlJsonObject& object, const BlString& key, int wantedType) {
    // A direct member counts only when its type matches; otherwise nested objects are searched
    // depth first. For {"a":"x","b":{"a":3}}, FindInt("a") skips the string and returns 3 from
    // "b".
    const BlJsonElement* direct = object.FindMember(key);
    if (direct != nullptr && direct->GetType() == wantedType) {
        return direct;
    }
    for (int32_t i = 0; i < object.GetMemberCount(); ++i) {
        const BlJsonElement* value = object.GetMemberElementAt(i);
        if (value != nullptr && value->GetType() == BlJsonElement::kObject) {
            if (const BlJsonElement* found =
                    Search(*static_cast<const BlJsonObject*>(value), key, wantedType)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

PushPayloadQueue::PushPayloadQueue() = default;
PushPayloadQueue::~PushPayloadQueue() = default;

std::unique_ptr<PushPayloadQueue::Payload> PushPayloadQueue::Read(const char* json) {
    if (json == nullptr) {
        return nullptr;
    }
    const String decoded = String::DecodeUTF8(json);
    auto payload = std::make_unique<Payload>();
    payload->text.assign(decoded.GetData(), static_cast<size_t>(decoded.GetLength()));
    // The parser reads the payload's own copy of the text; a null tree or a non-object root
    // rejects the whole text.
    payload->tree.reset(BlJsonParser::Parse(BlString(payload->text.c_str())));
    if (payload->tree == nullptr || payload->tree->GetType() != BlJsonElement::kObject) {
        return nullptr;
    }
    return payload;
}

bool PushPayloadQueue::IsPayload(const char* json) {
    return Read(json) != nullptr;
}

bool PushPayloadQueue::Append(const char* json) {
    std::unique_ptr<Payload> payload = Read(json);
    if (payload == nullptr) {
        return false;
    }
    // Parsing happens before the lock is taken, so the lock covers only the push.
    std::lock_guard<std::mutex> hold(mLock);
    mPayloads.push_back(std::move(payload));
    return true;
}

bool PushPayloadQueue::IsEmpty() const {
    std::lock_guard<std::mutex> hold(mLock);
    return mPayloads.empty();
}

int32_t PushPayloadQueue::GetCount() const {
    std::lock_guard<std::mutex> hold(mLock);
    return static_cast<int32_t>(mPayloads.size());
}

bool PushPayloadQueue::CopyFirst(char* dst, int32_t length) const {
    std::lock_guard<std::mutex> hold(mLock);
    if (mPayloads.empty() || dst == nullptr || length <= 0) {
        return false;
    }
    const std::u16string& text = mPayloads.front()->text;
    int32_t n = 0;
    // At most length - 1 units are written, leaving room for the terminator. With length 2 and
    // text {"a":1}, dst becomes "{" followed by 0.
    for (; n < length - 1 && n < static_cast<int32_t>(text.size()); ++n) {
        const char16_t unit = text[static_cast<size_t>(n)];
        dst[n] = static_cast<char>(unit <= 0xFF ? unit : u'?');
    }
    dst[n] = 0;
    return true;
}

int32_t PushPayloadQueue::FindInt(const char* key) const {
    std::lock_guard<std::mutex> hold(mLock);
    if (mPayloads.empty()) {
        return -1;
    }
    const BlJsonElement* found =
        Search(*mPayloads.front()->Root(), KeyText(key), BlJsonElement::kNumber);
    if (found == nullptr) {
        return -1;
    }
    // The value is cut toward zero, then clamped: 3.9 gives 3, -3.9 gives -3, and 1e10 gives
    // INT32_MAX.
    const double value = std::trunc(static_cast<const BlJsonNumber*>(found)->GetValue());
    if (std::isnan(value)) {
        return 0;
    }
    return value >= 2147483647.0    ? INT32_MAX
           : value <= -2147483648.0 ? INT32_MIN
                                    : static_cast<int32_t>(value);
}

bool PushPayloadQueue::FindString(const char* key, char* dst, int32_t dstSize) const {
    std::lock_guard<std::mutex> hold(mLock);
    if (mPayloads.empty() || dst == nullptr || dstSize <= 0) {
        return false;
    }
    const BlJsonElement* found =
        Search(*mPayloads.front()->Root(), KeyText(key), BlJsonElement::kString);
    if (found == nullptr) {
        return false;
    }
    const auto* text = static_cast<const BlJsonString*>(found);
    const int32_t length = text->GetLength();
    // The whole text is checked before anything is written, so dst stays untouched when the text
    // is rejected.
    for (int32_t i = 0; i < length; ++i) {
        if (text->GetCharAt(i) > 0xFF) {
            return false; // not writable in Latin-1: counts as absent
        }
    }
    int32_t n = 0;
    for (; n < dstSize - 1 && n < length; ++n) {
        dst[n] = static_cast<char>(text->GetCharAt(n));
    }
    dst[n] = 0;
    return true;
}

void PushPayloadQueue::PopFirst() {
    std::lock_guard<std::mutex> hold(mLock);
    // The emptiness check keeps pop_front from running on an empty deque, where it is undefined.
    if (!mPayloads.empty()) {
        mPayloads.pop_front();
    }
}

void PushPayloadQueue::Clear() {
    std::lock_guard<std::mutex> hold(mLock);
    mPayloads.clear();
}
