// Seeds for fuzz_object_records: the stored record of a new object of every
// class, after the byte that picks the class; and the inputs that fuzzing
// found faults with, so that every replay tries them again.
#include "engine/file_object.h"
#include "tests/fuzz/fuzz_objects.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Found {
    const char* name;
    std::vector<unsigned char> bytes;
};

const Found kFound[] = {
    // A box pushed from a stored x of 0x8000FFFF, past the lowest value.
    {"box_pushed_past_the_lowest_x",
     {0x17, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0xC8, 0x00, 0x00,
      0x31, 0x00, 0x64, 0x00, 0x00, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x54, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}},
};

}  // namespace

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
    for (const Found& found : kFound)
        std::ofstream(std::string(argv[1]) + "/" + found.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(found.bytes.data()), static_cast<std::streamsize>(found.bytes.size()));
    return 0;
}
