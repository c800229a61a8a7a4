#include "framework/ObjectReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/Array.h"
#include "framework/Blob.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"

namespace {

// A plain value in a 4-byte cell: `bytes` bytes of the stream at the start of the cell.
template <int Bytes> void* ReadCell(Package& package) {
    void* cell = package.PlaceObject(4, 4);
    if (cell != nullptr) {
        std::memset(cell, 0, 4);
        package.SerializeBytes(cell, Bytes);
    }
    return cell;
}

// A colour: three bytes read one by one into a 4-byte cell.
void* ReadColor(Package& package) {
    auto* cell = static_cast<unsigned char*>(package.PlaceObject(4, 4));
    if (cell != nullptr) {
        std::memset(cell, 0, 4);
        for (int i = 0; i < 3; ++i) {
            package.SerializeBytes(cell + i, 1);
        }
    }
    return cell;
}

// String: int16 n, then n units in place (n counts the terminating 0 unit).
void ReadString(String& text, Package& package) {
    int16_t n = 0;
    package.SerializeBytes(&n, 2);
    if (n < 0) {
        package.FailLoad();
        return;
    }
    auto* units = static_cast<char16_t*>(package.PlaceData(2 * n));
    if (units == nullptr) {
        return;
    }
    if (n == 0) {
        units[0] = 0;
    } else {
        package.SerializeBytes(units, 2 * n);
        if (units[n - 1] != 0) {
            // The text is used in place as a terminated text: one without its 0 unit
            // would be read past its end.
            units[0] = 0;
            package.FailLoad();
        }
    }
    text.UsePackageText(units);
}

// Array<int32_t>: int32 n, then n values in place.
void* ReadInt32Array(Package& package) {
    auto* array = TypeTable::Construct<Array<int32_t>>(package);
    if (array == nullptr) {
        return nullptr;
    }
    int32_t n = 0;
    package.SerializeBytes(&n, 4);
    if (n < 0 || n > (1 << 28)) {
        package.FailLoad();
        return array;
    }
    auto* values = static_cast<int32_t*>(package.PlaceData(4 * n));
    if (values == nullptr) {
        return array;
    }
    package.SerializeBytes(values, 4 * n);
    array->UsePackageTable(values, n);
    return array;
}

// Reaches the child table of a time system (a protected member) without a cast.
struct ChildAccess : TimeSystem {
    static PtrArray<TimeControlled>& Of(TimeSystem& system) {
        return (system.*(&ChildAccess::Children))();
    }
};

// TimeSystem: int32 total, int8 paused, float speed, int32 n, n references (type 84 with a
// type byte) appended in order.
//
// A time system ticks its children, so a child that is the system itself or one of the
// time systems still being read around it (a back reference to an ancestor) would make a
// cycle that recurses without end on the first tick: such a package fails to load.
void ReadTimeSystem(TimeSystem& system, Package& package) {
    static thread_local std::vector<const TimeSystem*> reading;
    reading.push_back(&system);
    struct Pop {
        ~Pop() { reading.pop_back(); }
    } pop;

    int32_t total = 0;
    signed char paused = 0;
    float speed = 0.0f;
    int32_t n = 0;
    package.SerializeBytes(&total, 4);
    package.SerializeBytes(&paused, 1);
    package.SerializeBytes(&speed, 4);
    package.SerializeBytes(&n, 4);
    if (package.IsReadFailing()) {
        return;
    }
    if (n < 0 || n > (1 << 22)) {
        package.FailLoad();
        return;
    }
    if (paused != 0) {
        system.Stop();
    }
    system.SetTotalTime(total);
    system.SetTimeFlowSpeed(VnFixed::FromFloat(speed));
    PtrArray<TimeControlled>& children = ChildAccess::Of(system);
    children.Reserve(n);
    for (int32_t i = 0; i < n && !package.IsReadFailing(); ++i) {
        auto* child = static_cast<TimeControlled*>(package.SerializePointer(84, true, false));
        if (package.IsReadFailing()) {
            break;
        }
        if (child != nullptr && std::find(reading.begin(), reading.end(), child) != reading.end()) {
            package.FailLoad();
            break;
        }
        children.Add(child);
    }
}

// TimerSequence: the time system form, then int16 n and n int16 window values in place.
void ReadTimerSequence(TimerSequence& sequence, Package& package) {
    ReadTimeSystem(sequence, package);
    if (package.IsReadFailing()) {
        return;
    }
    int16_t n = 0;
    package.SerializeBytes(&n, 2);
    if (n < 0) {
        package.FailLoad();
        return;
    }
    auto* windows = static_cast<int16_t*>(package.PlaceData(2 * n));
    if (windows == nullptr) {
        return;
    }
    package.SerializeBytes(windows, 2 * n);
    sequence.SetWindows(windows, n);
    // One child slot per window pair; slots without a child stay empty.
    PtrArray<TimeControlled>& children = ChildAccess::Of(sequence);
    const int32_t slots = n / 2;
    children.Reserve(slots);
    while (children.GetCount() < slots) {
        children.Add(nullptr);
    }
}

struct Table {
    TypeRow rows[kTypeIdCount];

    Table() {
        // Ids whose size the size block counts but whose class has not been registered
        // by its library yet: any count of them makes the load fail.
        static const int kObjectIds[] = {
            21, 22, 23, 24,  25,  26,  27,  28,  30,  31,  32,  33,  35,  36,  37,  39, 40,
            41, 42, 43, 44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  67, 68,
            69, 70, 71, 76,  77,  82,  83,  85,  86,  88,  89,  90,  91,  92,  93,  94, 96,
            97, 98, 99, 100, 101, 102, 103, 105, 106, 107, 108, 109, 111, 112, 115, 116};
        for (int id : kObjectIds) {
            rows[id].size = -1;
        }
        // Primitive sizes are fixed by the format.
        const struct {
            int id;
            int32_t size;
        } primitives[] = {{1, 1},  {2, 1},  {3, 2},  {5, 4},  {10, 4},
                          {11, 8}, {13, 8}, {14, 4}, {16, 2}, {20, 3}};
        for (const auto& p : primitives) {
            rows[p.id].size = p.size;
        }
        rows[1].read = &ReadCell<1>;
        rows[2].read = &ReadCell<1>;
        rows[3].read = &ReadCell<2>;
        rows[5].read = &ReadCell<4>;
        rows[20].read = &ReadColor;
        // Abstract bases weigh nothing.
        rows[84].size = 0;
        rows[87].size = 0;
    }
};

Table& GetTable() {
    static Table table;
    static bool frameworkRows = false;
    if (!frameworkRows) {
        frameworkRows = true;
        TypeTable::RegisterClass<String>(35, &ReadString);
        TypeTable::RegisterClass<TimeSystem>(85, &ReadTimeSystem, 84);
        TypeTable::RegisterClass<TimerSequence>(86, &ReadTimerSequence, 85);
        TypeRow arrayRow;
        arrayRow.size = static_cast<int32_t>(sizeof(Array<int32_t>));
        arrayRow.align = static_cast<int32_t>(alignof(Array<int32_t>));
        arrayRow.read = &ReadInt32Array;
        arrayRow.destruct = &TypeTable::DestroyInPlace<Array<int32_t>>;
        TypeTable::Register(93, arrayRow);
        TypeTable::RegisterSizeOnly<Array<bool>>(92);
        TypeTable::RegisterSizeOnly<PtrArray<String>>(94);
        TypeTable::RegisterSizeOnly<Blob>(Blob::kTypeId);
    }
    return table;
}

} // namespace

const TypeRow& TypeTable::Get(int typeId) {
    static const TypeRow empty;
    if (typeId < 1 || typeId >= kTypeIdCount) {
        return empty;
    }
    return GetTable().rows[typeId];
}

bool TypeTable::Register(int typeId, const TypeRow& row) {
    if (typeId < 1 || typeId >= kTypeIdCount) {
        return false;
    }
    TypeRow& stored = GetTable().rows[typeId];
    stored = row;
    if (stored.align < 4) {
        stored.align = 4;
    }
    return true;
}

bool TypeTable::IsKindOf(int actual, int expected) {
    if (expected == 0) {
        return true;
    }
    for (int step = 0; step < kTypeIdCount && actual > 0; ++step) {
        if (actual == expected) {
            return true;
        }
        actual = Get(actual).base;
    }
    return false;
}

void* ObjectReader::Read(Package* package, signed char typeId) {
    const TypeRow& row = TypeTable::Get(typeId);
    if (row.read == nullptr) {
        package->FailLoad();
        return nullptr;
    }
    return row.read(*package);
}

void Destruct(void* object, signed char typeId) {
    const TypeRow& row = TypeTable::Get(typeId);
    if (object != nullptr && row.destruct != nullptr) {
        row.destruct(object);
    }
}

void GetObjectSizes(int* sizes) {
    for (int id = 1; id < kTypeIdCount; ++id) {
        sizes[id] = TypeTable::Get(id).size;
    }
}
