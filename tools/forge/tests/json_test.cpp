/*
 * Builds one nested JSON document in a single chain of calls and compares the whole text, so
 * indentation, the closed-up empty object and the escape of byte 0xE9 must match exactly.
 */
#include "tools/forge/json.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(JsonWriter, WritesNestedContainersInOrder)
{
    std::ostringstream out;
    forge::JsonWriter json(out);
    json.beginObject().field("name", "A\\B\"").key("list").beginArray().value(1).value(-2).endArray()
        .key("empty").beginObject().endObject().field("high", std::string_view("\xe9")).endObject();
    EXPECT_EQ(out.str(),
              "{\n  \"name\": \"A\\\\B\\\"\",\n  \"list\": [\n    1,\n    -2\n  ],\n"
              "  \"empty\": {},\n  \"high\": \"\\u00e9\"\n}");
}
