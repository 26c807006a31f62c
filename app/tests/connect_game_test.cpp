// ConnectGame fills every table of hooks through which a lower folder calls
// up into the game. A hook left at its default does the least the lower
// folder can do without the game, and nothing shows that it was forgotten
// (the input macro once recorded nothing for that reason): every member of
// every table must differ from its default once the game is wired.
#include "app/connect_game.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/loader_hooks.h"
#include "engine/macro.h"
#include "engine/sound_channels.h"
#include "engine/sprite_queue.h"
#include "gamedata/global_data.h"
#include "gameplay/framework_services.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_object.h"
#include "gameplay/multiplayer_services.h"
#include "multiplayer/session_notify.h"
#include "platform/startup.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts to the type of any member: an aggregate that can be built from n
// of these has (at least) n members.
struct AnyMember {
    template <class T>
    operator T() const;
};

template <class T, class... Seen>
constexpr std::size_t memberCount()
{
    if constexpr (requires { T{Seen{}..., AnyMember{}}; })
        return memberCount<T, Seen..., AnyMember>();
    else
        return sizeof...(Seen);
}

// Calls visit(member) for each member of the table in order, by binding
// them all: a member added to a table is visited without naming it here.
template <class T, class F>
void forEachMember(T& t, F visit)
{
    constexpr std::size_t n = memberCount<T>();
    static_assert(n >= 1 && n <= 32, "a table of 1 to 32 members");
    auto each = [&](auto&... m) { (visit(m), ...); };
#define MW_MEMBERS(N, ...)              \
    if constexpr (n == N) {             \
        auto& [__VA_ARGS__] = t;        \
        each(__VA_ARGS__);              \
    }
    MW_MEMBERS(1, a1)
    MW_MEMBERS(2, a1, a2)
    MW_MEMBERS(3, a1, a2, a3)
    MW_MEMBERS(4, a1, a2, a3, a4)
    MW_MEMBERS(5, a1, a2, a3, a4, a5)
    MW_MEMBERS(6, a1, a2, a3, a4, a5, a6)
    MW_MEMBERS(7, a1, a2, a3, a4, a5, a6, a7)
    MW_MEMBERS(8, a1, a2, a3, a4, a5, a6, a7, a8)
    MW_MEMBERS(9, a1, a2, a3, a4, a5, a6, a7, a8, a9)
    MW_MEMBERS(10, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10)
    MW_MEMBERS(11, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11)
    MW_MEMBERS(12, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12)
    MW_MEMBERS(13, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13)
    MW_MEMBERS(14, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14)
    MW_MEMBERS(15, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15)
    MW_MEMBERS(16, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16)
    MW_MEMBERS(17, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17)
    MW_MEMBERS(18, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18)
    MW_MEMBERS(19, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19)
    MW_MEMBERS(20, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20)
    MW_MEMBERS(21, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21)
    MW_MEMBERS(22, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22)
    MW_MEMBERS(23, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23)
    MW_MEMBERS(24, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24)
    MW_MEMBERS(25, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25)
    MW_MEMBERS(26, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26)
    MW_MEMBERS(27, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26, a27)
    MW_MEMBERS(28, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26, a27, a28)
    MW_MEMBERS(29, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26, a27, a28, a29)
    MW_MEMBERS(30, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26, a27, a28, a29, a30)
    MW_MEMBERS(31, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26, a27, a28, a29, a30, a31)
    MW_MEMBERS(32, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21,
               a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32)
#undef MW_MEMBERS
}

struct Member {
    std::size_t offset, size;
};

template <class T>
std::vector<Member> membersOf(T& table)
{
    std::vector<Member> members;
    forEachMember(table, [&](auto& member) {
        static_assert(std::is_trivially_copyable_v<std::remove_reference_t<decltype(member)>>);
        members.push_back({static_cast<std::size_t>(reinterpret_cast<const char*>(&member) -
                                                     reinterpret_cast<const char*>(&table)),
                           sizeof member});
    });
    return members;
}

// The members of the wired table that still hold what they held before
// ConnectGame, as "name member N (offset O)".
template <class T>
std::vector<std::string> leftAtDefault(const char* name, const T& before, T& wired)
{
    std::vector<std::string> same;
    const std::vector<Member> members = membersOf(wired);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto [offset, size] = members[i];
        if (std::memcmp(reinterpret_cast<const char*>(&before) + offset, reinterpret_cast<const char*>(&wired) + offset,
                        size) == 0)
            same.push_back(std::string(name) + " member " + std::to_string(i) + " (offset " + std::to_string(offset) +
                           ")");
    }
    return same;
}

// The tables, by the names they have in the sources.
const char* const kTables[] = {
    "platformHooks",     "loaderHooks",       "trainTrackHooks",  "displayHooks",    "desktopHooks",
    "spriteQueueHooks",  "effectsHooks",      "effectsPlayer",    "soundChannelHooks", "macroHooks",
    "gameDataHooks",     "objectServices",    "multiplayerServices", "frameworkServices", "frontEndServices",
    "sessionNotifications",
};

TEST(ConnectGame, FillsEveryMemberOfEveryTableWithTheGamesOwn)
{
    testing_support::ScopedOverride keep{platformHooks,   loaderHooks,       trainTrackHooks,     displayHooks,
                                         desktopHooks,    spriteQueueHooks,  effectsHooks,        effectsPlayer,
                                         soundChannelHooks, macroHooks,      gameDataHooks,       objectServices,
                                         multiplayerServices, frameworkServices, frontEndServices, sessionNotifications};
    const PlatformHooks platform = platformHooks;
    const LoaderHooks loader = loaderHooks;
    const TrainTrackHooks trains = trainTrackHooks;
    const DisplayHooks display = displayHooks;
    const DesktopHooks desktop = desktopHooks;
    const SpriteQueueHooks spriteQueue = spriteQueueHooks;
    const EffectsHooks effects = effectsHooks;
    const EffectsPlayerFields player = effectsPlayer;
    const SoundChannelHooks sound = soundChannelHooks;
    const MacroHooks macro = macroHooks;
    const GameDataHooks gameData = gameDataHooks;
    const ObjectServices objects = objectServices;
    const MultiplayerServices multiplayer = multiplayerServices;
    const FrameworkServices framework = frameworkServices;
    const FrontEndServices frontEnd = frontEndServices;
    const SessionNotifications session = sessionNotifications;

    ConnectGame();

    std::vector<std::string> same;
    std::set<std::string> compared;
    auto add = [&](const char* name, const auto& before, auto& wired) {
        compared.insert(name);
        const std::vector<std::string> found = leftAtDefault(name, before, wired);
        same.insert(same.end(), found.begin(), found.end());
    };
    add("platformHooks", platform, platformHooks);
    add("loaderHooks", loader, loaderHooks);
    add("trainTrackHooks", trains, trainTrackHooks);
    add("displayHooks", display, displayHooks);
    add("desktopHooks", desktop, desktopHooks);
    add("spriteQueueHooks", spriteQueue, spriteQueueHooks);
    add("effectsHooks", effects, effectsHooks);
    add("effectsPlayer", player, effectsPlayer);
    add("soundChannelHooks", sound, soundChannelHooks);
    add("macroHooks", macro, macroHooks);
    add("gameDataHooks", gameData, gameDataHooks);
    add("objectServices", objects, objectServices);
    add("multiplayerServices", multiplayer, multiplayerServices);
    add("frameworkServices", framework, frameworkServices);
    add("frontEndServices", frontEnd, frontEndServices);
    add("sessionNotifications", session, sessionNotifications);
    EXPECT_EQ(same, std::vector<std::string>{});
    // Every table of the list that the sources are held to below.
    EXPECT_EQ(compared, std::set<std::string>(std::begin(kTables), std::end(kTables)));
}

// The word of letters at `at` in the line ("" when there is none there).
std::string wordAt(const std::string& line, size_t at)
{
    size_t end = at;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end])))
        ++end;
    return line.substr(at, end - at);
}

// The name a line "extern TYPE NAME;" declares, when TYPE is a table of
// hooks (its name ends in Hooks, Services, Notifications or Fields).
std::string declaredTable(const std::string& line)
{
    if (!line.starts_with("extern "))
        return {};
    const std::string type = wordAt(line, 7);
    const std::string name = wordAt(line, 8 + type.size());
    const bool table = type.ends_with("Hooks") || type.ends_with("Services") || type.ends_with("Notifications") ||
                       type.ends_with("Fields");
    if (!table || name.empty() || line != "extern " + type + " " + name + ";")
        return {};
    return name;
}

// The tables held above are every table of hooks that a header of the game
// declares, and every table that ConnectGame fills: a new table is held to
// its real functions as soon as it exists.
TEST(ConnectGame, TheTablesHeldAreEveryTableDeclaredAndEveryTableFilled)
{
    const std::set<std::string> held(std::begin(kTables), std::end(kTables));
    const std::filesystem::path root = MW_SOURCE_DIR;

    std::set<std::string> declared;
    for (auto entry = std::filesystem::recursive_directory_iterator(root);
         entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->path().extension() != ".h")
            continue;
        std::istringstream lines(testing_support::readFile(entry->path()));
        for (std::string line; std::getline(lines, line);)
            if (std::string table = declaredTable(line); !table.empty())
                declared.insert(table);
    }
    EXPECT_EQ(declared, held);

    // The lines "    NAME = ..." of ConnectGame's body.
    const std::string wiring = testing_support::readFile(root / "app" / "connect_game.cpp");
    const size_t body = wiring.find("\nvoid ConnectGame()\n{");
    ASSERT_NE(body, std::string::npos);
    std::set<std::string> filled;
    std::istringstream lines(wiring.substr(body, wiring.find("\n}", body) - body));
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.starts_with("    ") ? wordAt(line, 4) : "";
        if (!name.empty() && line.compare(4 + name.size(), 3, " = ") == 0)
            filled.insert(name);
    }
    EXPECT_EQ(filled, held);
}

}  // namespace
