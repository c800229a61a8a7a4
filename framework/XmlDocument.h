#pragma once

#include <cstdint>

#include "framework/HashIndex.h"
#include "framework/String.h"

// A plain XML reader: UTF-16 text in, a tree of nodes out. Entity and character
// references are not decoded, namespaces are not understood, and comments,
// declarations and processing instructions are kept as opaque nodes whose value
// is their whole markup (a comment runs to its "-->", whatever it holds). Texts and attribute
// values are stored as they stand, with trailing whitespace (and, for plain text, leading
// whitespace) dropped.
//
// Every Parse takes the zero-terminated text and a position (an index of units)
// and returns the position after what it consumed, or -1 on failure.

class VnXMLObject {
public:
    VnXMLObject() = default;
    virtual ~VnXMLObject();
    VnXMLObject(const VnXMLObject&) = delete;
    VnXMLObject& operator=(const VnXMLObject&) = delete;

    virtual int32_t Parse(const char16_t* text, int32_t pos) = 0;
};

class VnXMLNode : public VnXMLObject {
public:
    enum Kind { kUnknown = 0, kDocument = 1, kElement = 2, kText = 3 };

    // Elements nested deeper than this fail to parse, so that a hostile text cannot
    // exhaust the stack.
    static constexpr int32_t kDefaultMaxDepth = 256;

    // Deletes the children from the first to the last, then frees the value.
    ~VnXMLNode() override;

    int32_t GetKind() const { return mKind; }
    VnXMLNode* GetParent() const { return mParent; }
    VnXMLNode* GetFirstChild() const { return mFirstChild; }
    VnXMLNode* GetLastChild() const { return mLastChild; }
    VnXMLNode* GetNextSibling() const { return mNextSibling; }
    // An element's tag name, a text's text, an unknown node's markup; null for the
    // document. Zero-terminated.
    const char16_t* GetValue() const { return mValue; }

    // With null, the first child; otherwise the child's next sibling.
    VnXMLNode* GetNextChild(const VnXMLNode* child) const;
    // From the child after `child` (the first one for null), the first child of any
    // kind whose value equals name exactly; null when there is none.
    VnXMLNode* GetNextChild(const VnXMLNode* child, const String& name) const;

    // Creates (with this node as parent) the node that must read the markup at pos,
    // or returns null: at the end of the text, at a closing tag, or at text when
    // text is not allowed.
    VnXMLNode* IdentifyNode(const char16_t* text, int32_t pos, bool allowText) const;

    // The units from start to end (exclusive), trailing whitespace dropped, become
    // the value.
    void SetValue(const char16_t* text, int32_t start, int32_t end);

protected:
    VnXMLNode(int32_t kind, VnXMLNode* parent);
    // Appends a parsed child as the last one.
    void AddChild(VnXMLNode* child);
    // Deletes every child.
    void RemoveChildren();
    int32_t GetDepth() const { return mDepth; }
    int32_t GetMaxDepth() const { return mMaxDepth; }
    void SetMaxDepth(int32_t maxDepth) { mMaxDepth = maxDepth; }

private:
    int32_t mKind;
    VnXMLNode* mParent;
    VnXMLNode* mFirstChild = nullptr;
    VnXMLNode* mLastChild = nullptr;
    VnXMLNode* mNextSibling = nullptr;
    char16_t* mValue = nullptr;
    int32_t mDepth;    // 0 for the document, parent's + 1 below
    int32_t mMaxDepth; // inherited from the parent
};

class VnXMLAttribute : public VnXMLObject {
public:
    VnXMLAttribute() = default;
    ~VnXMLAttribute() override;

    // name = "value" or name = 'value'.
    int32_t Parse(const char16_t* text, int32_t pos) override;

    VnXMLAttribute* GetNextAttribute() const { return mNext; }
    void SetNextAttribute(VnXMLAttribute* next) { mNext = next; }
    const char16_t* GetName() const { return mName; }
    const char16_t* GetValue() const { return mValue; }
    void SetName(const char16_t* text, int32_t start, int32_t end);
    void SetValue(const char16_t* text, int32_t start, int32_t end);

private:
    VnXMLAttribute* mNext = nullptr;
    char16_t* mName = nullptr;
    char16_t* mValue = nullptr;
};

class VnXMLText : public VnXMLNode {
public:
    VnXMLText(VnXMLNode* parent, bool cdata);
    int32_t Parse(const char16_t* text, int32_t pos) override;
    bool IsCData() const { return mCData; }

private:
    bool mCData;
};

class VnXMLElement : public VnXMLNode {
public:
    explicit VnXMLElement(VnXMLNode* parent);
    // Deletes the attributes from the first to the last, then the node's children.
    ~VnXMLElement() override;
    int32_t Parse(const char16_t* text, int32_t pos) override;

    VnXMLAttribute* GetFirstAttribute() const { return mFirstAttribute; }
    VnXMLAttribute* GetLastAttribute() const { return mLastAttribute; }
    // The value of the attribute of that name, or null.
    const char16_t* FindAttribute(const char16_t* name) const;

private:
    // Elements with this many attributes or more find names through an index beside the
    // list, so that a tag with many attributes parses in linear time.
    static constexpr int32_t kIndexedFrom = 16;

    void AppendAttribute(VnXMLAttribute* attribute);

    VnXMLAttribute* mFirstAttribute = nullptr;
    VnXMLAttribute* mLastAttribute = nullptr;
    int32_t mAttributeCount = 0;
    HashIndex<VnXMLAttribute*> mIndex; // attributes by name, once the element is indexed
};

class VnXMLUnknown : public VnXMLNode {
public:
    explicit VnXMLUnknown(VnXMLNode* parent);
    int32_t Parse(const char16_t* text, int32_t pos) override;
};

class VnXMLDocument : public VnXMLNode {
public:
    VnXMLDocument();
    explicit VnXMLDocument(int32_t maxDepth);

    // Parses the whole text. Returns false when the reader stopped exactly at the end
    // of the text, true otherwise (a failure, or content the document level does not
    // take). The tree keeps every top-level node completed before the reader stopped.
    bool Parse(const String& text);
    // Only position 0 is supported; -1 for a null or empty text.
    int32_t Parse(const char16_t* text, int32_t pos) override;
};
