/*
 * Holds a value of one of six types in a variant whose index doubles as the type tag, so tag and
 * payload cannot disagree. The factories start from bool false and go through the setters, except
 * the one that takes over a list. Setters replace the payload along with its type, while readers
 * leave it alone and answer a mismatch with a converted number or a shared empty object.
 */
#include "gamedata/data_value.h"

#include <cmath>

namespace {

// Returned by reference on a type mismatch, so that AsString, AsList and AsBlob need no temporary.
const std::string emptyString;
const ValueList emptyList;
const DataBlob emptyBlob;

}  // namespace

DataValue::DataValue() : payload_(false) {}
DataValue::DataValue(const DataValue& other) : payload_(other.payload_) {}
// A moved-from variant keeps its old type with a hollow payload; clearing it makes the source a
// plain bool false.
DataValue::DataValue(DataValue&& other) noexcept : payload_(std::move(other.payload_)) { other.Clear(); }
DataValue::~DataValue() = default;

DataValue& DataValue::operator=(DataValue&& other) noexcept
{
    // Without this test, moving a value onto itself would end in Clear and lose the payload.
    if (this != &other) {
        payload_ = std::move(other.payload_);
        other.Clear();
    }
    return *this;
}

DataValue DataValue::FromBool(bool value) { DataValue v; v.SetBool(value); return v; }
DataValue DataValue::FromInt(i32 value) { DataValue v; v.SetInt(value); return v; }
DataValue DataValue::FromDouble(double value) { DataValue v; v.SetDouble(value); return v; }
DataValue DataValue::FromString(std::string_view text) { DataValue v; v.SetString(text); return v; }
DataValue DataValue::FromList(const ValueList& items) { DataValue v; v.SetList(items); return v; }
// Takes over the list's nodes instead of copying the items, and leaves the source list empty.
DataValue DataValue::FromList(ValueList&& items) { DataValue v; v.payload_.emplace<ValueList>(std::move(items)); return v; }
DataValue DataValue::FromBlob(const DataBlob& blob) { DataValue v; v.SetBlob(blob); return v; }

void DataValue::SetBool(bool value) { payload_.emplace<bool>(value); }
void DataValue::SetInt(i32 value) { payload_.emplace<i32>(value); }
void DataValue::SetDouble(double value) { payload_.emplace<double>(value); }
void DataValue::SetString(std::string_view text) { payload_.emplace<std::string>(text); }

void DataValue::SetList(const ValueList& items)
{
    ValueList copy(items);  // copied first: items may live inside this value
    payload_.emplace<ValueList>(std::move(copy));
}

void DataValue::SetBlob(const DataBlob& blob)
{
    // Copied first, since blob may be this value's own payload, which emplace destroys before
    // building the new one.
    DataBlob copy(blob);
    payload_.emplace<DataBlob>(std::move(copy));
}

void DataValue::Assign(const DataValue& other)
{
    if (this == &other)
        return;
    auto copy = other.payload_;  // copied first: other may live inside this value
    payload_ = std::move(copy);
}

void DataValue::Clear() { payload_.emplace<bool>(false); }

bool DataValue::AsBool() const
{
    switch (Type()) {
    case DataType::Bool: return std::get<bool>(payload_);
    case DataType::Int: return std::get<i32>(payload_) != 0;
    case DataType::Double: return std::get<double>(payload_) != 0.0;
    default: return false;
    }
}

i32 DataValue::AsInt() const
{
    switch (Type()) {
    case DataType::Bool: return std::get<bool>(payload_) ? 1 : 0;
    case DataType::Int: return std::get<i32>(payload_);
    case DataType::Double: {
        // The cast cuts towards zero, so the bounds admit fractions just past the i32 limits:
        // 2147483647.9 gives 2147483647 and -2147483648.5 gives -2147483648.
        double d = std::get<double>(payload_);
        // Out of range or not a number converts to 0 rather than undefined.
        return std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0 ? static_cast<i32>(d) : 0;
    }
    default: return 0;
    }
}

double DataValue::AsDouble() const
{
    switch (Type()) {
    case DataType::Bool: return std::get<bool>(payload_) ? 1.0 : 0.0;
    case DataType::Int: return std::get<i32>(payload_);
    case DataType::Double: return std::get<double>(payload_);
    default: return 0.0;
    }
}

// The reference into the payload lasts only until the value is next changed or destroyed.
const std::string& DataValue::AsString() const
{
    const std::string* s = std::get_if<std::string>(&payload_);
    return s ? *s : emptyString;
}

const ValueList& DataValue::AsList() const
{
    const ValueList* l = std::get_if<ValueList>(&payload_);
    return l ? *l : emptyList;
}

const DataBlob& DataValue::AsBlob() const
{
    const DataBlob* b = std::get_if<DataBlob>(&payload_);
    return b ? *b : emptyBlob;
}

// The variant compares types first, so int 1 and double 1.0 differ.
bool DataValue::operator==(const DataValue& other) const { return payload_ == other.payload_; }

const char* dataTypeWord(DataType type)
{
    switch (type) {
    case DataType::Bool: return "bool";
    case DataType::Int: return "int";
    case DataType::Double: return "double";
    case DataType::String: return "string";
    case DataType::List: return "list";
    case DataType::Blob: return nullptr;
    }
    return nullptr;
}
