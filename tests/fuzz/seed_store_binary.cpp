// Seeds for fuzz_store_binary: binary-form stores of every value type.
#include "tools/forge/writers/data_store_file.h"

#include <fstream>
#include <string>

namespace {

// Binary mode keeps every byte as the writer made it, and a file left from an earlier run is
// replaced.
void put(const std::string& folder, const char* name, const std::string& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const u8 bytes[] = {0, 1, 2, 3, 255};
    ValueList items;
    items.Append(DataValue::FromInt(1));
    forge::StoreContents all = {
        {"player",
         {{"alive", DataValue::FromBool(true)},
          {"lives", DataValue::FromInt(3)},
          {"speed", DataValue::FromDouble(2.5)},
          {"name", DataValue::FromString("Pim")},
          {"items", DataValue::FromList(items)},
          {"data", DataValue::FromBlob(DataBlob::View(bytes, 5))}}},
        {"empty", {}},
        {"app", {{"NumLocalPlayers", DataValue::FromInt(1)}, {"CurrentPlayer", DataValue::FromInt(1)}}},
    };
    put(argv[1], "all_types", forge::writeStoreBinary(all));
    // No section at all, unlike the section "empty" above, which is there but has no entries.
    put(argv[1], "no_sections", forge::writeStoreBinary({}));
    // The blob starts empty and only holds the place; its real value is set once the inner store
    // has been written.
    forge::StoreContents nested = {{"app", {{"Player1Data", DataValue::FromBlob(DataBlob())}}}};
    std::string inner = forge::writeStoreBinary(all);
    // A whole store becomes one blob value of another. inner lives until main returns, so the
    // bytes given to View stay valid through the write below.
    nested[0].entries[0].value = DataValue::FromBlob(DataBlob::View(inner.data(), static_cast<i32>(inner.size())));
    put(argv[1], "save_slot", forge::writeStoreBinary(nested));
    return 0;
}
