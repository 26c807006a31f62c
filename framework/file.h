// The framework's files: CFile over a disk file and CMemFile over memory,
// both the engine's File, so that stored records read and write through the
// same little-endian helpers. A failing transfer raises CFileException, as
// the framework's callers expect of a file; so does any transfer on a file
// that is not open (operating-system error 6, an invalid handle).
//
// Disk names use backslashes or slashes and are found without regard to
// letter case; a relative name is looked up in the user folder and then in
// the program folder, and a created file goes to the user folder
// (host/paths.h).
#pragma once

#include "engine/file_object.h"
#include "platform/types.h"

#include <exception>
#include <string>
#include <vector>

class CFileException : public std::exception {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        accessDenied = 5,
        invalidFile = 6,
        badSeek = 11,
        hardIO = 12,
        diskFull = 14,
        endOfFile = 15,
    };
    // The operating-system error of an operation on a file that is not open.
    static constexpr long kInvalidHandle = 6;

    CFileException() = default;
    CFileException(Cause cause, long osError, std::string fileName);
    const char* what() const noexcept override { return m_what.c_str(); }

    Cause m_cause = none;
    long m_lOsError = 0;
    std::string m_strFileName;

private:
    std::string m_what;
};

class CFile : public File {
public:
    enum OpenFlags : u32 {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };

    CFile() = default;
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens a disk file; the share bits are accepted and have no effect.
    // False, with the reason in *error when given, when it cannot.
    virtual bool Open(const char* name, u32 flags, CFileException* error = nullptr);
    virtual void Close();
    bool IsOpen() const { return m_fd >= 0; }

    u32 Read(void* buffer, u32 count) override;
    bool Write(const void* buffer, u32 count) override;  // true, or the exception
    u64 GetPosition() const override;
    u64 GetLength() const override;
    void Seek(i64 offset, SeekFrom from) override { SeekTo(offset, from); }
    // The new position, or the exception (a disk file) or -1 (a file inside
    // a package) when the position cannot go there.
    virtual i64 SeekTo(i64 offset, SeekFrom from);

    virtual void Flush();
    virtual void SetLength(u64 length);
    virtual void Abort();
    virtual CFile* Duplicate() const { return nullptr; }

protected:
    [[noreturn]] void ThrowNotOpen() const;
    [[noreturn]] void ThrowError(CFileException::Cause cause, long osError) const;

    std::string m_path;

private:
    int m_fd = -1;
};

// A file in memory: either its own growable buffer, or a caller's buffer
// attached in place, which it reads and writes but never grows or frees.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    CMemFile(u8* buffer, u64 size) { Attach(buffer, size); }

    bool Open(const char*, u32, CFileException* = nullptr) override { return false; }
    void Close() override;

    void Attach(u8* buffer, u64 size);
    // Forgets an attached buffer (or empties its own) and returns where it was.
    u8* Detach();
    const u8* Data() const { return m_data; }

    u32 Read(void* buffer, u32 count) override;
    bool Write(const void* buffer, u32 count) override;
    u64 GetPosition() const override { return m_position; }
    u64 GetLength() const override { return m_size; }
    i64 SeekTo(i64 offset, SeekFrom from) override;
    void Flush() override {}
    void SetLength(u64 length) override;
    void Abort() override { Close(); }

private:
    void Grow(u64 size);

    std::vector<u8> m_own;  // the buffer when it is the file's own
    u8* m_data = nullptr;
    u64 m_size = 0;
    u64 m_position = 0;
    bool m_attached = false;
};
