/*
 * Gives disk files and memory buffers one interface for reading, writing and seeking. CFile passes
 * its calls to the host layer through the descriptor m_fd, which is negative while no file is
 * open, and turns system errors into CFileException causes; Open instead returns false and fills
 * in *error. CMemFile works on a pointer, a size and a position, over either a caller's buffer or
 * its own growing one.
 */
#include "framework/file.h"

#include "host/paths.h"
#include "host/posix_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

CFileException::CFileException(Cause cause, long osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
    // Uses m_strFileName because fileName has already been moved from; what() can then return the
    // finished text without allocating.
    m_what = "file error " + std::to_string(cause) + " (system error " + std::to_string(osError) + ") on \"" +
             m_strFileName + "\"";
}

CFile::~CFile()
{
    if (m_fd >= 0)
        host::closeFile(m_fd);
}

namespace {

CFileException::Cause causeOf(int error)
{
    switch (error) {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return CFileException::accessDenied;
    case ENOSPC:
        return CFileException::diskFull;
    default:
        return CFileException::genericException;
    }
}

}  // namespace

bool CFile::Open(const char* name, u32 flags, CFileException* error)
{
    Close();
    const std::string given = name ? name : "";
    const u32 access = flags & 3;
    const bool create = (flags & modeCreate) != 0;
    std::string path = host::findPath(given);
    // modeCreate alone starts a new file even if one exists. With modeNoTruncate as well, a file
    // that is found is opened as it stands by the next branch, and only a missing one is created.
    if (create && (path.empty() || !(flags & modeNoTruncate))) {
        path = host::pathForWriting(given);
        if (!path.empty())
            m_fd = access == modeWrite ? host::createForWriting(path) : host::createForReadWrite(path);
    } else if (!path.empty()) {
        m_fd = access == modeRead ? host::openForReading(path) : host::openForReadWrite(path);
    } else {
        // No system call was made here, so the error is set by hand for causeOf to report as
        // fileNotFound.
        errno = ENOENT;
    }
    if (m_fd < 0) {
        if (error)
            *error = CFileException(causeOf(errno), errno, given);
        return false;
    }
    m_path = given;
    return true;
}

void CFile::Close()
{
    if (m_fd >= 0)
        host::closeFile(m_fd);
    // Makes a second Close harmless. m_path is kept, so an exception raised after closing still
    // names the file.
    m_fd = -1;
}

void CFile::ThrowNotOpen() const { throw CFileException(CFileException::invalidFile, CFileException::kInvalidHandle, m_path); }

void CFile::ThrowError(CFileException::Cause cause, long osError) const { throw CFileException(cause, osError, m_path); }

u32 CFile::Read(void* buffer, u32 count)
{
    if (m_fd < 0)
        ThrowNotOpen();
    host::Transfer t = host::readBytes(m_fd, buffer, count, count);
    if (t.error)
        ThrowError(causeOf(t.error), t.error);
    // Fewer bytes than asked for is not an error, so callers must compare the count, as
    // ReadDirectory does with its header.
    return static_cast<u32>(t.done);
}

bool CFile::Write(const void* buffer, u32 count)
{
    if (m_fd < 0)
        ThrowNotOpen();
    host::Transfer t = host::writeBytes(m_fd, buffer, count);
    // A short write raises an exception even without a system error, and then counts as a full
    // disk.
    if (t.done != count)
        ThrowError(t.error ? causeOf(t.error) : CFileException::diskFull, t.error);
    return true;
}

u64 CFile::GetPosition() const
{
    if (m_fd < 0)
        ThrowNotOpen();
    int error = 0;
    i64 position = host::seekFile(m_fd, 0, host::SeekFrom::Current, &error);
    if (position < 0)
        ThrowError(CFileException::badSeek, error);
    return static_cast<u64>(position);
}

u64 CFile::GetLength() const
{
    if (m_fd < 0)
        ThrowNotOpen();
    i64 length = host::fileLength(m_fd);
    if (length < 0)
        ThrowError(CFileException::hardIO, errno);
    return static_cast<u64>(length);
}

i64 CFile::SeekTo(i64 offset, SeekFrom from)
{
    if (m_fd < 0)
        ThrowNotOpen();
    int error = 0;
    const host::SeekFrom whence = from == Begin ? host::SeekFrom::Start : from == Current ? host::SeekFrom::Current : host::SeekFrom::End;
    i64 position = host::seekFile(m_fd, offset, whence, &error);
    if (position < 0)
        ThrowError(CFileException::badSeek, error);
    return position;
}

void CFile::Flush()
{
    if (m_fd < 0)
        ThrowNotOpen();
    host::syncFile(m_fd);
}

void CFile::SetLength(u64)
{
    if (m_fd < 0)
        ThrowNotOpen();
}

void CFile::Abort() { Close(); }

void CMemFile::Attach(u8* buffer, u64 size)
{
    m_own.clear();
    m_data = buffer;
    // A null buffer gets size 0, and as an attached one it cannot grow, so writing any bytes to it
    // raises diskFull.
    m_size = buffer ? size : 0;
    m_position = 0;
    m_attached = true;
}

u8* CMemFile::Detach()
{
    u8* data = m_data;
    m_own.clear();
    m_data = nullptr;
    m_size = m_position = 0;
    m_attached = false;
    return data;
}

void CMemFile::Close() { Detach(); }

u32 CMemFile::Read(void* buffer, u32 count)
{
    // The position may lie beyond the end after a seek, which leaves 0 bytes to read. With size 10
    // and position 8, a request for 5 yields 2.
    const u64 available = m_position < m_size ? m_size - m_position : 0;
    const u32 n = static_cast<u32>(std::min<u64>(available, count));
    if (n)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

void CMemFile::Grow(u64 size)
{
    if (size <= m_size)
        return;
    if (m_attached)
        ThrowError(CFileException::diskFull, 0);
    m_own.resize(size);
    // Taken again because resize may move the buffer. Bytes it adds are zero: writing 4 bytes at
    // position 20 of a 10-byte file gives size 24, with 10 to 19 zero.
    m_data = m_own.data();
    m_size = size;
}

bool CMemFile::Write(const void* buffer, u32 count)
{
    if (count == 0)
        return true;
    Grow(m_position + count);
    std::memcpy(m_data + m_position, buffer, count);
    m_position += count;
    return true;
}

i64 CMemFile::SeekTo(i64 offset, SeekFrom from)
{
    const i64 base = from == Begin ? 0 : from == Current ? static_cast<i64>(m_position) : static_cast<i64>(m_size);
    const i64 target = base + offset;
    if (target < 0)
        ThrowError(CFileException::badSeek, 0);
    m_position = static_cast<u64>(target);
    return target;
}

void CMemFile::SetLength(u64 length)
{
    if (length > m_size) {
        Grow(length);
    } else if (!m_attached) {
        m_own.resize(length);
        m_data = m_own.data();
        m_size = length;
    } else {
        // Only the size drops, as the buffer is the caller's. Grow measures against the new size,
        // so an attached file cut from 100 to 40 bytes cannot be lengthened again.
        m_size = length;
    }
    m_position = std::min(m_position, m_size);
}
