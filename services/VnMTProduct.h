#pragma once

#include <cstdint>
#include <memory>

#include "framework/String.h"

// One product of the content server's catalogue: a downloadable song pack with its id,
// texts, size, dates and flags. A record is built from the member names and value texts of
// one catalogue object; names are compared in lower case against the client's field-name
// table (VnMTServer::GetFieldNames), so "SellID" fills the same field as "sellid", and names
// the table does not hold are ignored.
//
// How the values are read: numbers ("sellid", "size", "lastmodifieddate") only when the text
// is a decimal number that fits the field (optional leading "-", at least one digit),
// otherwise the field keeps its unset value; "new" and "descriptionpack" are set only by the
// text "1"; "free" by "true" in any case; "gamecode" keeps what follows the first occurrence
// of the client's prefix (the whole text when the prefix does not occur or is empty);
// "binarypack" is decoded as Base64 and keeps exactly the bytes decoded. Every other known
// member is kept as its text.
//
// UpdateProduct merges another record into this one: only what the other has set is taken,
// and the three flags, once raised, stay raised. Main thread only.
class VnMTProduct {
public:
    // The positions of the member names in the client's field-name table.
    enum Field : int32_t {
        kSellId = 0,
        kTitle,
        kDescription,
        kVersion,
        kGameCode,
        kNew,
        kMainAssetDate,
        kDescriptionPack,
        kLastModifiedDate,
        kSize,
        kReleased,
        kFree,
        kBinaryPack,
        kType,
        kFieldCount,
    };
    // The member names in table order.
    static const char16_t* const kFieldNames[kFieldCount];

    // The fields one catalogue object gives, read from its member texts in order as
    // SetValues reads them (a later member of a field overwrites an earlier one; a number
    // that does not read, or an empty "binarypack", leaves the field as it was). Texts are
    // unit ranges that must outlive the record made from them.
    struct Fields {
        struct Text {
            const char16_t* units = u"";
            int32_t length = 0;
        };
        int32_t productId = -1;
        Text title, description, version, gameCode, mainAssetDate, released;
        bool isNew = false;
        bool descriptionPack = false;
        bool free = false;
        int64_t lastModifiedDate = -1; // -1 (all bits set) when unset
        int32_t size = 0;
        std::unique_ptr<signed char[]> binary;
        int32_t binaryLength = 0;

        // Reads one member's value text into the field at a table position (other positions
        // are ignored); `prefix` is the client's game-code prefix.
        void Read(int32_t field, const char16_t* units, int32_t length, const char16_t* prefix,
                  int32_t prefixLength);
        // The same for a whole number, whose text is its decimal form, read straight into the
        // fields that take numbers and flags; false for a field that keeps the text (the
        // caller then reads the text).
        bool ReadNumber(int32_t field, int64_t value);
    };

    // A blank record, then SetValues with the texts.
    VnMTProduct(const String* names, const String* values, int count);
    // A record of those fields (the texts copied), reading the client's table (a
    // GetFieldNames). It touches nothing but the new record, so it may be made on any
    // thread.
    VnMTProduct(Fields&& fields, const String* fieldNames);
    // A blank record, then UpdateProduct with the other record.
    VnMTProduct(const VnMTProduct& other);
    VnMTProduct& operator=(const VnMTProduct&) = delete;
    ~VnMTProduct();

    // For each pair in order, the field of the name (later pairs overwrite earlier ones).
    void SetValues(const String* names, const String* values, int count);
    // The position of the lower-case name in the client's table; kFieldCount or more when
    // the name is not there.
    int32_t GetFieldType(const String& name) const;
    // The same for a name of `length` units against a table.
    static int32_t FieldOf(const String* fieldNames, const char16_t* name, int32_t length);
    void UpdateProduct(const VnMTProduct& other);

    int32_t GetProductId() const { return mProductId; }
    String GetTitle() const { return mTitle; }
    String GetDescription() const { return mDescription; }
    const String& GetVersion() const { return mVersion; }
    const String& GetGameCode() const { return mGameCode; }
    bool IsNew() const { return mNew; }
    const String& GetMainAssetDate() const { return mMainAssetDate; }
    bool IsDescriptionProduct() const { return mDescriptionPack; }
    // The eight bytes of the last-modified date, most significant first (all ones unset).
    const signed char* GetLastModifiedDateBytes() const { return mLastModifiedDate; }
    int64_t GetLastModifiedDate() const;
    // The size in bytes; the argument is not used.
    int32_t GetSize(int) const { return mSize; }
    const String& GetReleased() const { return mReleased; }
    bool IsFree() const { return mFree; }
    const signed char* GetBinaryData() const { return mBinaryData.get(); }
    int32_t GetBinaryDataLength() const { return mBinaryLength; }

    // A copy of the bytes when the length is greater than 0.
    void SetBinaryData(const signed char* data, int length);
    // The bytes Base64 text decodes to, when the length is greater than 0.
    void SetBinaryDataFromBase64(const signed char* text, int length);

private:
    // Reads one value into the field at a table position.
    void SetValue(int32_t field, const String& value);

    int32_t mProductId = -1;
    String mTitle;
    String mDescription;
    String mVersion;
    String mGameCode;
    bool mNew = false;
    String mMainAssetDate;
    bool mDescriptionPack = false;
    signed char mLastModifiedDate[8];
    const String* mFieldNames; // the client's table, not owned
    int32_t mSize = 0;
    String mReleased;
    bool mFree = false;
    std::unique_ptr<signed char[]> mBinaryData;
    int32_t mBinaryLength = 0;
};
