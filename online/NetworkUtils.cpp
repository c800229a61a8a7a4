/*
 * Parsing and text helpers of the social-network client, with no state of their own. FindChild and
 * FirstChildText walk a reply's XML nodes, and FirstChildText decodes character references through
 * DecodeCharacterReferences and ReferencedCharacter. ExtractOnlinePresence is built on both. The
 * id filters check a comma list piece by piece with DigitsOnly, and EncodeToUTF8 spreads each
 * UTF-16 unit over byte-valued units. The last two functions forward result commands to the game's
 * command handler or social manager when one exists.
 */
#include "online/NetworkUtils.h"

#include <string>
#include <string_view>

#include "framework/XmlDocument.h"
#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"

namespace NetworkUtils {

// Only direct children that are element nodes match, and only by exact name; text nodes and deeper
// descendants are never returned.
VnXMLNode* FindChild(const VnXMLNode* node, const char16_t* name) {
    if (node == nullptr) {
        return nullptr;
    }
    for (VnXMLNode* child = node->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (child->GetKind() == VnXMLNode::kElement && child->GetValue() != nullptr &&
            std::u16string_view(child->GetValue()) == name) {
            return child;
        }
    }
    return nullptr;
}

// Only the first child is read, so text split over several child nodes yields just its first
// piece.
String FirstChildText(const VnXMLNode* node) {
    if (node == nullptr || node->GetFirstChild() == nullptr ||
        node->GetFirstChild()->GetValue() == nullptr) {
        return String();
    }
    const VnXMLNode* child = node->GetFirstChild();
    if (child->GetKind() == VnXMLNode::kText && static_cast<const VnXMLText*>(child)->IsCData()) {
        return String(child->GetValue()); // a CDATA section's text is literal
    }
    return DecodeCharacterReferences(child->GetValue());
}

namespace {

// The character a reference's name (the units between "&" and ";") stands for, or -1.
int32_t ReferencedCharacter(std::u16string_view name) {
    static constexpr struct {
        std::u16string_view name;
        char16_t character;
    } kNamed[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& named : kNamed) {
        if (name == named.name) {
            return named.character;
        }
    }
    // Numeric form is "#" then decimal digits, or "#x" then hex digits; only a lowercase x marks
    // hex, so "#X41" fails on its X.
    if (name.size() < 2 || name[0] != u'#') {
        return -1;
    }
    const bool hex = name[1] == u'x';
    const size_t first = hex ? 2 : 1;
    // A bare "#" was rejected above; "#x" with no digits ends here.
    if (first == name.size()) {
        return -1;
    }
    int64_t value = 0;
    for (size_t i = first; i < name.size(); ++i) {
        const char16_t c = name[i];
        int32_t digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (hex && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (hex && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        if (digit < 0) {
            return -1;
        }
        // For "#x1F600" the value runs 1, 31, 502, 8032, 128512, all within the limit, giving
        // U+1F600.
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) {
            return -1; // stops before any overflow, whatever the number of digits
        }
    }
    // Allowed are tab, line feed, carriage return and everything from space up, except surrogates
    // and U+FFFE/U+FFFF; no value above 0x10FFFF reaches this line.
    const bool allowed = value == 0x9 || value == 0xA || value == 0xD ||
                         (value >= 0x20 && value <= 0xD7FF) ||
                         (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000;
    return allowed ? static_cast<int32_t>(value) : -1;
}

// A ";" further than this from its "&" ends no reference: the longest valid name, "#x10FFFF",
// is far shorter, and the search stays short on a long text full of "&".
constexpr size_t kMaxReferenceName = 32;

} // namespace

String DecodeCharacterReferences(const char16_t* text) {
    if (text == nullptr) {
        return String();
    }
    const std::u16string_view in(text);
    if (in.find(u'&') == std::u16string_view::npos) {
        return String(text);
    }
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const size_t amp = in.find(u'&', i);
        if (amp == std::u16string_view::npos) {
            out.append(in.substr(i));
            break;
        }
        out.append(in.substr(i, amp - i));
        // The ";" is looked for from just after the "&" up to an exclusive end of amp + 2 + 32, so
        // names of up to 32 units fit: with "&" at 0, the ";" can sit at 33 at most.
        const size_t semicolon = in.substr(0, amp + 2 + kMaxReferenceName).find(u';', amp + 1);
        const int32_t character =
            semicolon == std::u16string_view::npos
                ? -1
                : ReferencedCharacter(in.substr(amp + 1, semicolon - amp - 1));
        if (character < 0) {
            // Only the "&" is passed over, so in "&&amp;" the second "&" still starts a reference
            // and the result is "&&".
            out += u'&'; // kept as it stands; scanning goes on after the "&"
            i = amp + 1;
            continue;
        }
        // Above U+FFFF the character becomes a surrogate pair: U+1F600 gives v 0xF600, a high unit
        // of 0xD83D and a low unit of 0xDE00.
        if (character > 0xFFFF) {
            const int32_t v = character - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(character);
        }
        i = semicolon + 1;
    }
    return String(out.c_str());
}

int32_t ExtractOnlinePresence(const VnXMLNode& user) {
    const VnXMLNode* presence = FindChild(&user, u"online_presence");
    // An empty "online_presence" element counts as unknown, like a missing one.
    if (presence == nullptr || presence->GetFirstChild() == nullptr) {
        return kPresenceUnknown;
    }
    return FirstChildText(presence).Equals(String(u"active")) ? kPresenceActive : kPresenceAway;
}

// Each output unit holds one byte value: "é" (U+00E9) becomes 0xC3, 0xA9. Surrogate units take the
// 3-byte form one by one, so no 4-byte sequence is ever produced.
String EncodeToUTF8(const String& text) {
    std::u16string bytes;
    for (const char16_t* unit = text.GetData(); *unit != 0; ++unit) {
        const char16_t c = *unit;
        if (c < 0x80) {
            bytes += c;
        } else if (c < 0x800) {
            bytes += static_cast<char16_t>(0xC0 | (c >> 6));
            bytes += static_cast<char16_t>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char16_t>(0xE0 | (c >> 12));
            bytes += static_cast<char16_t>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char16_t>(0x80 | (c & 0x3F));
        }
    }
    return String(bytes.c_str());
}

String DigitsOnly(const String& id) {
    const char16_t* units = id.GetData();
    // An empty id is rejected, so at least one digit is needed.
    if (*units == 0) {
        return String();
    }
    for (const char16_t* c = units; *c != 0; ++c) {
        if (*c < u'0' || *c > u'9') {
            return String();
        }
    }
    return id;
}

String DigitsOnlyIdList(const String& ids) {
    std::u16string result;
    std::u16string piece;
    const char16_t* units = ids.GetData();
    // The terminating zero ends the last piece the way a comma does: "12,,a3,45" gives "12,45".
    for (const char16_t* c = units;; ++c) {
        if (*c == u',' || *c == 0) {
            if (!DigitsOnly(String(piece.c_str())).IsEmpty()) {
                if (!result.empty()) {
                    result += u',';
                }
                result += piece;
            }
            piece.clear();
            if (*c == 0) {
                break;
            }
        } else {
            piece += *c;
        }
    }
    return String(result.c_str());
}

void ExecuteCommand(int32_t command) {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->Execute(command);
    }
}

void ReportToSocialManager(int32_t command) {
    if (FacebookManager* social = FacebookManager::Get()) {
        social->OnResponseReceived(command);
    }
}

} // namespace NetworkUtils
