// A typed value of a data store: bool, int, double, string, list of values or
// blob. A value owns its payload and every copy is deep.
#pragma once

#include "gamedata/data_blob.h"
#include "gamedata/indexed_list.h"
#include "platform/types.h"

#include <string>
#include <string_view>
#include <variant>

class DataValue;
using ValueList = IndexedList<DataValue>;

// The type tags, as both file forms store them.
enum class DataType : u32 { Bool = 0, Int = 1, Double = 2, String = 3, List = 4, Blob = 5 };

class DataValue {
public:
    DataValue();  // bool false
    DataValue(const DataValue& other);
    DataValue(DataValue&& other) noexcept;
    DataValue& operator=(const DataValue& other) { Assign(other); return *this; }
    DataValue& operator=(DataValue&& other) noexcept;
    ~DataValue();

    static DataValue FromBool(bool value);
    static DataValue FromInt(i32 value);
    static DataValue FromDouble(double value);
    static DataValue FromString(std::string_view text);
    static DataValue FromList(const ValueList& items);
    static DataValue FromList(ValueList&& items);
    static DataValue FromBlob(const DataBlob& blob);  // an owned copy of the bytes

    // Each drops the old payload and takes the new type.
    void SetBool(bool value);
    void SetInt(i32 value);
    void SetDouble(double value);
    void SetString(std::string_view text);
    void SetList(const ValueList& items);
    void SetBlob(const DataBlob& blob);
    // Takes the other value's type and a deep copy of its payload; a value
    // assigned to itself stays as it is.
    void Assign(const DataValue& other);
    // Drops the payload and becomes bool false; safe to repeat.
    void Clear();

    DataType Type() const { return static_cast<DataType>(payload_.index()); }

    // The payload read as the asked type. Bool, int and double convert into
    // each other; any other mismatch reads as false, 0, "", an empty list or
    // an empty blob.
    bool AsBool() const;
    i32 AsInt() const;
    double AsDouble() const;
    const std::string& AsString() const;
    const ValueList& AsList() const;
    const DataBlob& AsBlob() const;

    // Same type and same payload, lists item by item.
    bool operator==(const DataValue& other) const;

private:
    std::variant<bool, i32, double, std::string, ValueList, DataBlob> payload_;
};

// The word the text form names a type by ("bool" ... "list"), or null for blobs.
const char* dataTypeWord(DataType type);
