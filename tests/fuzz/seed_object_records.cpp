// Seeds for fuzz_object_records: the stored record of a new object of every
// class, after the byte that picks the class.
#include "engine/file_object.h"
#include "tests/fuzz/fuzz_objects.h"

#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fuzz::startObjects();
    for (i32 aiCode = 1; aiCode <= fuzz::classCount(); ++aiCode) {
        i32 slot = fuzz::createOfClass(aiCode);
        if (!slot)
            continue;
        MemFile record;
        ObjectAt(slot)->Save("Object1", &record);
        std::ofstream out(std::string(argv[1]) + "/class" + std::to_string(aiCode), std::ios::binary);
        out.put(static_cast<char>(aiCode - 1));
        out.write(reinterpret_cast<const char*>(record.Bytes().data()), static_cast<std::streamsize>(record.Bytes().size()));
        ResetLevelObjects();
    }
    return 0;
}
