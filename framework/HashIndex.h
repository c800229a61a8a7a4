#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An index beside an ordered list: an open-addressing hash table (linear probing, a power of
// two slots, at most three quarters full) from keys to values that name list items (their
// positions, or pointers to them). Each slot keeps its key's hash next to the value, so the
// keys themselves stay in the list: lookups take the key's hash and a test telling whether a
// stored value is the one with that key. The list keeps the order; the index only finds.
//
// Inserting may allocate (the table doubles); finding, updating and erasing never do.
template <class V> class HashIndex {
public:
    int32_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    void Clear() {
        mSlots.clear();
        mCount = 0;
    }

    // Makes room for n values without growing again.
    void Reserve(int32_t n) {
        size_t size = mSlots.empty() ? 8 : mSlots.size();
        while (static_cast<size_t>(n) * 4 > size * 3) {
            size *= 2;
        }
        if (size != mSlots.size()) {
            Rehash(size);
        }
    }

    // Adds a value under a hash; the caller makes sure its key is not there yet.
    void Insert(uint32_t hash, V value) {
        if ((static_cast<size_t>(mCount) + 1) * 4 > mSlots.size() * 3) {
            Rehash(mSlots.empty() ? 8 : mSlots.size() * 2);
        }
        Place(hash, value);
        ++mCount;
    }

    // The stored value whose key matches (isKey(value) is true), or null.
    template <class IsKey> V* Find(uint32_t hash, IsKey isKey) {
        const size_t i = FindSlot(hash, isKey);
        return i == kNone ? nullptr : &mSlots[i].value;
    }
    template <class IsKey> const V* Find(uint32_t hash, IsKey isKey) const {
        return const_cast<HashIndex*>(this)->Find(hash, isKey);
    }

    // Removes the value whose key matches; false when there is none.
    template <class IsKey> bool Erase(uint32_t hash, IsKey isKey) {
        size_t hole = FindSlot(hash, isKey);
        if (hole == kNone) {
            return false;
        }
        // Backward-shift deletion: later values of the probe run move up into the hole, so
        // no tombstones are left behind.
        const size_t mask = mSlots.size() - 1;
        for (size_t i = (hole + 1) & mask;; i = (i + 1) & mask) {
            Slot& slot = mSlots[i];
            if (!slot.used) {
                break;
            }
            const size_t home = slot.hash & mask;
            // The value may fill the hole when its home is not between the hole and it.
            const bool between =
                hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            if (!between) {
                mSlots[hole] = slot;
                hole = i;
            }
        }
        mSlots[hole].used = false;
        --mCount;
        return true;
    }

private:
    struct Slot {
        uint32_t hash;
        bool used;
        V value;
    };
    static constexpr size_t kNone = ~size_t{0};

    template <class IsKey> size_t FindSlot(uint32_t hash, IsKey& isKey) const {
        if (mSlots.empty()) {
            return kNone;
        }
        const size_t mask = mSlots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = mSlots[i];
            if (!slot.used) {
                return kNone;
            }
            if (slot.hash == hash && isKey(slot.value)) {
                return i;
            }
        }
    }

    void Place(uint32_t hash, V value) {
        const size_t mask = mSlots.size() - 1;
        size_t i = hash & mask;
        while (mSlots[i].used) {
            i = (i + 1) & mask;
        }
        mSlots[i] = Slot{hash, true, value};
    }

    void Rehash(size_t size) {
        std::vector<Slot> old(size, Slot{0, false, V()});
        old.swap(mSlots);
        for (const Slot& slot : old) {
            if (slot.used) {
                Place(slot.hash, slot.value);
            }
        }
    }

    std::vector<Slot> mSlots;
    int32_t mCount = 0;
};

// Hashes for the index: of a run of UTF-16 units (FNV-1a) and of a pointer.
inline uint32_t HashUnits(const char16_t* units, int32_t count) {
    uint32_t h = 2166136261u;
    for (int32_t i = 0; i < count; ++i) {
        h = (h ^ units[i]) * 16777619u;
    }
    return h;
}

inline uint32_t HashPointer(const void* p) {
    uint64_t x = reinterpret_cast<uintptr_t>(p);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<uint32_t>(x);
}
