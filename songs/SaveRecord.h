#pragma once

#include "songs/FileSegmentStream.h"

// A record kept in one save segment, as the save-file store sees it. The store reaches the
// records of libraries above or beside it (the catalogue, the tour, the online profile)
// only through this interface, installed for their segment id.
//
// The contract of every record: ReadRecord does nothing when the segment is not valid (the
// record keeps what it has) and otherwise reads its fields from the start of the body in a
// fixed order; WriteRecord writes every field in that order from the start and sets the
// segment valid. The store rewinds the segment before either call.
class SaveRecord {
public:
    virtual ~SaveRecord() = default;
    virtual void ReadRecord(FileSegmentStream& segment) = 0;
    virtual void WriteRecord(FileSegmentStream& segment) = 0;
};

// A SaveRecord over any object with Read and Write taking the segment by pointer or by
// reference (const or not), which it does not own.
template <class T> class SaveRecordOf : public SaveRecord {
public:
    explicit SaveRecordOf(T* record) : mRecord(record) {}

    void ReadRecord(FileSegmentStream& segment) override {
        if constexpr (requires(T & t) { t.Read(&segment); }) {
            mRecord->Read(&segment);
        } else {
            mRecord->Read(segment);
        }
    }
    void WriteRecord(FileSegmentStream& segment) override {
        if constexpr (requires(T & t) { t.Write(&segment); }) {
            mRecord->Write(&segment);
        } else {
            mRecord->Write(segment);
        }
    }

private:
    T* mRecord;
};
