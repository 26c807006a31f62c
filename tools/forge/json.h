// A small streaming JSON writer for forge's dumps: keys stay in the order
// they are written, so the output is stable.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace forge {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(std::uint64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(unsigned number) { return value(static_cast<std::uint64_t>(number)); }
    JsonWriter& value(double number);
    JsonWriter& null();

    // Shorthand for key(name).value(v).
    template <typename T>
    JsonWriter& field(std::string_view name, const T& v) { key(name); return value(v); }

    // An array of numbers on one line, as a value or under a key.
    template <typename T>
    JsonWriter& numberArray(const T* data, size_t count)
    {
        separate();
        out_ << '[';
        for (size_t i = 0; i < count; ++i)
            out_ << (i ? ", " : "") << static_cast<std::int64_t>(data[i]);
        out_ << ']';
        return *this;
    }
    template <typename T>
    JsonWriter& numbers(std::string_view name, const T* data, size_t count)
    {
        key(name);
        return numberArray(data, count);
    }

    // Finishes the document with a newline.
    void finish();

private:
    void separate();
    void newline();
    void close(char bracket);

    std::ostream& out_;
    std::vector<bool> first_;   // one per open container: nothing written yet
    bool afterKey_ = false;
};

// Text as the JSON string literal, escaped; bytes above 0x7F become \u00XX so
// that 8-bit names print without guessing their code page.
std::string jsonQuote(std::string_view text);

}  // namespace forge
