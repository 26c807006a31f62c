// Placeholder file layer over stdio until the real one lands.
#include "platform/file.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

struct FileHandle {
    std::FILE* file;
    u8 mode;
};

static std::string hostPath(const char* path)
{
    std::string s = path;
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

FileHandle* fileOpen(const char* path)
{
    std::FILE* f = std::fopen(hostPath(path).c_str(), "rb");
    return f ? new FileHandle{f, 0} : nullptr;
}

FileHandle* fileCreate(const char* path)
{
    std::FILE* f = std::fopen(hostPath(path).c_str(), "wb");
    return f ? new FileHandle{f, 1} : nullptr;
}

void fileSetSoftErrors(FileHandle*) {}
bool fileClearError(FileHandle*) { return false; }
bool fileRead(FileHandle* h, void* buffer, u32 count) { return h && std::fread(buffer, 1, count, h->file) == count; }
bool fileWrite(FileHandle* h, const void* buffer, u32 count) { return h && std::fwrite(buffer, 1, count, h->file) == count; }
void fileFlush(FileHandle* h) { std::fflush(h->file); }
bool fileClose(FileHandle* h)
{
    if (!h)
        return false;
    bool ok = std::fclose(h->file) == 0;
    delete h;
    return ok;
}
u32 fileTell(FileHandle* h) { return h ? static_cast<u32>(std::ftell(h->file)) : 0; }
void fileSeek(FileHandle* h, i32 p) { if (h) std::fseek(h->file, p, SEEK_SET); }
void fileSeekEnd(FileHandle* h, i32 p) { if (h) std::fseek(h->file, p, SEEK_END); }
void fileSeekCur(FileHandle* h, i32 p) { if (h) std::fseek(h->file, p, SEEK_CUR); }
u32 fileSize(FileHandle* h)
{
    if (!h)
        return 0;
    long here = std::ftell(h->file);
    std::fseek(h->file, 0, SEEK_END);
    long size = std::ftell(h->file);
    std::fseek(h->file, here, SEEK_SET);
    return static_cast<u32>(size);
}
bool fileExists(const char* path)
{
    struct stat st;
    return stat(hostPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
int fileSystemHandle(FileHandle* h) { return h ? fileno(h->file) : -1; }
