#pragma once

#include <cstdint>

#include <vector>

#include "framework/BlJson.h"
#include "framework/HashIndex.h"

// A lenient recursive-descent JSON reader. It never reports an error: malformed
// input gives a partial tree or none. String escapes are turned into their
// characters except \u, whose six characters stay in the text undecoded.
class BlJsonParser {
public:
    // Arrays and objects nested deeper than this are not read (the enclosing
    // container ends there), so that a hostile text cannot exhaust the stack.
    static constexpr int32_t kDefaultMaxDepth = 256;

    // Receives, one by one as they are read, the elements of each array that is the value of
    // a member of one name in the top-level object; such an array stays empty in the tree. A
    // reader of a long list (a catalogue of tens of thousands of products) so never holds
    // more than one element's tree at a time.
    class ElementSink {
    public:
        virtual ~ElementSink() = default;
        // An array of the member begins (a later member of the name replaces an earlier one
        // in the tree, as SetMember does).
        virtual void BeginArray() = 0;
        // One element, read whole; it is deleted after the call.
        virtual void Element(const BlJsonElement& element) = 0;
    };

    // The tree of the first JSON value in the text (the caller owns it), or null.
    // What follows the first value is ignored.
    static BlJsonElement* Parse(const BlString& text);
    static BlJsonElement* Parse(const BlString& text, int32_t maxDepth);
    // The same, the elements of the arrays of the top-level member `member` handed to the sink.
    static BlJsonElement* Parse(const BlString& text, const char16_t* member, ElementSink& sink);

private:
    enum Token {
        kNone = 0,
        kNullToken = 1,
        kBooleanToken = 2,
        kNumberToken = 3,
        kStringToken = 4,
        kArrayStart = 5,
        kArrayEnd = 6,
        kObjectStart = 7,
        kNameSeparator = 8,
        kObjectEnd = 9,
        kValueSeparator = 10
    };

    BlJsonParser(const BlString& text, int32_t maxDepth);

    bool AtEnd() const { return mPos >= mLength; }
    // Skips whitespace and classifies the character at the position without
    // consuming it.
    Token ReadToMarker();
    bool FindStringAtCurrentPosition(const char16_t* word) const;

    BlJsonElement* ReadElement();
    BlJsonElement* ReadNull();
    BlJsonElement* ReadBoolean();
    BlJsonElement* ReadString();
    BlJsonElement* ReadArray();
    BlJsonElement* ReadObject();
    BlString ParseString();
    // A member name: names met before in this text share one string.
    BlString ParseName();
    double ParseNumber();

    BlString mText;      // a shared copy of the caller's text
    BlUtf16Array mUnits; // a copy of its units, only for a text not held as UTF-16
    const char16_t* mData;
    int32_t mLength;
    int32_t mPos = 0;
    int32_t mDepth = 0;
    int32_t mMaxDepth;
    // The member whose arrays go to the sink, and whether the array read next is one of them.
    BlString mSinkMember;
    ElementSink* mSink = nullptr;
    bool mStreamNext = false;
    // Member names met so far (up to kMaxNames), found by their units; for each, the entry
    // of the name that came after it last (-1 when none).
    static constexpr int32_t kMaxNames = 1024;
    struct Name {
        BlString name;
        const char16_t* units; // its units in place (the name is never changed: shared
                               // copies of it copy on write)
        int32_t length;
        bool Is(const char16_t* other, int32_t count) const {
            if (count != length) {
                return false;
            }
            for (int32_t k = 0; k < count; ++k) {
                if (units[k] != other[k]) {
                    return false;
                }
            }
            return true;
        }
    };
    std::vector<Name> mNames;
    HashIndex<int32_t> mNameIndex;
    std::vector<int32_t> mFollowers;
    int32_t mLastName = -1; // the entry of the name read last, -1 when it had none
    int32_t mNameId = -1;   // the same, as ParseName left it for its caller
};
