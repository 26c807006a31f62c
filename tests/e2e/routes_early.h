// The scripted route through the first two worlds, the Bridge and First
// Class, as input-script lines that follow the game from level to level:
// each level and each scoreboard is a section that waits for the log line
// that opens it, so a level plays the same whether it was reached from the
// main menu, from the level before or from the command line.
//
// Tobbo runs right through every room. The same jumps serve every
// difficulty: the harder levels' spikes and extra crabs are jumped or, on
// the foredeck, run through while the ice cream keeps him invincible. In
// the first dining room he runs into the star door, plays the pantry
// against the clock, comes back out of the star door and runs on to the
// galley; both worlds' scoreboards
// are passed with Continue, the second one's into the Iceberg. A level's
// steps count from the moment Tobbo stands at its start.
#pragma once

#include "tests/e2e/route_script.h"

#include <string>
#include <vector>

namespace e2e {

// From the first level's loading line to the Iceberg's, at `difficulty`
// 'e', 'm' or 'h' (the letter of the levels' files).
inline std::vector<route::Section> earlyWorlds(char difficulty)
{
    using namespace route;
    const char d = difficulty;
    const Steps run = press("Left Shift", 400) + press("Right", 400);
    std::vector<Section> route;

    // The first deck: the spring throws him over the first gap; held from
    // before he lands, the jump key takes him over the spikes, and a longer
    // jump over the last gap and the crates behind it.
    route.push_back({loading(d, "BridgeA"), run + hold("Left Ctrl", 3300, 4100) + hold("Left Ctrl", 4600, 5100)});
    // The foredeck: the ice cream makes him invincible; the bouncer throws
    // him over the first gap, one jump takes the crates, and the spring and
    // the ice carry him on to the door.
    route.push_back({loading(d, "BridgeB"), run + hold("Left Ctrl", 7600, 7900)});
    route.push_back(scoreboard());
    // The dining room: over the tables and the crabs, into the star door.
    route.push_back({loading(d, "DiningA"), run + tapsAt("Left Ctrl", {1100, 2100, 3100, 4100})});
    // The pantry: over the spring to its exit before the time runs out.
    route.push_back(
        {loading(d, "DiningX"), press("Left Shift", 414) + press("Right", 414) + tapsAt("Left Ctrl", {914})});
    // Back in the dining room at the star door, which leads nowhere now: on
    // to its exit.
    route.push_back({loading(d, "DiningA"), run});
    // The galley: a short jump every 900 ms takes the crates, crabs,
    // spikes and the flooded floor.
    route.push_back({loading(d, "DiningB"),
                     run + tapsAt("Left Ctrl", {700, 1600, 2500, 3400, 4300, 5200, 6100, 7000, 7900, 8800}, 200)});
    route.push_back(scoreboard());
    return route;
}

inline std::string earlyWorldsRoute(char difficulty) { return route::scriptOf(earlyWorlds(difficulty)); }

}  // namespace e2e
