#include "framework/XmlDocument.h"

#include "framework/ObjectManager.h"
#include "framework/StringUtils.h"

namespace {

bool IsWhiteSpace(char16_t c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

int32_t SkipWhiteSpace(const char16_t* text, int32_t pos) {
    while (IsWhiteSpace(text[pos])) {
        ++pos;
    }
    return pos;
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A new zero-terminated copy of text[start, end) without its trailing whitespace;
// the previous array is freed by the release rule.
void ReplaceText(char16_t*& target, const char16_t* text, int32_t start, int32_t end) {
    while (end > start && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    const int32_t count = end > start ? end - start : 0;
    char16_t* copy = new char16_t[count + 1];
    for (int32_t i = 0; i < count; ++i) {
        copy[i] = text[start + i];
    }
    copy[count] = 0;
    SafeReleaseBlock(target);
    target = copy;
}

bool SameText(const char16_t* a, const char16_t* b) {
    return a != nullptr && b != nullptr && StringUtils::StringNCmp(a, b, -1) == 0;
}

uint32_t NameHash(const char16_t* name) {
    return HashUnits(name, StringUtils::StringLen(name));
}

} // namespace

VnXMLObject::~VnXMLObject() = default;

// ---------------------------------------------------------------------------
// VnXMLNode

VnXMLNode::VnXMLNode(int32_t kind, VnXMLNode* parent)
    : mKind(kind), mParent(parent), mDepth(parent != nullptr ? parent->mDepth + 1 : 0),
      mMaxDepth(parent != nullptr ? parent->mMaxDepth : kDefaultMaxDepth) {}

VnXMLNode::~VnXMLNode() {
    RemoveChildren();
    SafeReleaseBlock(mValue);
}

void VnXMLNode::RemoveChildren() {
    VnXMLNode* child = mFirstChild;
    while (child != nullptr) {
        VnXMLNode* next = child->mNextSibling;
        delete child;
        child = next;
    }
    mFirstChild = nullptr;
    mLastChild = nullptr;
}

void VnXMLNode::AddChild(VnXMLNode* child) {
    if (mLastChild == nullptr) {
        mFirstChild = child;
    } else {
        mLastChild->mNextSibling = child;
    }
    mLastChild = child;
}

VnXMLNode* VnXMLNode::GetNextChild(const VnXMLNode* child) const {
    return child == nullptr ? mFirstChild : child->mNextSibling;
}

VnXMLNode* VnXMLNode::GetNextChild(const VnXMLNode* child, const String& name) const {
    for (VnXMLNode* node = GetNextChild(child); node != nullptr; node = node->mNextSibling) {
        if (SameText(node->mValue, name.GetData())) {
            return node;
        }
    }
    return nullptr;
}

VnXMLNode* VnXMLNode::IdentifyNode(const char16_t* text, int32_t pos, bool allowText) const {
    auto* parent = const_cast<VnXMLNode*>(this);
    const char16_t u = text[pos];
    if (u == 0) {
        return nullptr;
    }
    if (u != u'<') {
        return allowText ? new VnXMLText(parent, false) : nullptr;
    }
    const char16_t next = text[pos + 1];
    if (next == u'/') {
        return nullptr;
    }
    static const char16_t kCData[] = u"![CDATA[";
    bool cdata = true;
    for (int32_t i = 0; kCData[i] != 0; ++i) {
        if (text[pos + 1 + i] != kCData[i]) { // stops at the text's 0 unit too
            cdata = false;
            break;
        }
    }
    if (cdata) {
        return new VnXMLText(parent, true);
    }
    if (IsAsciiLetter(next) || next == u'_') {
        return new VnXMLElement(parent);
    }
    return new VnXMLUnknown(parent);
}

void VnXMLNode::SetValue(const char16_t* text, int32_t start, int32_t end) {
    ReplaceText(mValue, text, start, end);
}

// ---------------------------------------------------------------------------
// VnXMLAttribute

VnXMLAttribute::~VnXMLAttribute() {
    SafeReleaseBlock(mName);
    SafeReleaseBlock(mValue);
}

void VnXMLAttribute::SetName(const char16_t* text, int32_t start, int32_t end) {
    ReplaceText(mName, text, start, end);
}

void VnXMLAttribute::SetValue(const char16_t* text, int32_t start, int32_t end) {
    ReplaceText(mValue, text, start, end);
}

int32_t VnXMLAttribute::Parse(const char16_t* text, int32_t pos) {
    if (text[pos] == 0) {
        return -1;
    }
    int32_t end = pos;
    while (text[end] != u'=') {
        if (text[end] == 0) {
            return -1;
        }
        ++end;
    }
    SetName(text, pos, end);
    pos = SkipWhiteSpace(text, end + 1);
    const char16_t quote = text[pos];
    if ((quote != u'"' && quote != u'\'') || text[pos + 1] == 0) {
        return -1;
    }
    const int32_t start = pos + 1;
    end = start;
    while (text[end] != quote) {
        if (text[end] == 0) {
            return -1;
        }
        ++end;
    }
    SetValue(text, start, end);
    return SkipWhiteSpace(text, end + 1);
}

// ---------------------------------------------------------------------------
// VnXMLText

VnXMLText::VnXMLText(VnXMLNode* parent, bool cdata) : VnXMLNode(kText, parent), mCData(cdata) {}

int32_t VnXMLText::Parse(const char16_t* text, int32_t pos) {
    pos = SkipWhiteSpace(text, pos);
    if (!mCData) {
        int32_t end = pos;
        while (text[end] != u'<') {
            if (text[end] == 0) {
                return -1;
            }
            ++end;
        }
        SetValue(text, pos, end);
        return end;
    }
    static const char16_t kOpen[] = u"<![CDATA[";
    for (int32_t i = 0; kOpen[i] != 0; ++i) {
        if (text[pos + i] != kOpen[i]) {
            return -1;
        }
    }
    const int32_t start = pos + 9;
    for (int32_t end = start; text[end] != 0; ++end) {
        if (text[end] == u']' && text[end + 1] == u']' && text[end + 2] == u'>') {
            SetValue(text, start, end);
            return end + 3;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// VnXMLElement

VnXMLElement::VnXMLElement(VnXMLNode* parent) : VnXMLNode(kElement, parent) {}

VnXMLElement::~VnXMLElement() {
    VnXMLAttribute* attribute = mFirstAttribute;
    while (attribute != nullptr) {
        VnXMLAttribute* next = attribute->GetNextAttribute();
        delete attribute;
        attribute = next;
    }
    mFirstAttribute = nullptr;
    mLastAttribute = nullptr;
}

const char16_t* VnXMLElement::FindAttribute(const char16_t* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    if (mAttributeCount < kIndexedFrom) {
        for (VnXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNextAttribute()) {
            if (SameText(a->GetName(), name)) {
                return a->GetValue();
            }
        }
        return nullptr;
    }
    VnXMLAttribute* const* found = mIndex.Find(
        NameHash(name), [name](VnXMLAttribute* a) { return SameText(a->GetName(), name); });
    return found != nullptr ? (*found)->GetValue() : nullptr;
}

void VnXMLElement::AppendAttribute(VnXMLAttribute* attribute) {
    if (mLastAttribute == nullptr) {
        mFirstAttribute = attribute;
    } else {
        mLastAttribute->SetNextAttribute(attribute);
    }
    mLastAttribute = attribute;
    ++mAttributeCount;
    if (mAttributeCount == kIndexedFrom) {
        // From now on names are found through the index: index every attribute so far.
        for (VnXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNextAttribute()) {
            mIndex.Insert(NameHash(a->GetName()), a);
        }
    } else if (mAttributeCount > kIndexedFrom) {
        mIndex.Insert(NameHash(attribute->GetName()), attribute);
    }
}

int32_t VnXMLElement::Parse(const char16_t* text, int32_t pos) {
    if (text[pos] != u'<' || text[pos + 1] == 0) {
        return -1;
    }
    if (GetDepth() > GetMaxDepth()) {
        return -1;
    }
    // The tag name.
    const int32_t nameStart = pos + 1;
    int32_t end = nameStart;
    while (!IsWhiteSpace(text[end]) && text[end] != u'/' && text[end] != u'>') {
        if (text[end] == 0) {
            return -1;
        }
        ++end;
    }
    SetValue(text, nameStart, end);
    pos = SkipWhiteSpace(text, end);

    // Attributes, up to the end of the start tag.
    for (;;) {
        const char16_t u = text[pos];
        if (u == 0) {
            return -1;
        }
        if (u == u'/') {
            return text[pos + 1] == u'>' ? pos + 2 : -1;
        }
        if (u == u'>') {
            pos = SkipWhiteSpace(text, pos + 1);
            break;
        }
        auto* attribute = new VnXMLAttribute();
        pos = attribute->Parse(text, pos);
        if (pos < 0 || text[pos] == 0 || FindAttribute(attribute->GetName()) != nullptr) {
            delete attribute;
            return -1;
        }
        AppendAttribute(attribute);
    }

    // Content.
    while (VnXMLNode* child = IdentifyNode(text, pos, true)) {
        pos = child->Parse(text, pos);
        if (pos < 0) {
            delete child;
            return -1;
        }
        AddChild(child);
        pos = SkipWhiteSpace(text, pos);
    }

    // The closing tag: "</", the same name, ">".
    if (text[pos] != u'<' || text[pos + 1] != u'/') {
        return -1;
    }
    pos += 2;
    const char16_t* name = GetValue();
    for (int32_t i = 0; name[i] != 0; ++i, ++pos) {
        if (text[pos] != name[i]) {
            return -1;
        }
    }
    if (text[pos] != u'>') {
        return -1;
    }
    return SkipWhiteSpace(text, pos + 1);
}

// ---------------------------------------------------------------------------
// VnXMLUnknown

VnXMLUnknown::VnXMLUnknown(VnXMLNode* parent) : VnXMLNode(kUnknown, parent) {}

int32_t VnXMLUnknown::Parse(const char16_t* text, int32_t pos) {
    pos = SkipWhiteSpace(text, pos);
    if (text[pos] != u'<') {
        return -1;
    }
    // A comment ends at its "-->": markup inside it (commented-out elements) stays in it.
    const bool comment = text[pos + 1] == u'!' && text[pos + 2] == u'-' && text[pos + 3] == u'-';
    const int32_t first = comment ? pos + 4 : pos + 1; // the comment's "--" may not be its "<!--"
    for (int32_t end = first; text[end] != 0; ++end) {
        if (text[end] == u'>' &&
            (!comment || (end - 2 >= first && text[end - 1] == u'-' && text[end - 2] == u'-'))) {
            SetValue(text, pos, end + 1);
            return end + 1;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// VnXMLDocument

VnXMLDocument::VnXMLDocument() : VnXMLNode(kDocument, nullptr) {}

VnXMLDocument::VnXMLDocument(int32_t maxDepth) : VnXMLNode(kDocument, nullptr) {
    SetMaxDepth(maxDepth);
}

int32_t VnXMLDocument::Parse(const char16_t* text, int32_t pos) {
    if (text == nullptr || text[0] == 0) {
        return -1;
    }
    for (;;) {
        VnXMLNode* node = IdentifyNode(text, pos, false);
        if (node == nullptr) {
            return pos;
        }
        pos = node->Parse(text, pos);
        if (pos < 0) {
            delete node;
            return -1;
        }
        AddChild(node);
        pos = SkipWhiteSpace(text, pos);
    }
}

bool VnXMLDocument::Parse(const String& text) {
    RemoveChildren(); // a document holds the tree of the last text it parsed
    const int32_t end = Parse(text.GetData(), 0);
    return end != text.GetLength();
}
