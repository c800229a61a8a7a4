#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class BlJsonObject;

// The push-notification payloads that arrived and were not consumed yet, oldest first. A
// payload is the dictionary the notification carried: a JSON object (numbers, texts and
// nested dictionaries), kept with the text it came as. Every operation takes the list's own
// lock: payloads may be added by another thread than the one that reads them.
//
// Lookups by key read the oldest payload only: its own members first, then, when the key is
// not there with a value of the wanted kind, each member that is itself a dictionary, in the
// payload's order, searched the same way; the first answer wins.
class PushPayloadQueue {
public:
    PushPayloadQueue();
    ~PushPayloadQueue();
    PushPayloadQueue(const PushPayloadQueue&) = delete;
    PushPayloadQueue& operator=(const PushPayloadQueue&) = delete;

    // Whether the text (UTF-8) is a payload: a JSON object.
    static bool IsPayload(const char* json);
    // Appends a payload given as JSON text (UTF-8). False, and nothing kept, when the text
    // is not a JSON object.
    bool Append(const char* json);
    // Whether a payload is waiting.
    bool IsEmpty() const;
    int32_t GetCount() const;

    // The oldest payload's text as Latin-1 (other characters become '?'), cut to
    // length - 1 bytes and terminated; false (nothing written) when no payload waits or the
    // buffer has no room.
    bool CopyFirst(char* dst, int32_t length) const;
    // The whole number under the key (a fraction is cut toward zero, values beyond the
    // 32-bit range are clamped); -1 when no payload waits or no number is found.
    int32_t FindInt(const char* key) const;
    // The text under the key as Latin-1, cut to dstSize - 1 bytes and terminated; false
    // when no payload waits, no text is found or the text holds characters beyond Latin-1.
    bool FindString(const char* key, char* dst, int32_t dstSize) const;
    // Drops the oldest payload; nothing when the list is empty.
    void PopFirst();
    // Drops every payload.
    void Clear();

private:
    struct Payload;
    // The payload of a text, or null when the text is not a JSON object.
    static std::unique_ptr<Payload> Read(const char* json);

    mutable std::mutex mLock;
    std::deque<std::unique_ptr<Payload>> mPayloads;
};
