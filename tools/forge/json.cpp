/*
 * Turns a sequence of calls into indented JSON text, written straight to the stream, so calls must
 * come in document order. The state is a stack with one flag per open container, plus a mark that
 * a key has just been written. Keys, values and opening brackets go through separate(), which uses
 * both to place commas and line breaks. Closing brackets pop the stack, so each begin needs its
 * matching end.
 */
#include "tools/forge/json.h"

#include <cmath>
#include <cstdio>

namespace forge {

std::string jsonQuote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c > 0x7E) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

void JsonWriter::newline()
{
    out_ << '\n';
    for (size_t i = 0; i < first_.size(); ++i)
        out_ << "  ";
}

void JsonWriter::separate()
{
    // A value after its key stays on the key's line; the mark is cleared so that the next item is
    // separated normally.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // The outermost value has no container, so it gets no comma or line break.
    if (first_.empty())
        return;
    if (!first_.back())
        out_ << ',';
    first_.back() = false;
    newline();
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    out_ << '{';
    first_.push_back(true);
    return *this;
}

void JsonWriter::close(char bracket)
{
    // The flag is read before the pop, and the line break comes after it, so the bracket lines up
    // with the line that opened the container. An empty container closes on the same line, as {}
    // or [].
    bool empty = first_.back();
    first_.pop_back();
    if (!empty)
        newline();
    out_ << bracket;
}

JsonWriter& JsonWriter::endObject()
{
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    out_ << '[';
    first_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    separate();
    out_ << jsonQuote(name) << ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text)
{
    separate();
    out_ << jsonQuote(text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    out_ << (flag ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number)
{
    separate();
    out_ << number;
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number)
{
    separate();
    out_ << number;
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    separate();
    // JSON has no notation for infinities or NaN, so they become null.
    if (!std::isfinite(number)) {
        out_ << "null";
        return *this;
    }
    char buf[32];
    // Seventeen significant digits are enough to read the same double back.
    std::snprintf(buf, sizeof buf, "%.17g", number);
    out_ << buf;
    return *this;
}

JsonWriter& JsonWriter::null()
{
    separate();
    out_ << "null";
    return *this;
}

void JsonWriter::finish() { out_ << '\n'; }

}  // namespace forge
