// Seeds for fuzz_store_text: text-form stores with every list form.
#include "tools/forge/writers/data_store_file.h"

#include <fstream>
#include <string>

namespace {

// Binary mode matters for the "odd" seed, whose mix of \r\n and \n must reach the file unchanged.
void put(const std::string& folder, const char* name, const std::string& text)
{
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
}

// Appends in the order given, so calls can be nested to build lists of lists.
ValueList listOf(std::initializer_list<DataValue> items)
{
    ValueList list;
    for (const DataValue& item : items)
        list.Append(item);
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    DataValue ints = DataValue::FromList(listOf({DataValue::FromInt(1), DataValue::FromInt(2)}));
    forge::StoreContents store = {
        {"app",
         {{"lastSavedSlot", DataValue::FromInt(3)},
          {"Game3", DataValue::FromString("My game")},
          {"Level3", DataValue::FromString("LEVEL3.Q7L")}}},
        {"high scores",
         {{"sound", DataValue::FromBool(true)},
          {"volume", DataValue::FromDouble(0.75)},
          {"mixed", DataValue::FromList(listOf({DataValue::FromInt(1), DataValue::FromString("x")}))},
          {"nested", DataValue::FromList(listOf({ints, ints}))},
          {"empty", DataValue::FromList(ValueList())}}},
    };
    put(argv[1], "store", forge::writeStoreText(store));
    // Written by hand instead of by writeStoreText, to hold forms side by side: keywords in
    // different cases, a number with a leading zero, a list whose outer brace never closes, an
    // unknown word inside it, and a last string without its closing quote that contains a comment
    // mark.
    put(argv[1], "odd", "// comment\r\nINT a 010\nSection \"S s\"\nlist l { int 1 list int { 2 } foo 3\n"
                        "string s \"unterminated, // not a comment");
    return 0;
}
