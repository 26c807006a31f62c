/*
 * Writes small base-object files with the forge writers, loads them with LoadBaseObjects and
 * checks what FindBaseObject and BaseObjectFiles hold afterwards. The tests make a DataFolder
 * first, because the loader finds its files through that folder's hook, and the folder's
 * destructor unloads the level again. The AI name table is shared by the whole program, so what it
 * holds depends on which tests have already run.
 */
#include "engine/base_object.h"
#include "engine/load_report.h"
#include "engine/sprite_library.h"
#include "engine/tests/data_folder.h"
#include "tools/forge/writers/base_object_writer.h"
#include "tools/forge/writers/library_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

using forge::Bytes;

namespace {

// Does no work; the tests compare its address with the one reached through an object's AI code.
void aiBox(i32) {}

// A library "Anims" with the animations Idle and Walk, and the AI name
// "AIBox" registered once for the whole program.
void writeAnimations(const DataFolder& folder)
{
    // IndexOf gives 0 for a name that is not in the table, so a second call adds nothing.
    // AIFloating goes in first to put AIBox at position 2, the code that the crate is expected to
    // carry.
    if (AINameTable.IndexOf("AIBox") == 0) {
        AINameTable.Add("AIFloating", nullptr);
        AINameTable.Add("AIBox", aiBox);
    }
    forge::Library library;
    library.images = {forge::solidSprite(2, 2, 1)};
    library.animations = {{"Idle", 10, 1, {{}}}, {"Walk", 10, 1, {{}}}};
    folder.write("Anims.res", forge::writeLibrary(library));
}

// Crate has both sorts of property and two animations, Water has nothing optional, and Ghost names
// a missing animation between two that exist. Sign follows Ghost to show that the reader still
// finds the start of the next entry after dropping an object.
std::vector<forge::BaseObjectEntry> sampleObjects()
{
    return {
        {"Crate", 100, "AIBox", {forge::valueProperty(112, 50), forge::blobProperty(237, {'t', 'a', 'g', 0})},
         {{1, "Anims\\Idle"}, {2, "Anims\\Walk"}}},
        {"Water", 14, "", {}, {}},
        {"Ghost", 3, "AIUnknown", {forge::valueProperty(1, 1)}, {{1, "Anims\\Idle"}, {2, "Anims\\Fly"}, {3, "Anims\\Walk"}}},
        {"Sign", 15, "", {forge::valueProperty(222, 2)}, {}},
    };
}

}  // namespace

TEST(BaseObjects, LoadsEveryCompleteObject)
{
    DataFolder folder;
    writeAnimations(folder);
    folder.write("Objects.bres", forge::writeBaseObjects(sampleObjects()));
    ASSERT_TRUE(LoadBaseObjects("Objects"));

    BaseObject* crate = FindBaseObject("objects\\CRATE");
    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->name->name, "Crate");
    EXPECT_STREQ(crate->file, "Objects");
    EXPECT_EQ(crate->kind, 100);
    EXPECT_EQ(crate->aiCode, 2u);
    // AI codes count from 1 and ValueAt counts from 0, so code 2 is read at index 1.
    EXPECT_EQ(AINameTable.ValueAt(static_cast<i32>(crate->aiCode) - 1), aiBox);
    ASSERT_NE(crate->properties.Find(112), nullptr);
    EXPECT_EQ(crate->properties.Find(112)->value(), 50u);
    PropertyBlob tag = crate->properties.Blob(crate->properties.Find(237));
    EXPECT_STREQ(reinterpret_cast<const char*>(tag.data), "tag");
    ASSERT_EQ(crate->animationCount, 2u);
    EXPECT_EQ(crate->animations[0].id, 1u);
    // Comparing pointers shows that the object refers to the library's own animation and not to a
    // copy.
    EXPECT_EQ(crate->animations[0].animation, FindAnimation("Anims\\Idle", 0));
    EXPECT_EQ(crate->animations[1].animation, FindAnimation("Anims\\Walk", 0));

    BaseObject* water = FindBaseObject("Objects\\Water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->aiCode, 0u);
    EXPECT_EQ(water->properties.block, nullptr);
    EXPECT_EQ(water->animations, nullptr);
    EXPECT_EQ(water->animationCount, 0u);

    // One animation of three is missing: the object is left out, the next one loads.
    EXPECT_EQ(FindBaseObject("Objects\\Ghost"), nullptr);
    BaseObject* sign = FindBaseObject("Objects\\Sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->kind, 15);
    EXPECT_EQ(BaseObjectFiles.Find("Objects")->count, 3u);
}

TEST(BaseObjects, UnknownAINamesGiveCodeZero)
{
    DataFolder folder;
    // "aibox" gives 0 whether or not an earlier test registered "AIBox", so no table needs setting
    // up here.
    folder.write("Objects.bres", forge::writeBaseObjects({{"Thing", 1, "AINobody", {}, {}}, {"Box", 1, "aibox", {}, {}}}));
    ASSERT_TRUE(LoadBaseObjects("Objects"));
    EXPECT_EQ(FindBaseObject("Objects\\Thing")->aiCode, 0u);
    EXPECT_EQ(FindBaseObject("Objects\\Box")->aiCode, 0u);  // AI names count case
}

TEST(BaseObjects, LoadsOnceWhateverTheCase)
{
    DataFolder folder;
    std::string path = folder.write("Objects.bres", forge::writeBaseObjects({{"Thing", 1, "", {}, {}}}));
    ASSERT_TRUE(LoadBaseObjects("Objects"));
    // With the file gone, the second load can succeed only through what the first one registered.
    std::filesystem::remove(path);
    EXPECT_TRUE(LoadBaseObjects("OBJECTS"));
    EXPECT_NE(FindBaseObject("oBJECTS\\thing"), nullptr);
    EXPECT_EQ(BaseObjectFiles.count, 1);
}

TEST(BaseObjects, NamesWithoutABackslashOrAFile)
{
    DataFolder folder;
    EXPECT_EQ(FindBaseObject("Thing"), nullptr);
    EXPECT_EQ(FindBaseObject("Missing\\Thing"), nullptr);
    EXPECT_FALSE(LoadBaseObjects("Missing"));
    EXPECT_FALSE(LoadBaseObjects("../Objects"));
    EXPECT_EQ(BaseObjectFiles.count, 0);
}

// A damaged file is refused whole: nothing is registered, and the property
// blocks read before the damage are freed.
TEST(BaseObjects, RefusedFiles)
{
    const Bytes good = forge::writeBaseObjects({{"Box", 1, "", {forge::valueProperty(5, 5)}, {}},
                                                {"Crate", 2, "", {forge::valueProperty(6, 6)}, {}}});
    // The damaged copies depend on the writer's layout: byte 6 is the low byte of the object
    // count, byte 15 the length of the first name, and 15 + 5 + 2 + 1 = 23 the start of the first
    // property block's size. If the layout changes, these offsets must move with it.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* fault;
    } cases[] = {
        {"signature", [&] { Bytes b = good; b[3] = 'X'; return b; }(), "the signature is wrong"},
        {"head cut short", Bytes(good.begin(), good.begin() + 10), "the file is cut short"},
        {"entry cut short", Bytes(good.begin(), good.end() - 3), "an object entry is damaged"},
        {"more objects than stored", [&] { Bytes b = good; b[6] = 3; return b; }(), "an object entry is damaged"},
        {"name longer than 63", [&] { Bytes b = good; b[15] = 64; return b; }(), "an object entry is damaged"},
        {"property block past its entry", [&] { Bytes b = good; forge::setU32(b, 15 + 5 + 2 + 1, 400); return b; }(),
         "an object entry is damaged"},
        {"property block of size 5", [&] { Bytes b = good; forge::setU32(b, 15 + 5 + 2 + 1, 5); return b; }(),
         "an object entry is damaged"},
    };
    for (const Case& c : cases) {
        DataFolder folder;
        std::string path = folder.write("Objects.bres", c.bytes);
        EXPECT_FALSE(LoadBaseObjects("Objects")) << c.what;
        EXPECT_EQ(LastLoadFailure(), "Base-object file " + path + " is invalid: " + c.fault) << c.what;
        EXPECT_EQ(BaseObjectFiles.count, 0) << c.what;
    }
}
