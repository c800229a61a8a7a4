#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/String.h"

class VnXMLAttribute;

// The attributes of an element found by name: an open-addressing table of (hash, position)
// pairs beside the element's list, made in one go once the start tag was read.
class VnXMLAttributeIndex {
public:
    // Indexes the `count` attributes of the list; false when two of them share a name.
    bool Build(const VnXMLAttribute* first, int32_t count);
    // The attribute of that name, or null.
    const VnXMLAttribute* Find(const char16_t* name, int32_t length) const;
    static uint32_t Hash(const char16_t* name, int32_t length);

private:
    size_t Home(uint32_t hash) const;

    std::vector<uint64_t> mSlots; // hash << 32 | position + 1; 0 when free
    std::vector<const VnXMLAttribute*> mAttributes;
    int mBits = 0;
};

// A plain XML reader: UTF-16 text in, a tree of nodes out. Entity and character
// references are not decoded, namespaces are not understood, and comments,
// declarations and processing instructions are kept as opaque nodes whose value
// is their whole markup (a comment runs to its "-->", whatever it holds). Texts and attribute
// values are stored as they stand, with trailing whitespace (and, for plain text, leading
// whitespace) dropped.
//
// Every Parse takes the zero-terminated text and a position (an index of units)
// and returns the position after what it consumed, or -1 on failure.
//
// The nodes, attributes and texts a document reads live in the document's own memory
// (VnXMLArena), taken in blocks and given back all at once when the document reads another
// text or is destroyed: they belong to the document and are never deleted one by one. A node
// or attribute made on its own (outside a document's tree) keeps its texts on the heap.

#if defined(__SANITIZE_ADDRESS__)
#define VN_XML_ARENA_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VN_XML_ARENA_PLAIN_HEAP 1
#endif
#endif

// Memory handed out in order from blocks and released only all together. Under
// AddressSanitizer every piece is a heap block of its own, so that misuse is still found.
class VnXMLArena {
public:
    VnXMLArena() = default;
    VnXMLArena(const VnXMLArena&) = delete;
    VnXMLArena& operator=(const VnXMLArena&) = delete;

    // `bytes` bytes aligned for any node.
    void* Allocate(size_t bytes) {
#ifdef VN_XML_ARENA_PLAIN_HEAP
        mBlocks.emplace_back(new char[bytes == 0 ? 1 : bytes]);
        return mBlocks.back().get();
#else
        bytes = (bytes + 7) & ~size_t{7};
        if (bytes > mLeft) {
            return AllocateBlock(bytes);
        }
        void* block = mNext;
        mNext += bytes;
        mLeft -= bytes;
        return block;
#endif
    }
    // An empty attribute index that lives as long as the arena's memory.
    VnXMLAttributeIndex* NewIndex();
    // Gives back every block and index (the thread keeps a few blocks for the next arena).
    void Reset();
    ~VnXMLArena() {
        Reset();
    }

private:
    static constexpr size_t kBlockSize = 32 * 1024;
    // Allocate from a new block.
    void* AllocateBlock(size_t bytes);
    std::vector<std::unique_ptr<char[]>> mBlocks;
    std::vector<std::unique_ptr<VnXMLAttributeIndex>> mIndexes;
    std::vector<const char*> mOversized; // blocks larger than kBlockSize
    char* mNext = nullptr;
    size_t mLeft = 0;
};

class VnXMLObject {
public:
    VnXMLObject() = default;
    virtual ~VnXMLObject();
    VnXMLObject(const VnXMLObject&) = delete;
    VnXMLObject& operator=(const VnXMLObject&) = delete;

    virtual int32_t Parse(const char16_t* text, int32_t pos) = 0;

protected:
    explicit VnXMLObject(VnXMLArena* arena) : mArena(arena) {}
    // The units from start to end (exclusive), trailing whitespace dropped, as a new
    // zero-terminated text in place of `target` (from the arena, else from the heap, the
    // previous heap text then freed by the release rule). Returns the length.
    int32_t ReplaceText(char16_t*& target, const char16_t* text, int32_t start, int32_t end);
    // Frees a text ReplaceText made (nothing for a text of the arena).
    void ReleaseText(char16_t*& target);
    // Deletes an object made on the heap; one of an arena holds nothing of its own and is left
    // to the arena.
    static void Discard(VnXMLObject* object);
    // Makes a T (constructed from `args`) in the arena, or on the heap without one.
    template <class T, class... Args> static T* Make(VnXMLArena* arena, Args&&... args);

    VnXMLArena* mArena = nullptr; // where the object lives and its texts come from
};

class VnXMLNode : public VnXMLObject {
public:
    enum Kind { kUnknown = 0, kDocument = 1, kElement = 2, kText = 3 };

    // Elements nested deeper than this fail to parse, so that a hostile text cannot
    // exhaust the stack.
    static constexpr int32_t kDefaultMaxDepth = 256;

    // Ends the children from the first to the last, then frees the value.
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

    // Creates (with this node as parent, in the tree's memory) the node that must read the
    // markup at pos, or returns null: at the end of the text, at a closing tag, or at text
    // when text is not allowed.
    VnXMLNode* IdentifyNode(const char16_t* text, int32_t pos, bool allowText) const;

    // The units from start to end (exclusive), trailing whitespace dropped, become
    // the value.
    void SetValue(const char16_t* text, int32_t start, int32_t end);

protected:
    VnXMLNode(int32_t kind, VnXMLNode* parent);
    // Appends a parsed child as the last one.
    void AddChild(VnXMLNode* child);
    // Ends every child.
    void RemoveChildren();
    int32_t GetDepth() const { return mDepth; }
    int32_t GetMaxDepth() const { return mMaxDepth; }
    void SetMaxDepth(int32_t maxDepth) { mMaxDepth = maxDepth; }
    // The arena this node's children are made in: the document's own, else the node's.
    VnXMLArena* ChildArena() const;
    int32_t GetValueLength() const { return mValueLength; }

private:
    int32_t mKind;
    int32_t mValueLength = 0;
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
    // An attribute whose texts come from the arena (null: from the heap).
    explicit VnXMLAttribute(VnXMLArena* arena) : VnXMLObject(arena) {}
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
    friend class VnXMLElement;
    friend class VnXMLAttributeIndex;

    VnXMLAttribute* mNext = nullptr;
    char16_t* mName = nullptr;
    char16_t* mValue = nullptr;
    int32_t mNameLength = 0;
    uint32_t mNameHash = 0; // kept by the index while it is made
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
    // Ends the attributes from the first to the last, then the node's children.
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

    // A new attribute of the text's ranges (ends exclusive, without trailing whitespace).
    VnXMLAttribute* NewAttribute(const char16_t* text, int32_t nameStart, int32_t nameEnd,
                                 int32_t valueStart, int32_t valueEnd);
    void AppendAttribute(VnXMLAttribute* attribute);
    // Once the start tag was read: false when two attributes share a name (the element then
    // fails); an element of kIndexedFrom attributes or more gets its index.
    bool CheckAttributeNames();

    VnXMLAttribute* mFirstAttribute = nullptr;
    VnXMLAttribute* mLastAttribute = nullptr;
    int32_t mAttributeCount = 0;
    // Attributes by name, for an element of kIndexedFrom attributes or more (the arena's, or
    // the element's own without an arena).
    VnXMLAttributeIndex* mIndex = nullptr;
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
    ~VnXMLDocument() override;

    // Parses the whole text. Returns false when the reader stopped exactly at the end
    // of the text, true otherwise (a failure, or content the document level does not
    // take). The tree keeps every top-level node completed before the reader stopped.
    bool Parse(const String& text);
    // Only position 0 is supported; -1 for a null or empty text.
    int32_t Parse(const char16_t* text, int32_t pos) override;

private:
    friend class VnXMLNode;

    // Ends the tree and makes its memory free again.
    void ClearTree();

    VnXMLArena mTree; // the memory of the nodes read
};
