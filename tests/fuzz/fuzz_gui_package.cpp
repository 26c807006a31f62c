// Fuzzes the package readers: the input as a package's directory with every
// entry read and sought through, and as a package file that the resource
// manager loads, plain or "PACK"-compressed (the seeds hold both), with its
// images drawn and its animations walked.
#include "framework/animation.h"
#include "framework/data_file.h"
#include "framework/drive_manager.h"
#include "framework/drive_package.h"
#include "framework/image.h"
#include "framework/memory_surface.h"
#include "framework/resource_manager.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstring>
#include <vector>

namespace {

bool splitId(char* name, char* entry)
{
    char* colon = std::strchr(name, ':');
    if (!colon)
        return false;
    *colon = '\0';
    std::strcpy(entry, colon + 1);
    std::strcat(name, ".res");
    return *entry != '\0';
}

void readEntries(std::vector<u8>& bytes)
{
    CMemFile memory(bytes.data(), bytes.size());
    KGDrivePackage package;
    if (!package.ReadDirectory(memory, KGDRIVE_MODE_READ))
        return;
    u8 buffer[256];
    for (u32 i = 0; i < package.GetEntryCount(); ++i) {
        KGDataFile file;
        if (!package.OpenEntry(i, file))
            continue;
        while (u32 n = file.Read(buffer, sizeof buffer))
            for (u32 k = 0; k < n; ++k)
                fuzz::sink = fuzz::sink + buffer[k];
        file.SeekTo(-1, CFile::End);
        if (package.FindEntry(package.GetEntry(i)->name.c_str()) == nullptr && package.GetEntryCount() < 2)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    KGDriveManager::Instance().AddSearchPath(fuzz::folder().c_str());
    KGDriveManager::Instance().SetFilter(splitId);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<u8> bytes(data, data + size);
    readEntries(bytes);

    fuzz::writeInput("fuzzpkg.res", data, size);
    AppKorvex manager;
    KGfxMemorySurface screen;
    screen.Attach(32, 32, 3, 0, nullptr);
    screen.Lock();
    // Loading makes every object; these names are those of the seeds.
    for (const char* id : {"fuzzpkg:Ione", "fuzzpkg:Itwo", "fuzzpkg:Aanim"}) {
        CObject* object = manager.GetResource(id);
        if (auto* image = dynamic_cast<KGfxImage*>(object))
            image->Draw(screen, 3, 3, -1, -1, 0, 0, 0, 0);
        if (auto* animation = dynamic_cast<KGfxAnimation*>(object))
            for (int i = 0; i < animation->ImageCount(); ++i)
                if (KGfxImage* image = animation->GetImage(i))
                    image->Draw(screen, -2, 5, -1, -1, 0, 0, 0, 0);
        manager.Release(object);
    }
    manager.UnloadFile("fuzzpkg.res");
    return 0;
}
