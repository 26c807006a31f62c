/*
 * Checks how stored settings become the program's globals and how they are written back. A test
 * fills the settings file of a temporary home, runs the load or write functions in a child
 * process, and compares the name and value pairs the child reports with an expected map. The child
 * keeps the globals it changes away from the other tests, so data passes between runs only through
 * the home's files and the reported output. Most expectations are kFirstStart with a few entries
 * replaced by the with helper.
 */
#include "host/dialog.h"
#include "host/settings_store.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/tests/child_run.h"
#include "platform/video.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>

using platform_tests::ChildHome;
using platform_tests::kSystemKey;
using platform_tests::report;
using platform_tests::reported;

namespace {

// Builds the stored form of a number: four bytes, lowest first, typed as binary. 640 (0x280)
// becomes 80 02 00 00. The cast to u32 makes negative values shift as their two's complement
// pattern, so -5 becomes FB FF FF FF.
host::SettingValue int32(i32 value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((static_cast<u32>(value) >> (8 * i)) & 0xFF);
    return {host::SETTING_BINARY, bytes};
}

host::SettingValue bytes(std::string data)
{
    return {host::SETTING_BINARY, std::move(data)};
}

// Ten 32-bit fields take 40 bytes, the valid byte sits at offset 40, and three zero bytes pad the
// record to 44. The fields 1, 2, 3, 4 and 0 are filler that reportSettings does not show. The
// final resize makes records of a wrong length: 40 cuts off the valid byte and its padding, 48
// appends four zeros.
std::string placementBytes(i32 left, i32 top, i32 width, i32 height, u32 maximized, u8 valid, size_t size = 44)
{
    std::string out;
    for (i32 v : {left, top, width, height, static_cast<i32>(maximized), 1, 2, 3, 4, 0})
        out += int32(v).data;
    out += static_cast<char>(valid);
    out.append(3, '\0');
    out.resize(size, '\0');
    return out;
}

// Each preset takes eight bytes: the key in four, then each zoom in two, low byte first.
// {0x01E00280, 2, 2} becomes 80 02 E0 01 02 00 02 00. The tests rely on this size when they store
// a count that does not fit the data.
std::string snapBytes(const std::vector<WindowSnapPreset>& presets)
{
    std::string out;
    for (const WindowSnapPreset& p : presets) {
        out += int32(static_cast<i32>(p.sizeKey)).data;
        out += static_cast<char>(p.zoomX & 0xFF);
        out += static_cast<char>(p.zoomX >> 8);
        out += static_cast<char>(p.zoomY & 0xFF);
        out += static_cast<char>(p.zoomY >> 8);
    }
    return out;
}

using Stored = std::vector<std::pair<std::string, host::SettingValue>>;

// Values are set in list order, so a later entry replaces an earlier one of the same name; the
// tests append a bad value to a good list this way. The key is created first, so it exists even
// for an empty list, and the flush must come before a child reads the file.
void store(const ChildHome& home, const Stored& values, const char* key = kSystemKey)
{
    host::SettingsStore settings(home.settingsFile(), false);
    settings.createKey(key);
    for (const auto& [name, value] : values)
        settings.set(key, name, value);
    ASSERT_TRUE(settings.flush());
}

// Meant for the child: the reported pairs are the only way its globals reach the parent.
void reportSettings()
{
    report("kind", vidRequestedMode.kind);
    report("freeScale", winFreeScale);
    report("musicOn", sndMusicOn);
    report("musicVolume", sndMusicVolume);
    report("effectsOn", sndEffectsOn);
    report("effectsVolume", sndEffectsVolume);
    report("rate", sndMixRate);
    report("options", sndMixOptions);
    report("dsound", sndUseDirectSound);
    report("spy", winUseSpy);
    std::string snaps;
    // Keys print in decimal and an entry ends in a space, so 0x01E00280 with zooms 2 and 2 reads
    // "31457920:2x2 ", trailing space included.
    for (u32 i = 0; i < winSnapCount; ++i)
        snaps += std::to_string(winSnapTable[i].sizeKey) + ":" + std::to_string(winSnapTable[i].zoomX) + "x" +
                 std::to_string(winSnapTable[i].zoomY) + " ";
    report("snaps", snaps);
    const WindowPlacement& p = winPlacement;
    report("placement", std::to_string(p.left) + "," + std::to_string(p.top) + "," + std::to_string(p.width) + "," +
                            std::to_string(p.height) + " max " + std::to_string(p.maximized) + " valid " +
                            std::to_string(p.valid));
}

// The start values of what regLoadSettings reads and changes, whatever the
// tests before this one left in the process.
void startValues()
{
    vidRequestedMode.kind = VIDMODE_ANY;
    winFrameWidth = winFrameHeight = 0;
    // -1 stands for "no switch given": loading replaces it with a stored or default value, while
    // the 0 or 1 of a switch stays.
    winUseSpy = sndUseDirectSound = -1;
    winUseRegistry = 1;
    winFreeScale = 0;
    winSnapCount = 0;
    sndMusicOn = sndEffectsOn = 1;
    sndMusicVolume = 80;
    sndEffectsVolume = 128;
    sndMixRate = 22050;
    sndMixOptions = 3;
}

// Runs regLoadSettings in a child with `before` run first (switches), and
// returns the settings it ended with and the dialog it showed ("dialog").
std::map<std::string, std::string> loadIn(const ChildHome& home, const std::function<void()>& before = {})
{
    // The order matters: the home is entered before anything touches the settings, the start
    // values come before the switches so that `before` can override them, and the load runs last.
    auto result = testing_support::runInChild([&] {
        home.enter();
        host::setDialogSink([](const host::DialogRequest& request) {
            report("dialog", request.templateId);
            // Only the last line of the text is reported; without a newline rfind gives npos, and
            // npos + 1 is 0, so the whole text is taken.
            report("dialogText", request.text.substr(request.text.rfind('\n') + 1));
            return 0;
        });
        startValues();
        winResetPlacement();
        if (before)
            before();
        regLoadSettings();
        reportSettings();
        return 0;
    });
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT;
    // whatever a failed child did report is still compared.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return reported(result.output);
}

// The start values, as a first start leaves them.
const std::map<std::string, std::string> kFirstStart = {
    {"kind", "0"},         {"freeScale", "0"}, {"musicOn", "1"},  {"musicVolume", "80"},
    {"effectsOn", "1"},    {"effectsVolume", "128"}, {"rate", "22050"}, {"options", "3"},
    {"dsound", "1"},       {"spy", "0"},       {"snaps", ""},     {"placement", "-2147483648,-2147483648,320,240 max 0 valid 0"},
};

// Works on its own copy of the base. Names that the base lacks are added, which is how an expected
// "dialog" could be put in.
std::map<std::string, std::string> with(std::map<std::string, std::string> base,
                                        const std::map<std::string, std::string>& changes)
{
    for (const auto& [name, value] : changes)
        base[name] = value;
    return base;
}

}  // namespace

TEST(Settings, AFirstStartKeepsTheStartValues)
{
    ChildHome home;
    EXPECT_EQ(loadIn(home), kFirstStart);
}

TEST(Settings, MissingValuesUnderAnExistingKeyGiveTheirDefaults)
{
    ChildHome home;
    // The value goes to a subkey, so the system key above it exists but holds none of the
    // settings. This differs from a first start: the missing mixing options now take their own
    // default, and the options end as 1 and DirectSound as 0 instead of 3 and 1.
    store(home, {{"Width", int32(640)}}, "Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\VideoSize");
    // Options 0x8001: stereo only and no DirectSound.
    EXPECT_EQ(loadIn(home), with(kFirstStart, {{"options", "1"}, {"dsound", "0"}}));
}

TEST(Settings, StoredValuesAreRead)
{
    ChildHome home;
    // The first name is in lower case here and in mixed case in other tests, yet both are read, so
    // lookup must ignore case. In the mixing options the top bit comes out as the DirectSound
    // switch and the low bits as the options: 0x80000006 gives dsound 1 and options 6.
    store(home, {
                    {"last videomode", int32(4)},
                    {"Free Scale", int32(1)},
                    {"Music Active", int32(0)},
                    {"Music Volume", int32(33)},
                    {"Sound FX Active", int32(0)},
                    {"Sound FX Volume", int32(100)},
                    {"Sound Mixing Rate", int32(44100)},
                    {"Sound Mixing Options", int32(static_cast<i32>(0x80000006u))},
                    {"Spy", int32(1)},
                    {"Window Position", bytes(placementBytes(10, 20, 700, 500, 1, 1))},
                    {"Window Snap Presets", int32(2)},
                    {"Window Snap Data", bytes(snapBytes({{0x01E00280, 2, 2}, {0x00C80140, 3, 3}}))},
                });
    EXPECT_EQ(loadIn(home), (std::map<std::string, std::string>{
                                {"kind", "4"},
                                {"freeScale", "1"},
                                {"musicOn", "0"},
                                {"musicVolume", "33"},
                                {"effectsOn", "0"},
                                {"effectsVolume", "100"},
                                {"rate", "44100"},
                                {"options", "6"},
                                {"dsound", "1"},
                                {"spy", "1"},
                                {"snaps", "31457920:2x2 13107520:3x3 "},
                                {"placement", "10,20,700,500 max 1 valid 1"},
                            }));
}

TEST(Settings, AFailedCheckShowsTheDialogAndRestoresOnlyItsFourSettingsAndTheBadValue)
{
    // Good values that differ from the defaults, so a setting that was reset can be told from one
    // that was kept. The stored options 6 and the one snap preset must not appear in the result,
    // which shows that reading stops short of them after a failed check.
    const Stored others = {
        {"Last VideoMode", int32(4)},        {"Free Scale", int32(1)},
        {"Music Active", int32(0)},          {"Music Volume", int32(33)},
        {"Sound FX Active", int32(0)},       {"Sound FX Volume", int32(100)},
        {"Sound Mixing Rate", int32(44100)}, {"Spy", int32(1)},
        {"Sound Mixing Options", int32(0x0006)},
        {"Window Position", bytes(placementBytes(10, 20, 700, 500, 0, 1))},
        {"Window Snap Presets", int32(1)},   {"Window Snap Data", bytes(snapBytes({{1, 2, 2}}))},
    };
    // Spy, effects, music and DirectSound go back to their defaults, so does
    // the value that failed; the snap presets and the mixing options are
    // not read. What the player stored otherwise stands.
    const std::map<std::string, std::string> kept = {
        {"kind", "4"},        {"freeScale", "1"},      {"musicOn", "1"},     {"musicVolume", "33"},
        {"effectsOn", "1"},   {"effectsVolume", "100"}, {"rate", "44100"},  {"options", "3"},
        {"dsound", "1"},      {"spy", "0"},            {"snaps", ""},
        {"placement", "10,20,700,500 max 0 valid 1"},
        {"dialog", "146"},    {"dialogText", "The default settings have been restored."},
    };
    // One stored value that fails its check, with what it resets beyond `kept`. The bad Music
    // Active has an empty map because music already returns to 1 after a failed check. Free Scale
    // is tried on both sides of its range of 0 to 1.
    const struct {
        const char* name;
        i32 value;
        std::map<std::string, std::string> reset;
    } faults[] = {
        {"Sound Mixing Rate", 22000, {{"rate", "22050"}}},  {"Sound Mixing Rate", 0, {{"rate", "22050"}}},
        {"Sound Mixing Rate", 441000, {{"rate", "22050"}}}, {"Music Active", 2, {}},
        {"Free Scale", 2, {{"freeScale", "0"}}},            {"Free Scale", -1, {{"freeScale", "0"}}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(std::string(fault.name) + " " + std::to_string(fault.value));
        // A new home for each fault, so no value of the previous round is left in the file.
        ChildHome home;
        Stored values = others;
        // Comes after the good value of the same name and so replaces it.
        values.push_back({fault.name, int32(fault.value)});
        store(home, values);
        EXPECT_EQ(loadIn(home), with(kept, fault.reset));
    }

    // The values stored by the player still pass their own checks.
    ChildHome home;
    Stored values = others;
    values.push_back({"Free Scale", int32(2)});
    values.push_back({"Music Volume", int32(900)});
    values.push_back({"Last VideoMode", int32(99)});
    values.push_back({"Window Position", bytes(placementBytes(10, 20, 0, 500, 0, 1))});
    store(home, values);
    // Only Free Scale fails the check that brings up the dialog. The others are corrected on their
    // own: volume 900 is cut to 128, mode 99 becomes 0, and a width of 0 discards the whole
    // placement, its usable left, top and height included.
    EXPECT_EQ(loadIn(home), with(kept, {{"freeScale", "0"},
                                        {"musicVolume", "128"},
                                        {"kind", "0"},
                                        {"placement", "-2147483648,-2147483648,320,240 max 0 valid 0"}}));
}

TEST(Settings, TheSupportedMixingRatesPass)
{
    for (i32 rate : {11025, 22050, 44100}) {
        ChildHome home;
        store(home, {{"Sound Mixing Rate", int32(rate)}, {"Sound Mixing Options", int32(3)}});
        auto values = loadIn(home);
        // Looked up with count, since operator[] would insert an empty entry.
        EXPECT_EQ(values.count("dialog"), 0u);
        EXPECT_EQ(values["rate"], std::to_string(rate));
    }
}

TEST(Settings, ValuesOfTheWrongTypeOrSizeGiveTheDefault)
{
    ChildHome home;
    // The valid mixing options are there to make the result comparable: without them an existing
    // key would give options 1 and dsound 0, while 0x80000003 gives the 3 and 1 of a first start.
    // The other entries have a wrong type, such as a DWORD holding the right four bytes, or a
    // wrong length, such as five bytes for a number or 40 for the placement.
    store(home, {
                    {"Sound Mixing Options", int32(static_cast<i32>(0x80000003u))},
                    {"Music Volume", bytes("\x21\x00")},
                    {"Sound FX Volume", {host::SETTING_DWORD, int32(5).data}},
                    {"Sound Mixing Rate", {host::SETTING_STRING, "44100"}},
                    {"Free Scale", bytes(std::string(5, '\0'))},
                    {"Window Position", bytes(placementBytes(10, 20, 700, 500, 0, 1, 40))},
                    {"Window Snap Presets", {host::SETTING_DWORD, int32(1).data}},
                });
    EXPECT_EQ(loadIn(home), kFirstStart);

    ChildHome longer;
    store(longer, {{"Sound Mixing Options", int32(static_cast<i32>(0x80000003u))},
                   {"Window Position", bytes(placementBytes(10, 20, 700, 500, 0, 1, 48))}});
    EXPECT_EQ(loadIn(longer), kFirstStart);

    ChildHome noSize;
    // Type and length are right this time; the zero width alone rejects the record.
    store(noSize, {{"Sound Mixing Options", int32(static_cast<i32>(0x80000003u))},
                   {"Window Position", bytes(placementBytes(10, 20, 0, 500, 0, 1))}});
    EXPECT_EQ(loadIn(noSize), kFirstStart);
}

TEST(Settings, UncheckedValuesAreBroughtIntoRange)
{
    std::vector<WindowSnapPreset> forty;
    for (u32 i = 0; i < 40; ++i)
        forty.push_back({i, 2, 3});
    // Of forty stored presets the first 32 survive, keys 0 to 31 in their stored order.
    std::string thirtyTwo;
    for (u32 i = 0; i < 32; ++i)
        thirtyTwo += std::to_string(i) + ":2x3 ";

    // `changed` lists only the differences from kFirstStart, so an empty map means that the odd
    // value comes out the same as the start value.
    struct Case {
        const char* name;
        Stored stored;
        std::map<std::string, std::string> changed;
    };
    // None of these raises the dialog. Volumes are clamped to 0 to 128, the options keep their low
    // three bits (0xFF gives 7), and nonzero switches such as 7 count as 1, but a spy of -1 gives
    // 0. A count of 1000 over 19 bytes yields the two whole presets, the trailing "abc" being too
    // short for a third. A preset with a zoom of 0 is skipped, and the one after it is still read.
    const std::vector<Case> cases = {
        {"volumes", {{"Music Volume", int32(500)}, {"Sound FX Volume", int32(-5)}},
         {{"musicVolume", "128"}, {"effectsVolume", "0"}}},
        {"effects switch", {{"Sound FX Active", int32(7)}}, {}},
        {"video mode kind", {{"Last VideoMode", int32(99)}}, {}},
        {"spy", {{"Spy", int32(5)}}, {{"spy", "1"}}},
        {"spy negative", {{"Spy", int32(-1)}}, {}},
        {"mixing options", {{"Sound Mixing Options", int32(static_cast<i32>(0x800000FFu))}}, {{"options", "7"}}},
        {"snap count above the table", {{"Window Snap Presets", int32(40)}, {"Window Snap Data", bytes(snapBytes(forty))}},
         {{"snaps", thirtyTwo}}},
        {"snap count above the data",
         {{"Window Snap Presets", int32(1000)}, {"Window Snap Data", bytes(snapBytes({{1, 2, 2}, {2, 1, 1}}) + "abc")}},
         {{"snaps", "1:2x2 2:1x1 "}}},
        {"snap zoom of 0", {{"Window Snap Presets", int32(2)}, {"Window Snap Data", bytes(snapBytes({{1, 0, 2}, {2, 1, 1}}))}},
         {{"snaps", "2:1x1 "}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildHome home;
        Stored stored = c.stored;
        // Compared as a std::string, because == on two char pointers would compare addresses. The
        // case that tests the options stores its own; the rest need valid ones to match
        // kFirstStart.
        if (c.name != std::string("mixing options"))
            stored.push_back({"Sound Mixing Options", int32(static_cast<i32>(0x80000003u))});
        store(home, stored);
        EXPECT_EQ(loadIn(home), with(kFirstStart, c.changed));
    }
}

TEST(Settings, SwitchesWinOverStoredValues)
{
    ChildHome home;
    // The rate of 1 is there to fail the check, which would otherwise put spy back to 0 and
    // DirectSound to 1, the opposite of what the switches set.
    store(home, {{"Last VideoMode", int32(5)}, {"Spy", int32(0)}, {"Sound Mixing Options", int32(static_cast<i32>(0x80000003u))},
                 {"Sound Mixing Rate", int32(1)}});
    // "-windowed -spy -nodsound", and a failed check: what the switches said stays.
    auto values = loadIn(home, [] {
        vidRequestedMode.kind = VIDMODE_ANYWINDOWED;
        winUseSpy = 1;
        sndUseDirectSound = 0;
    });
    EXPECT_EQ(values["dialog"], "146");
    EXPECT_EQ(values["kind"], "1");
    EXPECT_EQ(values["spy"], "1");
    EXPECT_EQ(values["dsound"], "0");
}

TEST(Settings, NoRegIgnoresStoredValuesButStillWritesThemAtTheEnd)
{
    ChildHome home;
    store(home, {{"Music Volume", int32(33)}, {"Sound Mixing Rate", int32(1)}, {"Sound Mixing Options", int32(3)}});
    auto result = testing_support::runInChild([&] {
        home.enter();
        winUseRegistry = 0;
        regLoadSettings();
        reportSettings();
        // winUseRegistry is still 0 here: the switch stops the reading but not the writing, so the
        // globals replace the stored 33 and 1 in the file.
        regWriteSettings();
        return 0;
    });
    auto values = reported(result.output);
    EXPECT_EQ(values["musicVolume"], "80");
    EXPECT_EQ(values["rate"], "22050");
    EXPECT_EQ(values.count("dialog"), 0u);
    host::SettingsStore written(home.settingsFile(), false);
    EXPECT_EQ(written.query(kSystemKey, "Music Volume")->data, int32(80).data);
    EXPECT_EQ(written.query(kSystemKey, "Sound Mixing Rate")->data, int32(22050).data);
}

TEST(Settings, WrittenValuesAreReadBackByTheNextRun)
{
    ChildHome home;
    auto writer = testing_support::runInChild([&] {
        home.enter();
        winResetPlacement();
        // Loads from an empty home first, so that the values set below start from the state of a
        // real first run.
        regLoadSettings();  // first start
        winFreeScale = 1;
        sndMusicOn = 0;
        sndMusicVolume = 12;
        sndEffectsOn = 0;
        sndEffectsVolume = 34;
        sndMixRate = 11025;
        sndMixOptions = 5;
        sndUseDirectSound = 1;
        winUseSpy = 1;
        winSnapCount = 2;
        winSnapTable[0] = {0x01E00280, 2, 2};
        winSnapTable[1] = {7, 1, 4};
        // A negative position, as on a window partly off the screen, must keep its sign through
        // the stored bytes.
        winPlacement.left = -5;
        winPlacement.top = 6;
        winPlacement.width = 1300;
        winPlacement.height = 980;
        winPlacement.valid = 1;
        vidRequestedMode.kind = VIDMODE_DIB;
        // The current mode has to be a windowed one as well; with 255 here neither the mode nor
        // the placement would be written.
        vidCurrentMode.kind = VIDMODE_DIB;
        regWriteSettings();
        return 0;
    });
    ASSERT_EQ(writer.exitCode, 0) << writer.output;
    // A second child resets the globals before it loads, so these values can come only from the
    // file.
    EXPECT_EQ(loadIn(home), (std::map<std::string, std::string>{
                                {"kind", "4"},
                                {"freeScale", "1"},
                                {"musicOn", "0"},
                                {"musicVolume", "12"},
                                {"effectsOn", "0"},
                                {"effectsVolume", "34"},
                                {"rate", "11025"},
                                {"options", "5"},
                                {"dsound", "1"},
                                {"spy", "1"},
                                {"snaps", "31457920:2x2 7:1x4 "},
                                {"placement", "-5,6,1300,980 max 0 valid 1"},
                            }));
}

TEST(Settings, TheVideoModeAndThePlacementAreWrittenOnlyFromAWindow)
{
    ChildHome home;
    auto result = testing_support::runInChild([&] {
        home.enter();
        winResetPlacement();
        regLoadSettings();
        vidRequestedMode.kind = VIDMODE_DIB;
        vidCurrentMode.kind = 255;  // no mode was ever set
        regWriteSettings();
        return 0;
    });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    host::SettingsStore written(home.settingsFile(), false);
    EXPECT_FALSE(written.query(kSystemKey, "Last VideoMode"));
    EXPECT_FALSE(written.query(kSystemKey, "Window Position"));
    // Shows that the write did take place, so the two missing values above were left out on
    // purpose.
    EXPECT_TRUE(written.query(kSystemKey, "Music Volume"));
    // With no presets the value is still written, with empty data.
    EXPECT_EQ(written.query(kSystemKey, "Window Snap Data")->data, "");
}

TEST(Settings, SectionsNameTheirKeysAndRoots)
{
    ChildHome home;
    const std::string machine = "MIRTHWICK SETTINGS 1\n[Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0]\n"
                                "\"Language\" string \"Deutsch\"\nEND\n";
    {
        // The folder must exist before the file can be written into it.
        std::filesystem::create_directories(home.machineFile().parent_path());
        testing_support::writeFile(home.machineFile(), machine);
        host::SettingsStore user(home.settingsFile(), false);
        // 254 characters plus the terminator are the longest string that fits; the next one is a
        // character longer.
        user.set("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\General", "Name",
                 {host::SETTING_STRING, std::string(254, 'a')});
        user.set("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\General", "Long",
                 {host::SETTING_STRING, std::string(255, 'a')});
        user.set("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\General", "Binary", bytes("abc"));
        ASSERT_TRUE(user.flush());
    }
    auto result = testing_support::runInChild([&] {
        home.enter();
        // Building a std::string from a null pointer is undefined, so a failed read is turned into
        // a visible "(null)".
        auto text = [](const char* s) { return std::string(s ? s : "(null)"); };
        report("machine", text(regReadString("hkey_local_machine:", "LANGUAGE")));
        report("name", std::to_string(text(regReadString("General", "name")).size()));
        report("long", text(regReadString("General", "Long")));
        report("binary", text(regReadString("General", "Binary")));
        report("missing", text(regReadString("General", "Missing")));
        // Shows how a section picks its key: null is the program's own key, a leading backslash
        // starts from the user's root, and a bare name such as VideoSize is a subkey of the
        // program's key.
        regWriteInt(nullptr, "MMX Support", 1);
        regWriteInt("\\Software\\Elsewhere", "X", 5);
        // A write to the machine root must leave no trace: the checks at the end find no Language
        // in the user's file and the machine file unchanged byte for byte.
        regWriteInt("HKEY_LOCAL_MACHINE:", "Language", 1);
        regWriteInt("VideoSize", "Width", 640);
        regFlush();
        report("readBack", regReadInt("videosize", "width", -1));
        // From here on reads act as if nothing were stored, giving null or the caller's default of
        // -1, although both values exist.
        winUseRegistry = 0;
        report("noreg", text(regReadString("General", "name")));
        report("noregInt", regReadInt("VideoSize", "Width", -1));
        return 0;
    });
    auto values = reported(result.output);
    EXPECT_EQ(values["machine"], "Deutsch");
    EXPECT_EQ(values["name"], "254");
    EXPECT_EQ(values["long"], "(null)");  // does not fit the 255-byte buffer with its terminator
    EXPECT_EQ(values["binary"], "(null)");
    EXPECT_EQ(values["missing"], "(null)");
    EXPECT_EQ(values["readBack"], "640");
    EXPECT_EQ(values["noreg"], "(null)");
    EXPECT_EQ(values["noregInt"], "-1");

    // Opened only after the child has flushed and ended, so it reads what the child wrote.
    host::SettingsStore user(home.settingsFile(), false);
    EXPECT_EQ(user.query("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0", "MMX Support")->data, int32(1).data);
    EXPECT_EQ(user.query("Software\\Elsewhere", "X")->data, int32(5).data);
    EXPECT_EQ(user.query("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\VideoSize", "Width")->data,
              int32(640).data);
    EXPECT_FALSE(user.query("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0", "Language"));
    EXPECT_EQ(testing_support::readFile(home.machineFile()), machine);
}
