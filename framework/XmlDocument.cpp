/*
 * Turns zero-terminated UTF-16 text into a tree of nodes. VnXMLDocument::Parse(String) first
 * clears the previous tree. It then asks IdentifyNode which kind of node the markup at the current
 * position needs, lets that node's Parse consume it and appends it as a child; elements repeat the
 * same loop for their content. Everything a document reads is placed in its arena, which hands
 * memory out in order from blocks and frees it together on Reset. Objects made without an arena
 * live on the heap and are freed one by one through Discard and ReleaseText. Elements with many
 * attributes build a hash index for duplicate checks and lookups.
 */
#include "framework/XmlDocument.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/ObjectManager.h"
#include "framework/StringUtils.h"

namespace {

// Only tab, line feed, carriage return and space count; the 0 terminator does not, so every
// whitespace loop stops at the end of the text.
bool IsWhiteSpace(char16_t c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

// Returns pos unchanged when the unit there is not whitespace.
int32_t SkipWhiteSpace(const char16_t* text, int32_t pos) {
    while (IsWhiteSpace(text[pos])) {
        ++pos;
    }
    return pos;
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A null on either side counts as different, so a node without a value never matches a name.
bool SameText(const char16_t* a, const char16_t* b) {
    return a != nullptr && b != nullptr && StringUtils::StringNCmp(a, b, -1) == 0;
}

// Where the parts of an attribute lie: name = "value" or name = 'value'; the ends are
// exclusive and without trailing whitespace, `next` is the position after the closing quote
// and the whitespace after it.
struct AttributeRanges {
    int32_t nameStart, nameEnd, valueStart, valueEnd, next;
};

// Moves end back over trailing whitespace but never below start; for "ab  " with start 0 and end 4
// it returns 2.
int32_t TrimEnd(const char16_t* text, int32_t start, int32_t end) {
    while (end > start && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    return end;
}

// False when the text at pos is not an attribute.
bool ScanAttribute(const char16_t* text, int32_t pos, AttributeRanges& ranges) {
    // An empty rest of text is not an attribute.
    if (text[pos] == 0) {
        return false;
    }
    int32_t end = pos;
    // The name is everything before the first '=', whatever it contains. For `id = "7" >` starting
    // at 0, end stops at 3, nameEnd trims to 2, the value starts at 6 and ends at 7, and next
    // skips to the '>' at 9.
    for (char16_t u = text[end]; u != u'='; u = text[++end]) {
        if (u == 0) {
            return false;
        }
    }
    ranges.nameStart = pos;
    ranges.nameEnd = TrimEnd(text, pos, end);
    pos = SkipWhiteSpace(text, end + 1);
    const char16_t quote = text[pos];
    // The value must open with either quote, and a quote that is the last unit is rejected.
    if ((quote != u'"' && quote != u'\'') || text[pos + 1] == 0) {
        return false;
    }
    const int32_t start = pos + 1;
    end = start;
    // The value ends at the same kind of quote that opened it, so the other quote may appear
    // inside. There is no escaping, and leading whitespace inside the quotes is kept.
    for (char16_t u = text[end]; u != quote; u = text[++end]) {
        if (u == 0) {
            return false;
        }
    }
    ranges.valueStart = start;
    ranges.valueEnd = TrimEnd(text, start, end);
    ranges.next = SkipWhiteSpace(text, end + 1);
    return true;
}

// Short texts (names, numbers) are copied four units a move, without a call.
void CopyUnits(char16_t* to, const char16_t* from, int32_t count) {
    if (count > 32) {
        std::memcpy(to, from, static_cast<size_t>(count) * sizeof(char16_t));
        return;
    }
    int32_t i = 0;
    // For count 10, two words copy units 0 to 7, then the loop below copies units 8 and 9; memcpy
    // through a word needs no alignment.
    for (; i + 4 <= count; i += 4) {
        uint64_t word;
        std::memcpy(&word, from + i, sizeof word);
        std::memcpy(to + i, &word, sizeof word);
    }
    for (; i < count; ++i) {
        to[i] = from[i];
    }
}

// Compares exactly length units, so callers check that the lengths match first. A length of 0
// always compares equal.
bool SameUnits(const char16_t* a, const char16_t* b, int32_t length) {
    return std::memcmp(a, b, static_cast<size_t>(length) * sizeof(char16_t)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// VnXMLArena

namespace {

#ifndef VN_XML_ARENA_PLAIN_HEAP
// Blocks of the usual size given back by arenas of this thread, for the next document: a
// reply read after another takes memory already mapped instead of faulting fresh pages in.
constexpr size_t kKeptBlocks = 128; // 4 MiB
// Each thread has its own list, so arenas on different threads never share a block. Reset only
// offers blocks that are not oversized, so every kept block has the usual size, which
// TakeKeptBlock's callers assume.
thread_local std::vector<std::unique_ptr<char[]>> tKeptBlocks;

// A block kept by an earlier arena of this thread, or null.
std::unique_ptr<char[]> TakeKeptBlock() {
    if (tKeptBlocks.empty()) {
        return nullptr;
    }
    // Takes the block kept last.
    std::unique_ptr<char[]> block = std::move(tKeptBlocks.back());
    tKeptBlocks.pop_back();
    return block;
}

// Keeps a block of the usual size for the next arena; false when enough are kept.
bool KeepBlock(std::unique_ptr<char[]>& block) {
    // When the list is full the block stays with the caller's unique_ptr and is freed when the
    // arena clears its list.
    if (tKeptBlocks.size() >= kKeptBlocks) {
        return false;
    }
    tKeptBlocks.push_back(std::move(block));
    return true;
}
#else
// Under AddressSanitizer every piece is a block of its own, never kept.
std::unique_ptr<char[]> TakeKeptBlock() {
    return nullptr;
}
// The block stays with the caller and is freed with the arena's list.
bool KeepBlock(std::unique_ptr<char[]>&) {
    return false;
}
#endif

} // namespace

// Reached from Allocate when the rounded request exceeds what is left. The rest of the current
// block is abandoned. Only a request that fits a usual block may take a kept block.
void* VnXMLArena::AllocateBlock(size_t bytes) {
    std::unique_ptr<char[]> kept = bytes <= kBlockSize ? TakeKeptBlock() : nullptr;
    if (kept != nullptr) {
        mBlocks.push_back(std::move(kept));
        mLeft = kBlockSize;
    } else {
        // For 100 bytes this gives a fresh 32 KiB block with 32668 bytes left after the request.
        // For 40000 bytes it gives a block of exactly that size, with 0 left.
        mLeft = std::max(kBlockSize, bytes);
        mBlocks.emplace_back(new char[mLeft]);
    }
    // A block larger than the usual size is used up by this request alone.
    mNext = mBlocks.back().get();
    // Oversized blocks are recorded so that Reset never puts them into the thread's list, whose
    // blocks are taken as kBlockSize bytes.
    if (mLeft > kBlockSize) {
        mOversized.push_back(mNext);
    }
    void* block = mNext;
    mNext += bytes;
    mLeft -= bytes;
    return block;
}

// The index is owned by mIndexes and destroyed by Reset, so the pointer is valid only until then.
VnXMLAttributeIndex* VnXMLArena::NewIndex() {
    mIndexes.push_back(std::make_unique<VnXMLAttributeIndex>());
    return mIndexes.back().get();
}

// ---------------------------------------------------------------------------
// VnXMLAttributeIndex

uint32_t VnXMLAttributeIndex::Hash(const char16_t* name, int32_t length) {
    // Four units a step, each step mixed by a multiplication.
    uint64_t h = static_cast<uint64_t>(length) * 0x9E3779B97F4A7C15ull;
    // The length seeds the hash. Each step takes four units as one 64-bit word in host byte order,
    // which is harmless because hashes never leave the process.
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint64_t word;
        std::memcpy(&word, name + i, sizeof word);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // Packs the 0 to 3 leftover units into 16-bit lanes; for length 6, one word covers units 0 to
    // 3 and rest is name[4] | name[5] << 16.
    uint64_t rest = 0;
    for (int32_t shift = 0; i < length; ++i, shift += 16) {
        rest |= static_cast<uint64_t>(name[i]) << shift;
    }
    h = (h ^ rest) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// A multiplicative hash keeps the top mBits bits, giving a slot in 0..2^mBits-1. It is only
// reached after Build has set mBits to at least 4.
size_t VnXMLAttributeIndex::Home(uint32_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >>
                               (64 - mBits));
}

bool VnXMLAttributeIndex::Build(const VnXMLAttribute* first, int32_t count) {
    // At most two thirds full.
    mBits = 4;
    // Picks the smallest power of two that is at least count + count / 2, with 16 as the minimum.
    // For 16 attributes that is 32 slots; for 40 it is 64. The table is therefore never full,
    // which ends every probe loop.
    while ((size_t{1} << mBits) < static_cast<size_t>(count) + static_cast<size_t>(count) / 2) {
        ++mBits;
    }
    // A zero slot is free, which is why positions are stored plus one.
    mSlots.assign(size_t{1} << mBits, 0);
    // The names are hashed first, so that the slot of a name a few places ahead can be
    // fetched from memory while this one is placed (a large table is far from the cache).
    mAttributes.clear();
    mAttributes.reserve(static_cast<size_t>(count));
    // Walks the list to its end; count only sizes the table and the vector.
    for (const VnXMLAttribute* a = first; a != nullptr; a = a->GetNextAttribute()) {
        // The hash is stored on the attribute itself so that the prefetch and the placing loop
        // below do not compute it twice.
        const_cast<VnXMLAttribute*>(a)->mNameHash = Hash(a->mName, a->mNameLength);
        mAttributes.push_back(a);
    }
    constexpr size_t kAhead = 8;
    const size_t mask = mSlots.size() - 1;
    for (size_t k = 0; k < mAttributes.size(); ++k) {
        if (k + kAhead < mAttributes.size()) {
            // A GCC/Clang hint only; it changes no result.
            __builtin_prefetch(&mSlots[Home(mAttributes[k + kAhead]->mNameHash)]);
        }
        const VnXMLAttribute* a = mAttributes[k];
        const uint32_t hash = a->mNameHash;
        size_t i = Home(hash);
        // Linear probing that wraps through the mask.
        for (; mSlots[i] != 0; i = (i + 1) & mask) {
            const VnXMLAttribute* other = mAttributes[(mSlots[i] & 0xFFFFFFFFu) - 1];
            // The stored upper 32 bits reject most mismatches before the lengths and units are
            // compared. A full match is a duplicate name, and Build stops with a partly filled
            // table.
            if ((mSlots[i] >> 32) == hash && other->mNameLength == a->mNameLength &&
                SameUnits(other->mName, a->mName, a->mNameLength)) {
                return false;
            }
        }
        // The position is stored plus one, so the attribute at position 0 is stored as 1 and the
        // slot never looks free.
        mSlots[i] = (static_cast<uint64_t>(hash) << 32) | (k + 1);
    }
    return true;
}

const VnXMLAttribute* VnXMLAttributeIndex::Find(const char16_t* name, int32_t length) const {
    // An index that was never built finds nothing.
    if (mSlots.empty()) {
        return nullptr;
    }
    const uint32_t hash = Hash(name, length);
    const size_t mask = mSlots.size() - 1;
    // A name that is absent stops at the first free slot on its probe path.
    for (size_t i = Home(hash); mSlots[i] != 0; i = (i + 1) & mask) {
        // The low 32 bits minus one give the position in mAttributes.
        const VnXMLAttribute* a = mAttributes[(mSlots[i] & 0xFFFFFFFFu) - 1];
        if ((mSlots[i] >> 32) == hash && a->mNameLength == length &&
            SameUnits(a->mName, name, length)) {
            return a;
        }
    }
    return nullptr;
}

void VnXMLArena::Reset() {
    // Indexes are destroyed before the blocks their elements may point from.
    mIndexes.clear();
    for (std::unique_ptr<char[]>& block : mBlocks) {
        // Only blocks of the usual size are offered to the thread's list. Oversized blocks and
        // those the list refuses are freed by the clear below. Under AddressSanitizer, KeepBlock
        // refuses every block.
        if (std::find(mOversized.begin(), mOversized.end(), block.get()) == mOversized.end()) {
            KeepBlock(block);
        }
    }
    mOversized.clear();
    mBlocks.clear();
    // With nothing left, the next non-empty request starts a new block.
    mNext = nullptr;
    mLeft = 0;
}

// ---------------------------------------------------------------------------
// VnXMLObject

VnXMLObject::~VnXMLObject() = default;

int32_t VnXMLObject::ReplaceText(char16_t*& target, const char16_t* text, int32_t start,
                                 int32_t end) {
    while (end > start && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    // An end at or before start gives an empty text: count 0 and a lone terminator.
    const int32_t count = end > start ? end - start : 0;
    char16_t* copy = mArena != nullptr
                         ? static_cast<char16_t*>(mArena->Allocate((count + 1) * sizeof(char16_t)))
                         : new char16_t[count + 1];
    // The copy is made before the old text is released, so the source may be the current value
    // itself.
    CopyUnits(copy, text + start, count);
    copy[count] = 0;
    ReleaseText(target);
    target = copy;
    return count;
}

void VnXMLObject::ReleaseText(char16_t*& target) {
    // Heap texts go to SafeReleaseBlock; arena texts are only dropped and come back with the
    // arena's Reset.
    if (mArena == nullptr) {
        SafeReleaseBlock(target);
    }
    target = nullptr;
}

void VnXMLObject::Discard(VnXMLObject* object) {
    // The destructor of an object in an arena is never run, so its texts and children are not
    // walked.
    if (object != nullptr && object->mArena == nullptr) {
        delete object;
    }
}

template <class T, class... Args> T* VnXMLObject::Make(VnXMLArena* arena, Args&&... args) {
    if (arena == nullptr) {
        return new T(static_cast<Args&&>(args)...);
    }
    // Placement new in arena memory; the arguments are forwarded like std::forward.
    return new (arena->Allocate(sizeof(T))) T(static_cast<Args&&>(args)...);
}

// ---------------------------------------------------------------------------
// VnXMLNode

VnXMLNode::VnXMLNode(int32_t kind, VnXMLNode* parent)
    : VnXMLObject(parent != nullptr ? parent->ChildArena() : nullptr), mKind(kind), mParent(parent),
      mDepth(parent != nullptr ? parent->mDepth + 1 : 0),
      mMaxDepth(parent != nullptr ? parent->mMaxDepth : kDefaultMaxDepth) {}

VnXMLNode::~VnXMLNode() {
    // Nodes in an arena never get here through Discard; this runs for heap nodes and the document.
    RemoveChildren();
    ReleaseText(mValue);
}

VnXMLArena* VnXMLNode::ChildArena() const {
    // Among these classes only VnXMLDocument's constructor passes kDocument, which makes the cast
    // below valid. A node made on the heap passes on a null arena, so its children live on the
    // heap too.
    if (mKind != kDocument) {
        return mArena;
    }
    auto* document = const_cast<VnXMLDocument*>(static_cast<const VnXMLDocument*>(this));
    return &document->mTree;
}

void VnXMLNode::RemoveChildren() {
    if (mFirstChild == nullptr) {
        return;
    }
    // Children in an arena go with its memory; those on the heap are deleted.
    VnXMLNode* child = ChildArena() == nullptr ? mFirstChild : nullptr;
    while (child != nullptr) {
        // Read before Discard, since the child may be freed.
        VnXMLNode* next = child->mNextSibling;
        Discard(child);
        child = next;
    }
    mFirstChild = nullptr;
    mLastChild = nullptr;
}

// Constant time through mLastChild. The child's parent is set at construction, and its
// mNextSibling must still be null.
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
    // Starts after `child` and compares values exactly, so a text node whose text equals the name
    // also matches.
    for (VnXMLNode* node = GetNextChild(child); node != nullptr; node = node->mNextSibling) {
        if (SameText(node->mValue, name.GetData())) {
            return node;
        }
    }
    return nullptr;
}

// Decides by the first one or two units. "<a" or "<_" gives an element and "</" gives null, which
// closes the parent. "<![CDATA[" gives a CDATA text, any other "<" (such as "<?" or "<!--") gives
// an unknown node, and other text gives a plain text. The node exists before it parses, so a
// caller whose parse fails must Discard it.
VnXMLNode* VnXMLNode::IdentifyNode(const char16_t* text, int32_t pos, bool allowText) const {
    auto* parent = const_cast<VnXMLNode*>(this);
    const char16_t u = text[pos];
    if (u == 0) {
        return nullptr;
    }
    if (u != u'<') {
        // The document passes false, so text at the top level stops the document's loop.
        return allowText ? Make<VnXMLText>(ChildArena(), parent, false) : nullptr;
    }
    const char16_t next = text[pos + 1];
    if (next == u'/') {
        return nullptr;
    }
    if (IsAsciiLetter(next) || next == u'_') {
        return Make<VnXMLElement>(ChildArena(), parent);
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
        return Make<VnXMLText>(ChildArena(), parent, true);
    }
    return Make<VnXMLUnknown>(ChildArena(), parent);
}

void VnXMLNode::SetValue(const char16_t* text, int32_t start, int32_t end) {
    // The length is kept for matching the closing tag.
    mValueLength = ReplaceText(mValue, text, start, end);
}

// ---------------------------------------------------------------------------
// VnXMLAttribute

VnXMLAttribute::~VnXMLAttribute() {
    ReleaseText(mName);
    ReleaseText(mValue);
}

void VnXMLAttribute::SetName(const char16_t* text, int32_t start, int32_t end) {
    // mNameLength is what the index and FindAttribute compare against.
    mNameLength = ReplaceText(mName, text, start, end);
}

void VnXMLAttribute::SetValue(const char16_t* text, int32_t start, int32_t end) {
    ReplaceText(mValue, text, start, end);
}

int32_t VnXMLAttribute::Parse(const char16_t* text, int32_t pos) {
    AttributeRanges ranges;
    if (!ScanAttribute(text, pos, ranges)) {
        // Unlike an element's own scan, this accepts an attribute that ends the text.
        return -1;
    }
    SetName(text, ranges.nameStart, ranges.nameEnd);
    SetValue(text, ranges.valueStart, ranges.valueEnd);
    return ranges.next;
}

// ---------------------------------------------------------------------------
// VnXMLText

VnXMLText::VnXMLText(VnXMLNode* parent, bool cdata) : VnXMLNode(kText, parent), mCData(cdata) {}

int32_t VnXMLText::Parse(const char16_t* text, int32_t pos) {
    // Leading whitespace is dropped here and trailing whitespace by SetValue; for "  hi there
    // \n</p>" the value is "hi there" and the result is the position of '<'.
    pos = SkipWhiteSpace(text, pos);
    if (!mCData) {
        int32_t end = pos;
        // Plain text cannot contain '<'. Reaching the end of the text fails, because text must sit
        // inside an element that still has to be closed.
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
    // The content starts right after the 9 units of kOpen.
    const int32_t start = pos + 9;
    // The content runs verbatim to the first "]]>", keeping leading whitespace; the result is the
    // position after '>'.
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
    // An element without an arena deletes its attributes and its index. In an arena, both belong
    // to the arena (the index to mIndexes). The base destructor then removes the children.
    VnXMLAttribute* attribute = mArena == nullptr ? mFirstAttribute : nullptr;
    while (attribute != nullptr) {
        VnXMLAttribute* next = attribute->GetNextAttribute();
        Discard(attribute);
        attribute = next;
    }
    mFirstAttribute = nullptr;
    mLastAttribute = nullptr;
    if (mArena == nullptr) {
        delete mIndex;
    }
}

const char16_t* VnXMLElement::FindAttribute(const char16_t* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const int32_t length = StringUtils::StringLen(name);
    // With an index (16 attributes or more) the lookup hashes; otherwise it walks the list and
    // returns the first match.
    if (mIndex != nullptr) {
        const VnXMLAttribute* found = mIndex->Find(name, length);
        return found != nullptr ? found->GetValue() : nullptr;
    }
    for (const VnXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNextAttribute()) {
        if (a->mName != nullptr && a->mNameLength == length && SameUnits(a->mName, name, length)) {
            return a->GetValue();
        }
    }
    return nullptr;
}

VnXMLAttribute* VnXMLElement::NewAttribute(const char16_t* text, int32_t nameStart, int32_t nameEnd,
                                           int32_t valueStart, int32_t valueEnd) {
    // The heap path trims trailing whitespace again through SetName and SetValue. The arena path
    // copies the ranges as given, so they must already be trimmed.
    if (mArena == nullptr) {
        auto* attribute = new VnXMLAttribute();
        attribute->SetName(text, nameStart, nameEnd);
        attribute->SetValue(text, valueStart, valueEnd);
        return attribute;
    }
    // The attribute and its two texts in one piece of the arena.
    const int32_t nameLength = nameEnd - nameStart;
    const int32_t valueLength = valueEnd - valueStart;
    char* block = static_cast<char*>(mArena->Allocate(
        sizeof(VnXMLAttribute) + (nameLength + valueLength + 2) * sizeof(char16_t)));
    auto* attribute = new (block) VnXMLAttribute(mArena);
    auto* name = reinterpret_cast<char16_t*>(block + sizeof(VnXMLAttribute));
    CopyUnits(name, text + nameStart, nameLength);
    name[nameLength] = 0;
    char16_t* value = name + nameLength + 1;
    CopyUnits(value, text + valueStart, valueLength);
    value[valueLength] = 0;
    attribute->mName = name;
    attribute->mNameLength = nameLength;
    attribute->mValue = value;
    return attribute;
}

void VnXMLElement::AppendAttribute(VnXMLAttribute* attribute) {
    if (mLastAttribute == nullptr) {
        mFirstAttribute = attribute;
    } else {
        mLastAttribute->SetNextAttribute(attribute);
    }
    mLastAttribute = attribute;
    // The count decides which check CheckAttributeNames uses and sizes the index.
    ++mAttributeCount;
}

bool VnXMLElement::CheckAttributeNames() {
    // Below 16 attributes, each pair is compared directly, at most 15 × 14 / 2 = 105 comparisons.
    if (mAttributeCount < kIndexedFrom) {
        for (const VnXMLAttribute* a = mFirstAttribute; a != nullptr; a = a->GetNextAttribute()) {
            for (const VnXMLAttribute* b = a->GetNextAttribute(); b != nullptr;
                 b = b->GetNextAttribute()) {
                if (a->mNameLength == b->mNameLength &&
                    SameUnits(a->mName, b->mName, a->mNameLength)) {
                    return false;
                }
            }
        }
        return true;
    }
    // An index already present is rebuilt in place by Build.
    if (mIndex == nullptr) {
        mIndex = mArena != nullptr ? mArena->NewIndex() : new VnXMLAttributeIndex();
    }
    return mIndex->Build(mFirstAttribute, mAttributeCount);
}

int32_t VnXMLElement::Parse(const char16_t* text, int32_t pos) {
    if (text[pos] != u'<' || text[pos + 1] == 0) {
        return -1;
    }
    // The document is depth 0, so with the default limit of 256 an element at depth 257 fails.
    // This bounds the recursion through child->Parse.
    if (GetDepth() > GetMaxDepth()) {
        return -1;
    }
    // The tag name.
    const int32_t nameStart = pos + 1;
    int32_t end = nameStart;
    // Up to whitespace, "/", ">" or the end of the text, in one test a unit.
    constexpr uint64_t kNameEnds =
        1ull << 0 | 1ull << 9 | 1ull << 10 | 1ull << 13 | 1ull << 32 | 1ull << u'/' | 1ull << u'>';
    // Units of 64 and above never end a name. Below that, one bit of kNameEnds says whether the
    // unit ends it. Bit 0 is set, so the terminator stops the loop; in "<item>" the name is
    // "item".
    for (char16_t u = text[end]; u >= 64 || (kNameEnds >> u & 1) == 0; u = text[++end]) {
    }
    if (text[end] == 0) {
        return -1;
    }
    SetValue(text, nameStart, end);
    pos = SkipWhiteSpace(text, end);

    // Attributes, up to the end of the start tag.
    for (;;) {
        const char16_t u = text[pos];
        if (u == 0) {
            return -1;
        }
        // A name given twice fails the element, found once the whole start tag was read.
        if (u == u'/') {
            // A self-closing tag has no content; the result is the position just after ">", and
            // the caller skips any whitespace.
            return text[pos + 1] == u'>' && CheckAttributeNames() ? pos + 2 : -1;
        }
        if (u == u'>') {
            if (!CheckAttributeNames()) {
                return -1;
            }
            pos = SkipWhiteSpace(text, pos + 1);
            break;
        }
        AttributeRanges ranges;
        // Reaching the end of the text inside the start tag fails.
        if (!ScanAttribute(text, pos, ranges) || text[ranges.next] == 0) {
            return -1;
        }
        pos = ranges.next;
        AppendAttribute(NewAttribute(text, ranges.nameStart, ranges.nameEnd, ranges.valueStart,
                                     ranges.valueEnd));
    }

    // Content.
    while (VnXMLNode* child = IdentifyNode(text, pos, true)) {
        pos = child->Parse(text, pos);
        if (pos < 0) {
            Discard(child);
            return -1;
        }
        AddChild(child);
        pos = SkipWhiteSpace(text, pos);
    }

    // The closing tag: "</", the same name, ">".
    if (text[pos] != u'<' || text[pos + 1] != u'/') {
        return -1;
    }
    // The name's units, one by one up to the first that differs (the text's 0 unit differs
    // from every one), then ">".
    const char16_t* at = text + pos + 2;
    const char16_t* name = GetValue();
    const int32_t length = GetValueLength();
    int32_t i = 0;
    while (i < length && at[i] == name[i]) {
        ++i;
    }
    // For the name "item", "</item>" passes. "</items>" fails at at[4] = 's', and "</ite>" stops
    // at i = 3.
    if (i < length || at[length] != u'>') {
        return -1;
    }
    // Two units for "</", the name's length, and one for ">".
    return SkipWhiteSpace(text, pos + 2 + length + 1);
}

// ---------------------------------------------------------------------------
// VnXMLUnknown

VnXMLUnknown::VnXMLUnknown(VnXMLNode* parent) : VnXMLNode(kUnknown, parent) {}

int32_t VnXMLUnknown::Parse(const char16_t* text, int32_t pos) {
    // The value is the whole markup, from "<" through ">".
    pos = SkipWhiteSpace(text, pos);
    if (text[pos] != u'<') {
        return -1;
    }
    // A comment ends at its "-->": markup inside it (commented-out elements) stays in it.
    const bool comment = text[pos + 1] == u'!' && text[pos + 2] == u'-' && text[pos + 3] == u'-';
    // For "<!---->", first is 4 and the '>' at 6 has '-' at 5 and at 4, so the value is the whole
    // seven units. "<!-->" does not end at its own '>'.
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

VnXMLDocument::VnXMLDocument(int32_t maxDepth) : VnXMLDocument() {
    // Children copy this limit through their constructors.
    SetMaxDepth(maxDepth);
}

VnXMLDocument::~VnXMLDocument() {
    ClearTree();
}

void VnXMLDocument::ClearTree() {
    // The document's children live in mTree, so this only forgets the list; the memory goes with
    // the Reset that follows.
    RemoveChildren();
    mTree.Reset();
}

int32_t VnXMLDocument::Parse(const char16_t* text, int32_t pos) {
    // Each top-level element or unknown node is parsed in turn, with whitespace skipped between
    // them. The loop returns at the end of the text, at "</", or at text, which includes leading
    // whitespace: " <a/>" returns 0.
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
            // A node in the arena is not destroyed here; its memory stays until ClearTree.
            Discard(node);
            return -1;
        }
        AddChild(node);
        pos = SkipWhiteSpace(text, pos);
    }
}

bool VnXMLDocument::Parse(const String& text) {
    ClearTree(); // a document holds the tree of the last text it parsed
    const int32_t end = Parse(text.GetData(), 0);
    // Reading never steps over a 0 unit: it stopped at the end exactly when it stands on
    // the text's terminator.
    return end < 0 || text.GetData()[end] != 0;
}
