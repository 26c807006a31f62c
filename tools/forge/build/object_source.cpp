/*
 * Turns the text of base objects into entries, one block from an "object" line to its "end" at a
 * time. The reader steps a cursor through the lines and offers each line of a block to
 * readProperty first; when that declines, the line has to be an anim line. Errors are thrown as
 * SourceError from wherever they are found, so a caller gets the complete list or none of it.
 */
#include "tools/forge/build/object_source.h"

#include <cstring>

namespace forge {

// On success `at` has moved past the words taken, so the caller can tell whether anything follows
// the property. On false neither `at` nor the list has changed.
bool readProperty(const SourceCursor& cursor, size_t& at, std::vector<Property>& properties)
{
    const std::string& type = cursor.word(at);
    if (type != "int" && type != "float" && type != "text" && type != "word")
        return false;
    u16 key = static_cast<u16>(cursor.integer(at + 1, 0, 65535));
    // Keys are shared by the four types: "int 5 1" followed by "float 5 2" fails.
    for (const Property& p : properties)
        if (p.key == key)
            cursor.fail("property " + std::to_string(key) + " is given twice");
    if (type == "int") {
        // The range joins the signed and unsigned 32-bit ranges, so -1 and 4294967295 are both
        // accepted and both stored as 0xFFFFFFFF.
        properties.push_back(valueProperty(key, static_cast<u32>(cursor.integer(at + 2, INT32_MIN, UINT32_MAX))));
        at += 3;
    } else if (type == "float") {
        float v = static_cast<float>(cursor.real(at + 2));
        u32 bits;
        // The value is stored as its bit pattern, not converted to a whole number: 1.0 becomes
        // 0x3F800000.
        std::memcpy(&bits, &v, 4);
        properties.push_back(valueProperty(key, bits, 1));
        at += 3;
    } else if (type == "word") {
        // One word of text, so that more options may follow it.
        const std::string& word = cursor.word(at + 2);
        Bytes blob(word.begin(), word.end());
        blob.push_back(0);
        properties.push_back(blobProperty(key, blob));
        at += 3;
    } else {
        // Text runs to the end of the line, kept with its terminating zero.
        std::string text = cursor.rest(at + 2);
        if (text.empty())
            cursor.fail("text KEY WORDS...");
        Bytes blob(text.begin(), text.end());
        blob.push_back(0);
        properties.push_back(blobProperty(key, blob));
        // Text uses up the line, so no further option can follow it.
        at = cursor.size();
    }
    return true;
}

std::vector<BaseObjectEntry> readObjectSource(const std::filesystem::path& path)
{
    std::vector<BaseObjectEntry> objects;
    SourceCursor cursor(readSource(path));
    while (cursor.next()) {
        if (cursor.word(0) != "object")
            cursor.fail("expected object NAME kind N [ai AINAME]");
        BaseObjectEntry entry;
        entry.name = cursor.word(1);
        if (entry.name.size() > 31)
            cursor.fail("names are at most 31 characters");
        for (const BaseObjectEntry& other : objects)
            if (other.name == entry.name)
                cursor.fail("a second object " + entry.name);
        // Each option is a word and its value; ++i steps onto the value, and word() fails if the
        // line ends before it.
        for (size_t i = 2; i < cursor.size(); ++i) {
            if (cursor.word(i) == "kind")
                entry.kind = static_cast<u16>(cursor.integer(++i, 0, 65535));
            else if (cursor.word(i) == "ai")
                entry.ai = cursor.word(++i);
            else
                cursor.fail("unknown object option " + cursor.word(i));
        }
        while (true) {
            if (!cursor.next())
                cursor.fail("the object has no line \"end\"");
            if (cursor.word(0) == "end")
                break;
            size_t at = 0;
            // The property must use the whole line: "int 5 1 2" stops at word 3 of 4 and fails.
            if (readProperty(cursor, at, entry.properties)) {
                if (at != cursor.size())
                    cursor.fail("one property a line");
            } else if (cursor.word(0) == "anim" && cursor.size() == 3) {
                const std::string& name = cursor.word(2);
                if (name.find('\\') == std::string::npos || name.size() > 63)
                    cursor.fail("an animation is LIBRARY\\ANIMATION, at most 63 characters");
                entry.animations.push_back({static_cast<u16>(cursor.integer(1, 0, 65535)), name});
            } else {
                cursor.fail("an object holds property and anim lines");
            }
        }
        if (entry.animations.size() > 255)
            cursor.fail("an object has at most 255 animations");
        objects.push_back(std::move(entry));
    }
    // This limit concerns the whole file rather than one line, so the error names just the path.
    if (objects.size() > 255)
        throw SourceError(path.string() + ": a file holds at most 255 objects");
    return objects;
}

}  // namespace forge
