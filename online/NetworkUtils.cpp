#include "online/NetworkUtils.h"

#include <string>

#include "framework/XmlDocument.h"

namespace NetworkUtils {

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

String FirstChildText(const VnXMLNode* node) {
    if (node == nullptr || node->GetFirstChild() == nullptr ||
        node->GetFirstChild()->GetValue() == nullptr) {
        return String();
    }
    return String(node->GetFirstChild()->GetValue());
}

int32_t ExtractOnlinePresence(const VnXMLNode& user) {
    const VnXMLNode* presence = FindChild(&user, u"online_presence");
    if (presence == nullptr || presence->GetFirstChild() == nullptr) {
        return kPresenceUnknown;
    }
    return FirstChildText(presence).Equals(String(u"active")) ? kPresenceActive : kPresenceAway;
}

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

} // namespace NetworkUtils
