// In every network level each player's film can in the heads-up panel has
// the colour of his seat in the lobby, in the palette of the level's tile
// set: the players know one another by it. Read from the built files through
// the engine's own loaders (forge dump).
#include "tests/e2e/x_display.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Rgb = std::array<int, 3>;

const fs::path kGame = fs::absolute("game");

std::string dumpOf(const fs::path& file)
{
    return e2e::output(std::string(MW_FORGE_BINARY) + " dump '" + file.string() + "' 2>&1");
}

// The numbers of the JSON array that follows `key` from `from` on, nested
// arrays flattened.
std::vector<int> numbersAfter(const std::string& json, const std::string& key, size_t from = 0)
{
    std::vector<int> out;
    size_t at = json.find("\"" + key + "\": [", from);
    if (at == std::string::npos)
        return out;
    at = json.find('[', at);
    int depth = 0;
    for (; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '[')
            ++depth;
        else if (c == ']' && --depth == 0)
            break;
        else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            char* end = nullptr;
            out.push_back(static_cast<int>(std::strtol(json.c_str() + at, &end, 10)));
            at = static_cast<size_t>(end - json.c_str()) - 1;
        }
    }
    return out;
}

// The text in double quotes after `key` from `from` on.
std::string textAfter(const std::string& text, const std::string& key, size_t from = 0)
{
    const size_t at = text.find(key, from);
    const size_t open = at == std::string::npos ? at : text.find('"', at + key.size());
    const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
    return close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
}

// The seats' colours in the lobby's art: the face of each seat, "use seat
// #RRGGBB" in its "I?slotup".
std::map<char, Rgb> lobbyColours()
{
    const std::string art = testing_support::readFile(fs::path(MW_SOURCE_DIR) / "data/gui/images/gz_chatroom.txt");
    std::map<char, Rgb> out;
    for (char seat : {'r', 'g', 'y', 'b'}) {
        const size_t block = art.find(std::string("canvas I") + seat + "slotup");
        const size_t face = block == std::string::npos ? block : art.find("use seat #", block);
        if (face == std::string::npos)
            continue;
        const unsigned long v = std::strtoul(art.c_str() + face + 10, nullptr, 16);
        out[seat] = {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    }
    return out;
}

// The palette entry that most of an image's pixels take, white and clear
// pixels left out.
int mostUsedIndex(const std::string& library, const std::string& image)
{
    std::map<int, int> uses;
    for (int p : numbersAfter(library, "pixels", library.find("\"name\": \"" + image + "\"")))
        if (p >= 0 && p != 255)
            ++uses[p];
    int best = -1;
    for (const auto& [index, count] : uses)
        if (best < 0 || count > uses[best])
            best = index;
    return best;
}

double distance(const Rgb& a, const Rgb& b)
{
    return std::sqrt(double((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                            (a[2] - b[2]) * (a[2] - b[2])));
}

TEST(NetworkHud, EachPlayersFilmCanHasTheColourOfHisSeatInTheLobby)
{
    const std::map<char, Rgb> lobby = lobbyColours();
    ASSERT_EQ(lobby.size(), 4u);
    const std::string library = dumpOf(kGame / "ingameinternet.res");
    std::map<std::string, std::vector<int>> palettes;  // by tile set
    for (const char* level : {"NDiningA", "NDomesA", "NKitchA", "NBowelsA", "NShipA"}) {
        const std::string set = textAfter(dumpOf(kGame / (std::string(level) + ".lvl")), "\"tileSet\":");
        ASSERT_FALSE(set.empty()) << level;
        if (!palettes.count(set))
            palettes[set] = numbersAfter(dumpOf(kGame / (set + ".til")), "palette");
    }
    for (const auto& [set, palette] : palettes) {
        ASSERT_EQ(palette.size(), 256u * 4) << set;
        for (const auto& [seat, colour] : lobby) {
            SCOPED_TRACE(set + ", the " + std::string(1, seat) + " seat");
            const int index = mostUsedIndex(library, std::string(1, seat) + "can");
            ASSERT_GE(index, 0);
            const Rgb can = {palette[4 * index], palette[4 * index + 1], palette[4 * index + 2]};
            // Nearer its own seat's colour than any other seat's, and no more
            // than a shade away from it.
            for (const auto& [other, otherColour] : lobby) {
                if (other != seat) {
                    EXPECT_LT(distance(can, colour), distance(can, otherColour)) << "entry " << index << " is nearer " << other;
                }
            }
            EXPECT_LE(distance(can, colour), 32.0) << "entry " << index << " is " << can[0] << " " << can[1] << " " << can[2];
        }
    }
}

}  // namespace
