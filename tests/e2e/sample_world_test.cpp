// The sample world that the build makes in game/: every file loads through
// the engine's own loaders (forge dump), every name a file gives is found,
// and the levels lead from the first bridge level to the end. Every object
// class that the game knows is met in some level.
#include "engine/name_table.h"
#include "gamedata/level_manager.h"
#include "objects/object_factory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string_view>

namespace {

// Absolute, because the engine's file layer looks relative names up in the
// program's own folders.
const std::filesystem::path kGame = std::filesystem::absolute("game");

struct Dumped {
    int code;
    std::string output;
};

// Each file is dumped once for all the tests.
Dumped dump(const std::filesystem::path& file)
{
    static std::map<std::string, Dumped> done;
    auto known = done.find(file.string());
    if (known != done.end())
        return known->second;
    std::string command = std::string(MW_FORGE_BINARY) + " dump '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Dumped run{-1, ""};
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    run.code = pclose(pipe);
    done[file.string()] = run;
    return run;
}

// The text between `open` and the next `close` after it, or nothing when
// either is missing.
std::optional<std::string> between(const std::string& json, const std::string& open, char close)
{
    const size_t from = json.find(open);
    if (from == std::string::npos)
        return std::nullopt;
    const size_t to = json.find(close, from + open.size());
    if (to == std::string::npos)
        return std::nullopt;
    return json.substr(from + open.size(), to - from - open.size());
}

std::string field(const std::string& json, const std::string& key)
{
    return between(json, "\"" + key + "\": \"", '"').value_or("");
}

bool has(const std::string& json, const std::string& text) { return json.find(text) != std::string::npos; }

// Whether a dumped sound, a "name" that is not empty, is followed by
// "loaded": false.
bool soundNotLoaded(const std::string& json)
{
    const std::string name = "\"name\": \"";
    for (size_t at = json.find(name); at != std::string::npos; at = json.find(name, at + 1)) {
        const size_t start = at + name.size();
        const size_t end = json.find('"', start);
        if (end == std::string::npos || end == start || end + 1 >= json.size() || json[end + 1] != ',')
            continue;
        const size_t next = json.find_first_not_of(" \t\n\r\f\v", end + 2);
        if (next != std::string::npos && std::string_view(json).substr(next).starts_with("\"loaded\": false"))
            return true;
    }
    return false;
}

}  // namespace

TEST(SampleWorld, EveryFileLoadsAndFindsWhatItNames)
{
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kGame)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".lvl" && ext != ".til" && ext != ".res" && ext != ".a" && ext != ".bres" && entry.path().filename() != "levdata.ini")
            continue;
        Dumped d = dump(entry.path());
        ASSERT_EQ(d.code, 0) << entry.path() << "\n" << d.output.substr(0, 2000);
        EXPECT_FALSE(has(d.output, "not found")) << entry.path();
        if (ext != ".lvl")
            continue;
        ++levels;
        EXPECT_FALSE(has(d.output, "\"base\": null")) << entry.path();
        EXPECT_FALSE(soundNotLoaded(d.output)) << entry.path() << ": a level sound is missing";
        EXPECT_TRUE(std::filesystem::exists(kGame / (field(d.output, "tileSet") + ".til"))) << entry.path();
        EXPECT_TRUE(has(d.output, "\"kind\": 200") && has(d.output, "\"kind\": 201") && has(d.output, "\"kind\": 202"))
            << entry.path() << ": a start tag is missing";
        EXPECT_TRUE(has(d.output, "\"kind\": 9")) << entry.path() << ": no exit";
        std::string next = field(d.output, "nextLevel");
        EXPECT_TRUE(next.rfind("END", 0) == 0 || std::filesystem::exists(kGame / (next + ".lvl"))) << entry.path() << " " << next;
    }
    EXPECT_EQ(levels, 78 + 5);  // and the five network levels
}

TEST(SampleWorld, MoviesPlayThroughWithChangingFrames)
{
    struct Case {
        const char* name;
        int frames;
    } cases[] = {{"Intro.smk", 60}, {"Bonus1.smk", 50}};
    for (const Case& c : cases) {
        Dumped d = dump(kGame / c.name);
        ASSERT_EQ(d.code, 0) << c.name << "\n" << d.output.substr(0, 2000);
        EXPECT_TRUE(has(d.output, "\"width\": 320") && has(d.output, "\"height\": 240")) << c.name;
        EXPECT_TRUE(has(d.output, "\"frameCount\": " + std::to_string(c.frames))) << c.name;
        const std::optional<std::string> frames = between(d.output, "\"frames\": [", ']');
        ASSERT_TRUE(frames) << c.name;
        std::set<std::string> distinct;
        std::string number;
        for (const char ch : *frames + ",") {
            if (ch >= '0' && ch <= '9') {
                number += ch;
            } else if (!number.empty()) {
                distinct.insert(number);
                number.clear();
            }
        }
        EXPECT_GT(distinct.size(), size_t(c.frames / 2)) << c.name << ": the frames hardly change";
    }
}

TEST(SampleWorld, LevelsLeadThroughEveryWorldOnEachDifficulty)
{
    for (const char* letter : {"E", "M", "H"}) {
        std::vector<std::string> visited;
        std::string level = std::string(letter) + "BridgeA";
        std::string bonus;
        while (level.rfind("END", 0) != 0 && visited.size() < 20) {
            visited.push_back(level);
            Dumped d = dump(kGame / (level + ".lvl"));
            ASSERT_EQ(d.code, 0) << level;
            if (!field(d.output, "bonusLevel").empty())
                bonus = field(d.output, "bonusLevel");
            level = field(d.output, "nextLevel");
        }
        std::string l = letter;
        EXPECT_EQ(visited, (std::vector<std::string>{l + "BridgeA", l + "BridgeB", l + "DiningA", l + "DiningB", l + "IceA",
                                                     l + "IceC", l + "SetsB", l + "SetsA", l + "SetsC", l + "SetsD",
                                                     l + "SpaceB", l + "SpaceA"}));
        // The poop deck's second door leads down to the gun deck, whose exit
        // brings the player back up.
        Dumped deck = dump(kGame / (l + "IceC.lvl"));
        EXPECT_EQ(field(deck.output, "detourLevel"), l + "IceZ");
        EXPECT_EQ(field(dump(kGame / (l + "IceZ.lvl")).output, "nextLevel"), l + "IceC");
        ASSERT_EQ(bonus, l + "DiningX");
        Dumped x = dump(kGame / (bonus + ".lvl"));
        EXPECT_EQ(field(x.output, "nextLevel"), l + "DiningA");
    }
}

TEST(SampleWorld, CharactersHaveEveryAnimationThePlayerAsksFor)
{
    const int ids[] = {1, 3, 5, 6, 9, 10, 14, 15, 16, 17, 19, 20, 21, 22, 23, 25, 26, 28, 29, 31, 33, 34, 35, 36};
    for (const char* name : {"Tobbo", "Lummo", "Pim"}) {
        Dumped d = dump(kGame / (std::string(name) + ".bres"));
        ASSERT_EQ(d.code, 0) << name;
        EXPECT_TRUE(has(d.output, "\"name\": \"" + std::string(name) + "\"")) << name << ": the object was left out";
        for (int id : ids)
            EXPECT_TRUE(has(d.output, "\"id\": " + std::to_string(id) + ",\n")) << name << " has no animation " << id;
        EXPECT_FALSE(has(d.output, "\"animation\": \"\"")) << name;
    }
    Dumped counts = dump(kGame / "levdata.ini");
    for (const char* section : {"elevel0", "mlevel1", "hlevel1"})
        EXPECT_TRUE(has(counts.output, section)) << section << "\n" << counts.output.substr(0, 500);
}

namespace {

// The first number after `"key": ` in the text from `from` on; -1 when none.
int numberAfter(const std::string& json, size_t from, const std::string& key)
{
    size_t at = json.find("\"" + key + "\": ", from);
    return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size() + 4);
}

}  // namespace

// The heads-up display puts its counters up to x 280 and the score's right
// edge at x 619 on the panel, and the fixed messages at the head animation's
// second word + 10: the panel must reach across, and the messages lie under it.
TEST(SampleWorld, TheHeadsUpDisplayFitsThePlacesItIsDrawnAt)
{
    const std::string panel = dump(kGame / "ingamelocal.res").output;
    size_t background = panel.find("\"name\": \"ingame_internet_bkgr\"");
    ASSERT_NE(background, std::string::npos) << panel.substr(0, 400);
    const int width = numberAfter(panel, background, "width"), height = numberAfter(panel, background, "height");
    EXPECT_GE(width, 620);

    const std::string shared = dump(kGame / "ingameshared.res").output;
    for (const char* head : {"tob", "lum", "pim"}) {
        SCOPED_TRACE(head);
        size_t at = shared.find(std::string("\"name\": \"") + head + "\"");
        ASSERT_NE(at, std::string::npos);
        const int secondWord = numberAfter(shared, at, "speed") | numberAfter(shared, at, "loopMode") << 8;
        EXPECT_GE(secondWord + 10, height) << "the fixed messages would cover the panel";
    }
}

namespace {

struct Counts {
    int posters = 0, oskars = 0, filmCans = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.posters << " posters, " << c.oskars << " oskars, " << c.filmCans << " film cans";
}

// What a built level holds: its pickups' events, by base object.
Counts itemsOf(const std::string& json)
{
    Counts counts;
    const std::string base = "\"base\": \"Pickups\\\\";
    for (size_t at = json.find(base); at != std::string::npos; at = json.find(base, at + 1)) {
        const size_t start = at + base.size();
        const std::string name = json.substr(start, json.find('"', start) - start);
        counts.filmCans += name == "FILMCAN";
        counts.oskars += name == "OSCAR";
        counts.posters += name.find("pstr_") != std::string::npos;
    }
    return counts;
}

// The three counts of a section of the dumped levdata.ini; nullopt when it
// lacks one.
std::optional<Counts> sectionOf(const std::string& json, const std::string& section)
{
    const size_t from = json.find("\"name\": \"" + section + "\"");
    if (from == std::string::npos)
        return std::nullopt;
    const size_t to = json.find("\"name\": ", from + 1);
    const std::string entries = json.substr(from, to == std::string::npos ? std::string::npos : to - from);
    Counts counts;
    for (auto [key, value] : {std::pair{"Posters", &counts.posters}, {"Oskars", &counts.oskars}, {"FilmCans", &counts.filmCans}}) {
        const size_t at = entries.find("\"key\": \"" + std::string(key) + "\"");
        if (at == std::string::npos)
            return std::nullopt;
        *value = numberAfter(entries, at, "value");
    }
    return counts;
}

}  // namespace

namespace {

constexpr int kWorldSections = 12;

// What the built levels that the game puts in each world hold, difficulty
// by difficulty ('e', 'm', 'h', and 'n' for the network levels).
std::map<char, std::array<Counts, kWorldSections>> heldByWorld()
{
    std::map<char, std::array<Counts, kWorldSections>> held;
    for (const auto& entry : std::filesystem::directory_iterator(kGame)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".lvl")
            continue;
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        const i32 world = LevelManager::GetWorld(name);
        if (world < 0)
            continue;
        const Counts items = itemsOf(dump(entry.path()).output);
        Counts& sum = held[letter][static_cast<size_t>(world)];
        sum.posters += items.posters;
        sum.oskars += items.oskars;
        sum.filmCans += items.filmCans;
    }
    return held;
}

std::string sectionName(char letter, int world) { return letter + std::string("level") + std::to_string(world); }

}  // namespace

// The built levdata.ini counts exactly what the built levels that the game
// puts in each world hold, difficulty by difficulty, and the network levels
// in network play alone: a build that passed them as single-player levels
// would count them in First Class and leave network play at nothing.
TEST(SampleWorld, TheWorldsCountsAreWhatTheirLevelsHold)
{
    const std::map<char, std::array<Counts, kWorldSections>> held = heldByWorld();
    ASSERT_EQ(held.size(), 4u) << "levels of e, m, h and n";
    const std::string levdata = dump(kGame / "levdata.ini").output;
    int networkItems = 0;
    for (char letter : {'e', 'm', 'h', 'n'})
        for (int world = 0; world < kWorldSections; ++world) {
            const std::optional<Counts> counted = sectionOf(levdata, sectionName(letter, world));
            ASSERT_TRUE(counted) << sectionName(letter, world) << "\n" << levdata.substr(0, 600);
            EXPECT_EQ(*counted, held.at(letter)[static_cast<size_t>(world)]) << sectionName(letter, world);
            if (letter == 'n')
                networkItems += counted->posters + counted->oskars + counted->filmCans;
        }
    // The network level of First Class holds film cans: network play counts
    // them.
    EXPECT_GT(networkItems, 0) << levdata.substr(0, 600);
}

// The panel shows each count, the world's total from levdata.ini and the
// player's share of it, as one frame of its digit images: no count may pass
// the last digit, neither in the built levdata.ini nor in what the built
// levels of a world hold, on any difficulty or in network play.
TEST(SampleWorld, EveryWorldsCountsFitThePanelsDigits)
{
    const std::string shared = dump(kGame / "ingameshared.res").output;
    const size_t digits = shared.find("\"name\": \"smfont\"");
    ASSERT_NE(digits, std::string::npos) << shared.substr(0, 400);
    const int highest = numberAfter(shared, digits, "frameCount") - 1;
    ASSERT_GE(highest, 1);
    const std::string levdata = dump(kGame / "levdata.ini").output;
    const std::map<char, std::array<Counts, kWorldSections>> held = heldByWorld();
    for (char letter : {'e', 'm', 'h', 'n'})
        for (int world = 0; world < kWorldSections; ++world) {
            const std::optional<Counts> counted = sectionOf(levdata, sectionName(letter, world));
            ASSERT_TRUE(counted) << sectionName(letter, world);
            const auto levels = held.find(letter);
            const Counts inLevels = levels == held.end() ? Counts{} : levels->second[static_cast<size_t>(world)];
            for (const auto& [where, counts] : {std::pair{"levdata.ini", *counted}, {"its levels", inLevels}})
                for (int count : {counts.posters, counts.oskars, counts.filmCans})
                    EXPECT_LE(count, highest) << sectionName(letter, world) << " in " << where
                                              << " holds more than the panel's digit shows: " << counts;
        }
}

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The texts a dump names: its "base" fields and its property blobs read as
// text (up to their first 0), in small letters, JSON's doubled backslash
// made single.
std::set<std::string> textsIn(const std::string& json)
{
    std::set<std::string> texts;
    const std::string base = "\"base\": \"";
    for (size_t at = json.find(base); at != std::string::npos; at = json.find(base, at + 1)) {
        const size_t start = at + base.size();
        std::string text = json.substr(start, json.find('"', start) - start);
        for (size_t slash = text.find("\\\\"); slash != std::string::npos; slash = text.find("\\\\", slash + 1))
            text.erase(slash, 1);
        texts.insert(lowerCase(text));
    }
    const std::string blob = "\"blob\": [";
    for (size_t at = json.find(blob); at != std::string::npos; at = json.find(blob, at + 1)) {
        const size_t end = json.find(']', at);
        std::string text;
        bool ended = false;
        for (size_t i = at + blob.size(); i < end && !ended;) {
            const size_t digit = json.find_first_of("0123456789", i);
            if (digit == std::string::npos || digit >= end)
                break;
            const int value = std::atoi(json.c_str() + digit);
            ended = value == 0;
            if (!ended)
                text += static_cast<char>(value);
            i = json.find_first_not_of("0123456789", digit);
        }
        texts.insert(lowerCase(text));
    }
    return texts;
}

struct BuiltObject {
    std::string aiName;
    std::set<std::string> names;  // the texts its properties name
};

}  // namespace

// Each object class of the factory is in play in the built sample world: some
// base object of that class is placed by a level (on any difficulty or in
// network play), or named by a property of one that is in play (a shot, a
// balloon, a goodie), so that a player meets it.
TEST(SampleWorld, EveryObjectClassOfTheFactoryHasABaseObjectThatALevelBringsIntoPlay)
{
    // Every base object of the world by its full name, FILE\OBJECT.
    std::map<std::string, BuiltObject> objects;
    std::set<std::string> inPlay;
    for (const auto& entry : std::filesystem::directory_iterator(kGame)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".lvl") {
            const Dumped d = dump(entry.path());
            ASSERT_EQ(d.code, 0) << entry.path();
            const std::set<std::string> named = textsIn(d.output);
            inPlay.insert(named.begin(), named.end());
            continue;
        }
        if (ext != ".bres")
            continue;
        const Dumped d = dump(entry.path());
        ASSERT_EQ(d.code, 0) << entry.path();
        const std::string file = lowerCase(entry.path().stem().string());
        const size_t list = d.output.find("\"objects\": [");
        ASSERT_NE(list, std::string::npos) << entry.path();
        const std::string name = "\"name\": \"";
        for (size_t at = d.output.find(name, list); at != std::string::npos;) {
            const size_t next = d.output.find(name, at + 1);
            const std::string object = d.output.substr(at, next == std::string::npos ? std::string::npos : next - at);
            const size_t start = name.size();
            BuiltObject built{field(object, "aiName"), textsIn(object)};
            objects[file + "\\" + lowerCase(object.substr(start, object.find('"', start) - start))] = built;
            at = next;
        }
    }
    ASSERT_FALSE(objects.empty());
    // What the game makes by name itself: the other players' figures of a
    // network game, by their colour and character, from the objects of
    // Internet.bres, and the anvil that Pim throws.
    for (const auto& [full, object] : objects)
        if (full.rfind("internet\\", 0) == 0)
            inPlay.insert(full);
    inPlay.insert("pim\\anvil");
    // What an object in play names is in play too, until nothing more comes.
    for (size_t before = 0; before != inPlay.size();) {
        before = inPlay.size();
        for (const auto& [full, object] : objects)
            if (inPlay.count(full))
                inPlay.insert(object.names.begin(), object.names.end());
    }

    RegisterAIFunctions();
    ASSERT_GT(AINameTable.count, 0);
    for (i32 i = 0; i < AINameTable.count; ++i) {
        const std::string ai = AINameTable.entries[i].name;
        std::vector<std::string> ofClass, played;
        for (const auto& [full, object] : objects)
            if (object.aiName == ai) {
                ofClass.push_back(full);
                if (inPlay.count(full))
                    played.push_back(full);
            }
        EXPECT_FALSE(played.empty()) << ai << ": no level brings an object of this class into play (objects of it: "
                                     << ofClass.size() << (ofClass.empty() ? "" : ", the first " + ofClass[0]) << ")";
    }
}
