// The scripted route through the last two worlds, the Iceberg and the Movie
// Sets, as input-script lines that follow the game from level to level: each
// level and each scoreboard is a section that waits for the log line that
// opens it ("after ..."), so the route plays the same from the Iceberg's
// first level named on the command line as after the First Class's
// scoreboard.
//
// Pim crosses the hold (he falls into the sea past the checkpoint flag and
// comes back at it), walks back through the poop deck's second door down to
// the gun deck and comes up again, and beats the poop deck's enemies on his
// way to its exit; the Iceberg's scoreboard is passed with Continue. In the
// Movie Sets every boss is beaten (Drovel in his parka, Blorvin, the
// director, Hobrik, Mad Drovel in the space station's stunt hall, the space
// crane) and the Movie Sets' scoreboard is passed with Continue, which leads
// to the ending.
#pragma once

#include "tests/e2e/route_script.h"

#include <string>
#include <vector>

namespace e2e {

// The hold: onto the step, over the crate, the anvil at the guard ahead
// and at the one in the tunnel, the lever of the first door and the gate's
// three levers; on past the flag, into the sea. On hard the guards take two
// anvils each, and Pim reaches the door's lever that much later.
inline route::Steps holdToTheSea(char difficulty)
{
    using namespace route;
    if (difficulty == 'h')
        return press("Right", 644) + hold("Left Ctrl", 2544, 2844) + hold("Left Ctrl", 5544, 5844) +
               hold("Space", 8634, 8734) + hold("Space", 9434, 9534) + hold("Space", 12464, 12564) +
               hold("Space", 13264, 13364) + hold("Up", 15134, 15234) + hold("Up", 16964, 17064) +
               hold("Up", 17874, 17974) + hold("Up", 18794, 18894) + Steps{{21634, "keyup Right"}};
    return press("Right", 644) + hold("Left Ctrl", 2544, 2844) + hold("Left Ctrl", 5544, 5844) +
           hold("Space", 8634, 8734) + hold("Space", 12464, 12564) + hold("Up", 14434, 14534) +
           hold("Up", 16264, 16364) + hold("Up", 17174, 17274) + hold("Up", 18094, 18194) +
           Steps{{20934, "keyup Right"}};
}

// From the hold's checkpoint flag over the gap to the exit, timed from the
// moment Pim stands at the flag: brought back from the sea, or placed there
// at the start of a turn that resumes there.
inline route::Steps holdFromTheFlag() { return route::press("Right", 600) + route::hold("Left Ctrl", 1350, 1650); }

// The hold in one go: into the sea, and on from the flag once the fall has
// brought Pim back there; he waits at the flag for a while first.
inline std::vector<route::Section> theHold(char difficulty)
{
    constexpr int kWaitAtTheFlag = 4862;  // ms from the line of his return
    return {{route::loading(difficulty, "icea"), holdToTheSea(difficulty)},
            {"Warping to beginning", route::later(holdFromTheFlag(), kWaitAtTheFlag)}};
}

// The route past the hold, from the poop deck to the Movie Sets'
// scoreboard and its Continue, at `difficulty` 'e', 'm' or 'h' (the letter
// of the levels' files).
inline std::vector<route::Section> pastTheHold(char difficulty)
{
    using namespace route;
    const char d = difficulty;
    std::vector<Section> route;

    // The poop deck: back through the door behind the start, down to the
    // gun deck.
    route.push_back({loading(d, "icec"), press("Left", 1514)});
    // The gun deck: the anvil breaks the clam; jumps over the fish's gap
    // and the cannon, to the door that leads back up.
    route.push_back({loading(d, "icez"), press("Right", 614) + hold("Left Ctrl", 3714, 4014) +
                                             hold("Left Ctrl", 6114, 6314) + taps("Space", 914, 1714, 700, 100) +
                                             hold("Space", 4914, 5014)});
    // The poop deck again, from its second door: the anvil beats crabs,
    // gulls and monkeys on the way to the exit, which ends the Iceberg.
    // On hard they take two anvils each: Pim throws faster and on to the
    // crab at the exit.
    if (d == 'h')
        route.push_back({loading(d, "icec"), press("Right", 614) + taps("Space", 914, 10415, 500, 80)});
    else
        route.push_back({loading(d, "icec"), press("Right", 614) + taps("Space", 914, 8615, 700, 100)});
    route.push_back(scoreboard());

    // Drovel in his parka: the anvil at him, a stomp, then over the crate
    // at the end of his beat to the exit.
    route.push_back({loading(d, "setsb"), hold("Right", 414, 3114) + hold("Left Ctrl", 1314, 1564) +
                                              taps("Space", 3214, 13914, 1000, 100) + press("Right", 14914) +
                                              taps("Left Ctrl", 15014, 17914, 900, 250)});
    // The hard levels' bosses take half the damage of the medium ones and
    // twice the stomps and blows; the easy and medium runs have left their
    // levels before these longer fights would end.
    const bool hard = d == 'h';
    // Blorvin: jumps onto his head as he comes.
    const int blorvin = hard ? 23914 : 11914;
    route.push_back({loading(d, "setsa"), hold("Right", 414, 4414) + taps("Left Ctrl", 4514, blorvin, 900, 250) +
                                              press("Right", blorvin + 1000)});
    // The director: stomps, whenever he leaps or not.
    const int director = hard ? 29914 : 27914;
    route.push_back({loading(d, "setsc"), hold("Right", 414, 3214) + taps("Left Ctrl", 3414, director, 900, 250) +
                                              press("Right", director + 500)});
    // Hobrik: Lummo jumps his charge, runs after him to the arena's wall
    // and strikes him while he is dazed there, then leaves by the left.
    // On hard four blows take only half his health, and no more land until
    // he charges again: Lummo walks left until Hobrik charges once more,
    // jumps him, and follows him to the left wall, stopping short of it so
    // that Hobrik, back on his feet, charges him to the right (the daze at
    // the left wall is too short for the blows); Lummo jumps that charge
    // too, follows him to the right wall and strikes him there.
    const Steps hobrik = hold("Left", 3414, 5914) + hold("Left Ctrl", 9614, 9914) + hold("Left Shift", 11814, 12514) +
                         hold("Right", 11814, 12714) + taps("Space", 12764, 15814, 320, 80);
    if (hard)
        route.push_back({loading(d, "setsd"), hobrik + hold("Left", 16314, 17614) + hold("Left Ctrl", 18464, 18764) +
                                                  hold("Left", 19634, 21214) + hold("Left Ctrl", 23474, 23774) +
                                                  hold("Right", 24204, 27414) + taps("Space", 27464, 30514, 320, 80) +
                                                  press("Left", 31014)});
    else
        route.push_back({loading(d, "setsd"), hobrik + press("Left", 16314)});
    // Mad Drovel in low gravity: Pim walks at him throwing his anvil, which
    // drives him off and strikes him as he goes. On hard Pim throws every
    // 400 ms: Mad Drovel charges Pim between two throws, and the anvil
    // strikes him as he backs off. On hard, here and in the crane's hall,
    // the throws and strikes stop before Pim reaches the exit: any still
    // due then would go on into the next screen.
    route.push_back({loading(d, "spaceb"), press("Right", 414) + (hard ? taps("Space", 1414, 8915, 400, 80)
                                                                       : taps("Space", 2414, 11414, 300, 80))});
    // The space crane: struck from right below it on the way to the exit.
    route.push_back({loading(d, "spacea"), press("Right", 3114) + taps("Space", 3214, hard ? 9214 : 11914, 350, 80)});
    route.push_back(scoreboard());
    return route;
}

// The route from the Iceberg's first level to the Movie Sets' scoreboard
// and its Continue.
inline std::vector<route::Section> lateWorlds(char difficulty)
{
    return theHold(difficulty) + pastTheHold(difficulty);
}

inline std::string lateWorldsRoute(char difficulty) { return route::scriptOf(lateWorlds(difficulty)); }

}  // namespace e2e
