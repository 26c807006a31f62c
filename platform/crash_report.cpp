/*
 * Turns a host::CrashInfo into report text, in one form for the log and another for standard
 * error. winInstallCrashHandler hands crashBuildReport to the host layer, which supplies the fault
 * and the buffer. crashBuildReport lays one TextWriter over that buffer and passes it to
 * writeMessage and then writeRegisters, so their pieces follow one another. The wording comes from
 * a fixed table searched by exception code, and a code without a row yields empty text instead of
 * stopping the report.
 */
#include "platform/crash_report.h"

#include "platform/log.h"

namespace {

struct Description {
    unsigned code;
    const char* text;
    const char* shortName;
};

constexpr Description kDescriptions[] = {
    {host::EXCEPTION_ACCESS_VIOLATION, "caused an access violation", "Access Violation"},
    {host::EXCEPTION_IN_PAGE_ERROR, "caused a Page Fault", "Page Fault"},
    {host::EXCEPTION_ILLEGAL_INSTRUCTION, "attempted to execute an Illegal Instruction", "Illegal Opcode"},
    {host::EXCEPTION_FLT_DIVIDE_BY_ZERO, "performed a floating-point Divide by Zero", "Divide by Zero"},
    {host::EXCEPTION_FLT_STACK_CHECK, "caused a (floating point) Stack Overflow", "Stack Overflow"},
    {host::EXCEPTION_INT_DIVIDE_BY_ZERO, "performed a Divide by Zero", "Divide by Zero"},
    {host::EXCEPTION_PRIV_INSTRUCTION, "attempted to execute a Priviledged Instruction", "Private Instruction"},
    {host::EXCEPTION_STACK_OVERFLOW, "caused a Stack Overflow", "Stack Overflow"},
    {host::EXCEPTION_BREAKPOINT, "caused a Breakpoint Exception", "Breakpoint"},
};

// Null means the code has no row, so callers must check before reading the texts.
const Description* findDescription(unsigned code)
{
    for (const Description& d : kDescriptions)
        if (d.code == code)
            return &d;
    return nullptr;
}

// Appends to a fixed buffer without the C library's formatting, which is not
// safe inside a signal handler.
class TextWriter {
public:
    TextWriter(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity)
    {
        // With a capacity of 0 the buffer is not touched at all, here or in put.
        if (capacity_)
            buffer_[0] = '\0';
    }

    void text(const char* s)
    {
        while (*s)
            put(*s++);
    }

    // Upper-case hex with at least minDigits digits, as printf's "%0*X" does.
    void hex(unsigned long long value, int minDigits)
    {
        // Sixteen digits hold a full 64-bit value. The digits are produced lowest first and
        // written out in reverse, after the padding: 0x1A2B with minDigits 8 gives "00001A2B". The
        // do loop makes 0 produce one digit.
        char digits[16];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value & 15];
            value >>= 4;
        } while (value);
        for (int i = count; i < minDigits; ++i)
            put('0');
        while (count)
            put(digits[--count]);
    }

    std::size_t length() const { return length_; }

private:
    void put(char c)
    {
        // Keeps one byte for the terminator: a capacity of 8 takes 7 characters, and further ones
        // are dropped without moving length_.
        if (length_ + 1 >= capacity_)
            return;
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }

    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

void writeMessage(TextWriter& out, const host::CrashInfo& info)
{
    const Description* d = findDescription(info.code);
    out.text(winAppName());
    out.text(" has ");
    out.text(d ? d->text : "");
    out.text(" at address ");
    // Eight digits is a minimum, so a longer address is still printed whole.
    out.hex(info.instructionAddress, 8);
    out.text("h");
    if (info.code == host::EXCEPTION_ACCESS_VIOLATION) {
        out.text(" by attempting to ");
        out.text(info.writeAccess ? "\"write\" to" : "\"read\" from");
        out.text(" address ");
        out.hex(info.faultAddress, 8);
        out.text("h");
    }
}

// The registers, four to a line.
void writeRegisters(TextWriter& out, const host::CrashInfo& info, const char* head, const char* end)
{
    constexpr int kPerLine = 4;
    // With six registers, head opens items 0 and 4 and end closes items 3 and 5, so a short last
    // line is closed too. With none, nothing is written.
    for (int i = 0; i < info.registerCount; ++i) {
        out.text(i % kPerLine ? "  " : head);
        out.text(info.registers[i].name);
        out.text(" = ");
        out.hex(info.registers[i].value, 16);
        out.text("h");
        if (i % kPerLine == kPerLine - 1 || i == info.registerCount - 1)
            out.text(end);
    }
}

}  // namespace

const char* crashDescription(unsigned code)
{
    const Description* d = findDescription(code);
    return d ? d->text : "";
}

const char* crashShortName(unsigned code)
{
    const Description* d = findDescription(code);
    return d ? d->shortName : "";
}

std::size_t crashBuildReport(const host::CrashInfo& info, bool forLog, char* buffer, std::size_t capacity)
{
    TextWriter out(buffer, capacity);
    if (forLog) {
        out.text("WIN: ");
        writeMessage(out, info);
        out.text("\r\n");
        writeRegisters(out, info, "WIN: ", "\r\n");
    } else {
        out.text("Application Error - ");
        out.text(crashShortName(info.code));
        out.text("\n");
        writeMessage(out, info);
        out.text(".\n");
        writeRegisters(out, info, "", "\n");
    }
    // The length excludes the terminator and counts only what fitted, not what a larger buffer
    // would have held.
    return out.length();
}

void winInstallCrashHandler()
{
    host::installCrashHandler(crashBuildReport);
}
