/*
 * Checks how settings travel between the program's globals and a 450-byte configuration file. A
 * test either sets globals and inspects the saved bytes, or edits the bytes of a default file,
 * puts them on disk and loads them. The expected offsets are spelled out here, so the layout is
 * tested apart from the code that writes it. Globals are scrambled before most loads, since stale
 * values would otherwise pass for loaded ones. After a load that found trouble, the next save must
 * keep the old file aside or leave it alone.
 */
#include "gameplay/config_file.h"

#include "gameplay/display_registry.h"
#include "gameplay/display_switches.h"
#include "gameplay/player_state.h"
#include "gameplay/tests/gameplay_testing.h"
#include "tests/support/file_trouble.h"

#include <algorithm>
#include <cstring>
#include <string>

using gameplay_testing::GameplayTest;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Takes the lowest byte first, whatever the byte order of the machine: 26 01 00 00 gives 0x126.
// The cast to u8 matters because char may be signed, and a byte of 0x80 or more would then fill
// the upper bits with ones. The string must reach offset + 4.
u32 u32At(const std::string& bytes, size_t offset)
{
    u32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<u8>(bytes[offset + i]);
    return value;
}

// The reverse of u32At. It overwrites in place and does not lengthen the string, so offset + 4
// must not pass its end.
void putU32At(std::string& bytes, size_t offset, u32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// The bindings start at 52, after the 4-byte tag and four players of 12 bytes each. A set has 8
// actions of 2 codes, 4 bytes a code: set 5, action 7, code 1 lies at 52 + 95 * 4 = 432, so the
// table ends at 436, where the two sound flags follow.
size_t bindingOffset(int set, int action, int code) { return 52 + ((set * 8 + action) * 2 + code) * 4; }

// The control tables are globals that outlive a test, so they are copied before it and put back
// after it. The helpers share one file on disk: what put() writes is what LoadConfig() reads and
// what saved() replaces.
class ConfigFileTest : public GameplayTest {
protected:
    std::filesystem::path file = userFolder / "Mirthwick.cfg";

    // The tables start from zero (the program's start) and are put back.
    void SetUp() override
    {
        std::memcpy(savedControls, ControlTable, sizeof ControlTable);
        std::memcpy(savedBindings, ControlBindings, sizeof ControlBindings);
        std::memset(ControlTable, 0, sizeof ControlTable);
    }
    void TearDown() override
    {
        std::memcpy(ControlTable, savedControls, sizeof ControlTable);
        std::memcpy(ControlBindings, savedBindings, sizeof ControlBindings);
        GameplayTest::TearDown();
    }
    ControlEntry savedControls[PLAYER_SLOTS];
    u32 savedBindings[BINDING_SETS][BINDING_ACTIONS][BINDING_CODES];

    std::string saved()
    {
        // The result is read back from disk, so it shows what the save really left there.
        SaveConfig();
        return readFile(file);
    }

    // A valid file holding the defaults, to change a field of.
    std::string defaultBytes()
    {
        // This overwrites the globals, so a test must set its own values after the call.
        SetDefaultConfig();
        return saved();
    }

    void put(const std::string& bytes)
    {
        // A test may put a file before anything was saved, so the folder may still be absent; an
        // existing one is no error.
        std::filesystem::create_directories(userFolder);
        writeFile(file, bytes);
    }

    // Changes everything away from the defaults, so that a load that gives
    // the defaults shows.
    static void scramble()
    {
        // Filling by bytes makes each code 0x11111111 or 0x22222222, which no default equals.
        std::memset(ControlTable, 0x11, sizeof ControlTable);
        std::memset(ControlBindings, 0x22, sizeof ControlBindings);
        sndEffectsOn = sndMusicOn = 0;
        sndEffectsVolume = sndMusicVolume = 3;
        Difficulty = DIFFICULTY_EASY;
    }

    // Samples the control tables, with the first binding of set 0 and the last action of set 5,
    // and compares the sound and difficulty values in full. The whole binding table is compared in
    // the test of the written defaults.
    static void expectDefaults()
    {
        EXPECT_EQ(ControlTable[0].bindingSet, 0u);
        EXPECT_EQ(ControlTable[1].bindingSet, 1u);
        EXPECT_EQ(ControlTable[2].bindingSet, 4u);
        EXPECT_EQ(ControlTable[3].bindingSet, 5u);
        EXPECT_EQ(ControlBindings[0][0][0], 0x126u);
        EXPECT_EQ(ControlBindings[5][7][0], 0x801u);
        EXPECT_EQ(sndEffectsOn, 1);
        EXPECT_EQ(sndMusicOn, 1);
        EXPECT_EQ(sndEffectsVolume, 128);
        EXPECT_EQ(sndMusicVolume, 64);
        EXPECT_EQ(Difficulty, DIFFICULTY_MEDIUM);
    }
};

TEST_F(ConfigFileTest, DefaultsAreWrittenAsTheRecordLaysThemOut)
{
    // Moved off their defaults first, so that the checks below prove SetDefaultConfig sets them.
    // They have no place in the file: tag, players, bindings, flags and three numbers fill it with
    // 4 + 48 + 384 + 2 + 12 = 450 bytes.
    sndMixRate = 11025;
    sndMixOptions = 0;
    sndUseDirectSound = 0;
    std::string bytes = defaultBytes();
    EXPECT_EQ(sndMixRate, 22050u);
    EXPECT_EQ(sndMixOptions, 3u);
    EXPECT_EQ(sndUseDirectSound, 1);
    EXPECT_EQ(RememberedMusicVolume, 64);

    ASSERT_EQ(bytes.size(), 450u);
    EXPECT_EQ(bytes.substr(0, 4), "13  ");
    const u32 sets[4] = {0, 1, 4, 5};
    // The binding set is the first of a player's three numbers; player 3 has it at 4 + 36 = 40.
    for (int player = 0; player < 4; ++player)
        EXPECT_EQ(u32At(bytes, 4 + 12 * player), sets[player]) << player;

    // action: first and second code, for the keyboard's sets 0 and 1 and the
    // joysticks' sets 2 to 5.
    const u32 keyboard[8][2] = {{0x126, 0}, {0x128, 0}, {0x125, 0}, {0x127, 0},
                                {0x20, 0},  {0, 0},     {0x111, 0x11}, {0x10, 0}};
    const u32 joystick[8][2] = {{0x403, 0}, {0x404, 0}, {0x401, 0}, {0x402, 0},
                                {0x804, 0}, {0, 0},     {0x802, 0}, {0x801, 0}};
    for (int set = 0; set < 6; ++set)
        for (int action = 0; action < 8; ++action)
            for (int code = 0; code < 2; ++code)
                EXPECT_EQ(u32At(bytes, bindingOffset(set, action, code)),
                          (set < 2 ? keyboard : joystick)[action][code])
                    << set << " " << action << " " << code;

    EXPECT_EQ(bytes[436], 1);
    EXPECT_EQ(bytes[437], 1);
    // The fields are packed: 438 is no multiple of four, and padding after the two flags would
    // move this volume to 440.
    EXPECT_EQ(u32At(bytes, 438), 128u);
    EXPECT_EQ(u32At(bytes, 442), 64u);
    EXPECT_EQ(u32At(bytes, 446), 1u);
}

TEST_F(ConfigFileTest, EveryFieldRoundTrips)
{
    SetDefaultConfig();
    // The order is binding set, keyboard set, device, which land at offsets 4, 8 and 12.
    ControlTable[0] = {3, 4, 2};
    ControlTable[3] = {2, 0, 1};
    ControlBindings[0][6][1] = 0x41;
    ControlBindings[4][4][0] = 0x808;
    sndEffectsOn = 0;
    sndMusicOn = 1;
    sndEffectsVolume = 100;
    // Zero is a valid volume and must come back as zero with the music on, not turn into the
    // default 64.
    sndMusicVolume = 0;
    Difficulty = DIFFICULTY_HARD;
    std::string bytes = saved();
    EXPECT_EQ(u32At(bytes, 4), 3u);
    EXPECT_EQ(u32At(bytes, 8), 4u);
    EXPECT_EQ(u32At(bytes, 12), 2u);
    EXPECT_EQ(u32At(bytes, 40), 2u);
    EXPECT_EQ(u32At(bytes, bindingOffset(0, 6, 1)), 0x41u);
    EXPECT_EQ(bytes[436], 0);
    EXPECT_EQ(u32At(bytes, 438), 100u);
    EXPECT_EQ(u32At(bytes, 446), 2u);

    // The globals still hold the values just saved, so without this a load that did nothing would
    // pass.
    scramble();
    LoadConfig();
    EXPECT_EQ(ControlTable[0].bindingSet, 3u);
    EXPECT_EQ(ControlTable[0].keyboardSet, 4u);
    EXPECT_EQ(ControlTable[0].device, 2u);
    EXPECT_EQ(ControlTable[3].device, 1u);
    EXPECT_EQ(ControlBindings[0][6][1], 0x41u);
    EXPECT_EQ(ControlBindings[4][4][0], 0x808u);
    // The test never set this entry, but scramble() overwrote it, so the default seen here came
    // from the file.
    EXPECT_EQ(ControlBindings[1][0][0], 0x126u);
    EXPECT_EQ(sndEffectsOn, 0);
    EXPECT_EQ(sndMusicOn, 1);
    EXPECT_EQ(sndEffectsVolume, 100);
    EXPECT_EQ(sndMusicVolume, 0);
    EXPECT_EQ(Difficulty, DIFFICULTY_HARD);
    // Saving once more compares the fields not checked one by one above.
    EXPECT_EQ(saved(), bytes);
}

TEST_F(ConfigFileTest, AFileThatDoesNotParseGivesTheDefaultsIsLoggedAndKeptOnceAtTheNextSave)
{
    // Length is reported before the tag: the empty file has no tag either, yet its message speaks
    // of 0 bytes. The two cases for the other message therefore keep the full 450 bytes.
    std::string good = defaultBytes();
    std::string otherVersion = good;
    otherVersion.replace(0, 4, "12  ");
    std::string noise(450, '\0');
    // A fixed formula makes a failure repeatable. The first byte is 7, not '1', so the tag cannot
    // match by chance.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>(i * 131 + 7);
    struct BadFile {
        const char* what;
        std::string bytes;
        const char* logged;
    } badFiles[] = {
        {"empty", "", "Warning: Mirthwick.cfg is damaged (0 bytes, 450 expected); the defaults are used"},
        {"only the tag", good.substr(0, 4), "Warning: Mirthwick.cfg is damaged (4 bytes, 450 expected); the defaults are used"},
        {"one byte short", good.substr(0, 449),
         "Warning: Mirthwick.cfg is damaged (449 bytes, 450 expected); the defaults are used"},
        {"one byte long", good + '\0',
         "Warning: Mirthwick.cfg is damaged (451 bytes, 450 expected); the defaults are used"},
        {"another version", otherVersion,
         "Warning: Mirthwick.cfg is of another version or damaged (it does not begin with \"13  \"); the defaults are used"},
        {"random bytes", noise,
         "Warning: Mirthwick.cfg is of another version or damaged (it does not begin with \"13  \"); the defaults are used"},
    };
    for (const BadFile& bad : badFiles) {
        SCOPED_TRACE(bad.what);
        std::string bytes = bad.bytes;
        // The entries of 0 and 4 bytes have no such field to overwrite. In the others the effects
        // volume becomes 7, which is neither the scrambled 3 nor the default 128.
        if (bytes.size() > 446)
            putU32At(bytes, 438, 7);  // a value that would show if it were read
        put(bytes);
        scramble();
        LogCapture log;
        LoadConfig();
        expectDefaults();
        EXPECT_EQ(readFile(file), bytes) << "kept until the next save";
        std::vector<std::string> lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), bad.logged), lines.end()) << log.text();

        // The save keeps it aside, replacing an earlier copy.
        std::string written = saved();
        EXPECT_EQ(readFile(file.string() + ".damaged"), bytes);
        EXPECT_EQ(written.size(), 450u);
        // The new file and one copy: copies must not pile up over the rounds.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userFolder), {}), 2);
    }

    // A good file is not copied at its save.
    std::filesystem::remove(file.string() + ".damaged");
    // The earlier copy was just removed, so one found below could only come from this save.
    put(good);
    LoadConfig();
    saved();
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged"));

    // A missing file must lead to the defaults as well.
    std::filesystem::remove(file);
    scramble();
    LoadConfig();
    expectDefaults();
}

// A file that cannot be read gives the defaults, says why, and is never
// written over: the player's settings in it would be lost.
TEST_F(ConfigFileTest, AFileThatCannotBeReadIsLeftAlone)
{
    // A file without read permission stops root too.
    testing_support::PermissionsForRoot asAnyUser;
    for (const testing_support::UnreadableKind& kind : testing_support::unreadableKinds()) {
        SCOPED_TRACE(kind.what);
        std::filesystem::create_directories(userFolder);
        kind.make(file);
        // The content cannot be read for a comparison, so a description of the entry stands in for
        // it.
        const std::string before = testing_support::describeEntry(file);
        scramble();
        // The capture spans both the load and the save, as both warnings are looked for in its
        // text.
        LogCapture log;
        LoadConfig();
        expectDefaults();
        SaveConfig();
        EXPECT_EQ(testing_support::describeEntry(file), before);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged"));
        const std::string logged = log.text();
        EXPECT_NE(logged.find("Warning: Mirthwick.cfg cannot be read ("), std::string::npos) << logged;
        EXPECT_NE(logged.find("the configuration is not saved"), std::string::npos) << logged;
        // remove_all also clears a folder with its contents, which frees the path for the next
        // kind.
        std::filesystem::remove_all(file);
    }
}

// When no copy of a damaged file can be kept, the file is not saved over.
TEST_F(ConfigFileTest, ADamagedFileThatCannotBeKeptIsNotSavedOver)
{
    // Nine bytes instead of 450, so the load finds it damaged.
    put("too short");
    // A folder in the copy's place makes the copy fail, for root too.
    std::filesystem::create_directories(file.string() + ".damaged/inside");
    LogCapture log;
    LoadConfig();
    SaveConfig();
    // With no copy made, this is the only place the old content exists.
    EXPECT_EQ(readFile(file), "too short");
    EXPECT_NE(log.text().find("Warning: the damaged Mirthwick.cfg could not be kept ("), std::string::npos)
        << log.text();
}

TEST_F(ConfigFileTest, ValuesOutOfRangeTakeTheirDefaultsAndTheOthersAreKept)
{
    // Starting from valid bytes, only the fields changed below can be out of range. Player 0 gets
    // values past the limits and player 1 the highest allowed ones, so a limit that is off by one
    // shows on either side.
    std::string bytes = defaultBytes();
    putU32At(bytes, 4, 6);                            // binding set past the six
    putU32At(bytes, 8, 7);                            // keyboard set + 1 past the six
    putU32At(bytes, 12, 5);                           // no joystick 5
    putU32At(bytes, 16, 5);                           // the last binding set: fine
    putU32At(bytes, 20, 6);                           // and its keyboard: fine
    putU32At(bytes, 24, 4);                           // joystick 4: fine
    putU32At(bytes, bindingOffset(0, 0, 0), 0x200);   // past the key-down table
    putU32At(bytes, bindingOffset(0, 1, 0), 0x3FF);
    putU32At(bytes, bindingOffset(0, 2, 0), 0x1FF);   // the last key: fine
    putU32At(bytes, bindingOffset(0, 3, 0), 0x405);   // no such joystick direction
    putU32At(bytes, bindingOffset(0, 4, 0), 0x800);   // a button code without buttons
    putU32At(bytes, bindingOffset(0, 5, 0), 0x1000);
    putU32At(bytes, bindingOffset(2, 0, 0), 0x404);   // joystick down: fine
    putU32At(bytes, bindingOffset(2, 1, 0), 0xFFF);   // every button: fine
    // A flag is 0 or 1, so 7 gives way to the default, while the valid 0 beside it must survive
    // although its default is 1.
    bytes[436] = 7;
    bytes[437] = 0;
    putU32At(bytes, 438, 0xFFFFFFFB);                 // -5
    putU32At(bytes, 442, 500);
    putU32At(bytes, 446, 7);
    put(bytes);

    scramble();
    LogCapture log;
    LoadConfig();
    EXPECT_EQ(ControlTable[0].bindingSet, 0u);
    EXPECT_NE(ControlTable[0].keyboardSet, 7u);
    EXPECT_NE(ControlTable[0].device, 5u);
    EXPECT_EQ(ControlTable[1].bindingSet, 5u);
    EXPECT_EQ(ControlTable[1].keyboardSet, 6u);
    EXPECT_EQ(ControlTable[1].device, 4u);
    EXPECT_EQ(ControlBindings[0][0][0], 0x126u);
    EXPECT_EQ(ControlBindings[0][1][0], 0x128u);
    EXPECT_EQ(ControlBindings[0][2][0], 0x1FFu);
    EXPECT_EQ(ControlBindings[0][3][0], 0x127u);
    EXPECT_EQ(ControlBindings[0][4][0], 0x20u);
    EXPECT_EQ(ControlBindings[0][5][0], 0u);
    EXPECT_EQ(ControlBindings[2][0][0], 0x404u);
    EXPECT_EQ(ControlBindings[2][1][0], 0xFFFu);
    EXPECT_EQ(sndEffectsOn, 1);
    EXPECT_EQ(sndMusicOn, 0);
    EXPECT_EQ(sndEffectsVolume, 128);
    EXPECT_EQ(sndMusicVolume, 64);
    EXPECT_EQ(Difficulty, DIFFICULTY_MEDIUM);
    std::vector<std::string> lines = log.lines();
    // The twelve are three of player 0's numbers, five bindings (0x200, 0x3FF, 0x405, 0x800,
    // 0x1000), the effects flag, two volumes and the difficulty. The one named is the first in
    // file order, at offset 4.
    const std::string logged =
        "Warning: Mirthwick.cfg holds 12 values out of range, which take their defaults (the first: binding set[0] 6)";
    EXPECT_NE(std::find(lines.begin(), lines.end(), logged), lines.end()) << log.text();

    // Saving replaces the bad values with defaults, so the file is kept aside although it had the
    // right length and tag.
    saved();
    EXPECT_EQ(readFile(file.string() + ".damaged"), bytes);
}

TEST_F(ConfigFileTest, DisplaySwitchesStartFromTheirDefaults)
{
    // Each switch starts opposite to its default. The 450-byte record has no field for them, so
    // the load itself must reset them.
    UseMmx = 0;
    HardwareAcceleration = 1;
    TexturedBackground = 0;
    AmbientLighting = 0;
    LowDetail = 1;
    LoadConfig();
    EXPECT_EQ(UseMmx, 1);
    EXPECT_EQ(HardwareAcceleration, 0);
    EXPECT_EQ(TexturedBackground, 1);
    EXPECT_EQ(AmbientLighting, 1);
    EXPECT_EQ(LowDetail, 0);
}

}  // namespace
