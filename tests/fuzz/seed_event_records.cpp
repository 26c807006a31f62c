// Seeds for fuzz_event_records: a record of a sample base object with
// properties, one without a base object, one outside the map.
#include "tools/forge/writers/property_block.h"

#include <string>

namespace {

// Builds a single file in memory: a record count, then for each record its position, two names, a
// value and a block of properties, appended in that order to one byte buffer. Names are stored as
// a length followed by their letters.
void putName(forge::Bytes& out, const std::string& text)
{
    // "Crate" gives the length 5 and five letters with no terminator; an empty name gives the
    // length alone.
    forge::putU32(out, static_cast<u32>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

void putRecord(forge::Bytes& out, u32 x, u32 y, const std::string& file, const std::string& name, u32 value,
               const forge::Bytes& properties)
{
    forge::putU32(out, x);
    forge::putU32(out, y);
    putName(out, file);
    putName(out, name);
    forge::putU32(out, value);
    forge::putBytes(out, properties);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    const forge::Bytes none = {0, 0, 0, 0};
    forge::Bytes records;
    // The count must equal the number of putRecord calls below.
    forge::putU32(records, 3);
    putRecord(records, 2, 3, "Sample", "Crate", 0x10, forge::propertyBlock({forge::valueProperty(7, 70)}));
    putRecord(records, 1, 1, "", "", 5, none);
    putRecord(records, 40, 2, "Sample", "Sign", 0, forge::propertyBlock({forge::blobProperty(3, {1, 2})}));
    forge::saveFile(dir + "/records", records);
    return 0;
}
