/*
 * Turns game values into delimiter-separated parameter text held in mText, removing delimiters
 * from each value first so that a value cannot create or move a field. Every Add method appends in
 * call order and returns *this for chaining, so the order of the calls is the order of the fields.
 * Text values pass through CleanField and list elements through CleanListElement. Numbers and
 * flags are first turned into text and then take the same path. The delimiter strings come from
 * DRX, not from this code.
 */
#include "online/DRXParams.h"

#include <string>

#include "game/DRXDecoder.h"

namespace {

// Removes every occurrence of `pattern`, again until none is left (removing one can join
// the pieces around it into a new one).
void RemoveAll(String& text, const String& pattern) {
    const int32_t length = pattern.GetLength();
    // After each cut, the search resumes one character before the cut point (or at 0). This way an
    // occurrence formed by the characters that now meet is found on the next pass.
    for (int32_t at = text.FindSubstring(pattern, 0); at >= 0;
         at = text.FindSubstring(pattern, at > 0 ? at - 1 : 0)) {
        text.RemoveCharAt(at, length);
    }
}

String Decimal(int64_t number) {
    // Produces plain decimal text through the String(long long) constructor; the cast picks that
    // overload for int64_t.
    return String(static_cast<long long>(number));
}

String Flag(bool flag) {
    return String(flag ? u"true" : u"false");
}

} // namespace

String DRXParams::CleanField(const String& text) {
    String clean(text);
    RemoveAll(clean, DRX::GetPrimitiveDelimiter());
    return clean;
}

String DRXParams::CleanListElement(const String& text) {
    String clean(text);
    // Removing one kind of delimiter can join pieces into another kind. So the three passes repeat
    // until a full round leaves the length unchanged.
    for (;;) {
        const int32_t before = clean.GetLength();
        RemoveAll(clean, DRX::GetPrimitiveDelimiter());
        RemoveAll(clean, DRX::GetListElementDelimiter());
        RemoveAll(clean, DRX::GetListPairDelimiter());
        if (clean.GetLength() == before) {
            return clean;
        }
    }
}

// AddValue cleans the value first; the field delimiter is then appended as is, and it is the only
// field delimiter this call writes.
DRXParams& DRXParams::AddField(const String& text) {
    AddValue(text);
    DRX::AddPrimitiveDelimiter(mText);
    return *this;
}

DRXParams& DRXParams::AddField(int64_t number) {
    return AddField(Decimal(number));
}

DRXParams& DRXParams::AddFlagField(bool flag) {
    return AddField(Flag(flag));
}

// Title and band are cleaned separately, so the song delimiter written between them is the one
// this call adds; the field delimiter follows the band.
DRXParams& DRXParams::AddSongField(const String& title, const String& band) {
    mText += CleanField(title);
    DRX::AddSongTitleBandDelimiter(mText);
    mText += CleanField(band);
    DRX::AddPrimitiveDelimiter(mText);
    return *this;
}

DRXParams& DRXParams::AddValue(const String& text) {
    mText += CleanField(text);
    return *this;
}

DRXParams& DRXParams::AddValue(int64_t number) {
    return AddValue(Decimal(number));
}

DRXParams& DRXParams::AddFlagValue(bool flag) {
    return AddValue(Flag(flag));
}

DRXParams& DRXParams::AddList(const std::vector<String>& elements) {
    // The list is built in one buffer that grows by doubling and added at once: a long list
    // costs its length, not its length times its count.
    const String delimiter = DRX::GetListElementDelimiter();
    // Each element, including the first, is preceded by the element delimiter. An empty vector
    // writes the type string alone.
    std::u16string list;
    for (const String& element : elements) {
        const String clean = CleanListElement(element);
        list.append(delimiter.GetData(), static_cast<size_t>(delimiter.GetLength()));
        list.append(clean.GetData(), static_cast<size_t>(clean.GetLength()));
    }
    mText += DRX::GetTypeString(DRX::kString);
    mText += String(list.data(), static_cast<int32_t>(list.size()));
    return *this;
}

DRXParams& DRXParams::AddPairList(const std::vector<std::pair<String, String>>& elements) {
    std::vector<String> joined;
    joined.reserve(elements.size());
    // Each half is cleaned on its own before the pair delimiter goes between them, so each element
    // holds only the pair delimiter added here.
    for (const auto& [first, second] : elements) {
        joined.push_back(CleanListElement(first) + DRX::GetListPairDelimiter() +
                         CleanListElement(second));
    }
    mText += DRX::GetTypeString(DRX::kString);
    for (const String& element : joined) {
        mText += DRX::GetListElementDelimiter();
        mText += element;
    }
    return *this;
}
