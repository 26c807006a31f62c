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
        return press("Right", 744) + hold("Left Ctrl", 2644, 2944) + hold("Left Ctrl", 5644, 5944) +
               hold("Space", 8734, 8834) + hold("Space", 9534, 9634) + hold("Space", 12564, 12664) +
               hold("Space", 13364, 13464) + hold("Up", 15234, 15334) + hold("Up", 17064, 17164) +
               hold("Up", 17974, 18074) + hold("Up", 18894, 18994) + Steps{{21734, "keyup Right"}};
    return press("Right", 744) + hold("Left Ctrl", 2644, 2944) + hold("Left Ctrl", 5644, 5944) +
           hold("Space", 8734, 8834) + hold("Space", 12564, 12664) + hold("Up", 14534, 14634) +
           hold("Up", 16364, 16464) + hold("Up", 17274, 17374) + hold("Up", 18194, 18294) +
           Steps{{21034, "keyup Right"}};
}

// From the hold's checkpoint flag over the gap to the exit, timed from the
// moment Pim stands at the flag: back from the sea, or at the start of a
// turn that resumes there.
inline route::Steps holdFromTheFlag() { return route::press("Right", 700) + route::hold("Left Ctrl", 1450, 1750); }

// The hold in one go: when Pim stands at the flag again after his fall.
inline route::Section theHold(char difficulty)
{
    const int backAtTheFlag = difficulty == 'h' ? 29734 : 29034;
    return {route::loading(difficulty, "icea"),
            holdToTheSea(difficulty) + route::later(holdFromTheFlag(), backAtTheFlag)};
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
    route.push_back({loading(d, "icec"), press("Left", 1600)});
    // The gun deck: the anvil breaks the clam; jumps over the fish's gap
    // and the cannon, to the door that leads back up.
    route.push_back({loading(d, "icez"), press("Right", 700) + hold("Left Ctrl", 3800, 4100) +
                                             hold("Left Ctrl", 6200, 6400) + taps("Space", 1000, 1800, 700, 100) +
                                             hold("Space", 5000, 5100)});
    // The poop deck again, from its second door: the anvil beats crabs,
    // gulls and monkeys on the way to the exit, which ends the Iceberg.
    // On hard they take two anvils each: Pim throws faster and on to the
    // crab at the exit.
    if (d == 'h')
        route.push_back({loading(d, "icec"), press("Right", 700) + taps("Space", 1000, 10501, 500, 80)});
    else
        route.push_back({loading(d, "icec"), press("Right", 700) + taps("Space", 1000, 8701, 700, 100)});
    route.push_back(scoreboard());

    // Drovel in his parka: the anvil at him, a stomp, then over the crate
    // at the end of his beat to the exit.
    route.push_back({loading(d, "setsb"), hold("Right", 500, 3200) + hold("Left Ctrl", 1400, 1650) +
                                              taps("Space", 3300, 14000, 1000, 100) + press("Right", 15000) +
                                              taps("Left Ctrl", 15100, 18000, 900, 250)});
    // The hard levels' bosses take half the damage of the medium ones and
    // twice the stomps and blows; the easy and medium runs have left their
    // levels before these longer fights would end.
    const bool hard = d == 'h';
    // Blorvin: jumps onto his head as he comes.
    const int blorvin = hard ? 24000 : 12000;
    route.push_back({loading(d, "setsa"), hold("Right", 500, 4500) + taps("Left Ctrl", 4600, blorvin, 900, 250) +
                                              press("Right", blorvin + 1000)});
    // The director: stomps, whenever he leaps or not.
    const int director = hard ? 30000 : 28000;
    route.push_back({loading(d, "setsc"), hold("Right", 500, 3300) + taps("Left Ctrl", 3500, director, 900, 250) +
                                              press("Right", director + 500)});
    // Hobrik: Lummo jumps his charge, runs after him to the arena's wall
    // and strikes him while he is dazed there, then leaves by the left.
    // On hard four blows take only half his health, and no more land until
    // he charges again: Lummo walks left until Hobrik charges once more,
    // jumps him, and follows him to the left wall, stopping short of it so
    // that Hobrik, back on his feet, charges him to the right (the daze at
    // the left wall is too short for the blows); Lummo jumps that charge
    // too, follows him to the right wall and strikes him there.
    const Steps hobrik = hold("Left", 3500, 6000) + hold("Left Ctrl", 9700, 10000) + hold("Left Shift", 11900, 12600) +
                         hold("Right", 11900, 12800) + taps("Space", 12850, 15900, 320, 80);
    if (hard)
        route.push_back({loading(d, "setsd"), hobrik + hold("Left", 16400, 17700) + hold("Left Ctrl", 18550, 18850) +
                                                  hold("Left", 19720, 21300) + hold("Left Ctrl", 23560, 23860) +
                                                  hold("Right", 24290, 27500) + taps("Space", 27550, 30600, 320, 80) +
                                                  press("Left", 31100)});
    else
        route.push_back({loading(d, "setsd"), hobrik + press("Left", 16400)});
    // Mad Drovel in low gravity: Pim walks at him throwing his anvil, which
    // drives him off and strikes him as he goes. On hard Pim throws every
    // 400 ms: Mad Drovel charges Pim between two throws, and the anvil
    // strikes him as he backs off. On hard, here and in the crane's hall,
    // the throws and strikes stop before Pim reaches the exit: any still
    // due then would go on into the next screen.
    route.push_back({loading(d, "spaceb"), press("Right", 500) + (hard ? taps("Space", 1500, 9001, 400, 80)
                                                                       : taps("Space", 2500, 11500, 300, 80))});
    // The space crane: struck from right below it on the way to the exit.
    route.push_back({loading(d, "spacea"), press("Right", 3200) + taps("Space", 3300, hard ? 9300 : 12000, 350, 80)});
    route.push_back(scoreboard());
    return route;
}

// The route from the Iceberg's first level to the Movie Sets' scoreboard
// and its Continue.
inline std::vector<route::Section> lateWorlds(char difficulty)
{
    return std::vector<route::Section>{theHold(difficulty)} + pastTheHold(difficulty);
}

inline std::string lateWorldsRoute(char difficulty) { return route::scriptOf(lateWorlds(difficulty)); }

}  // namespace e2e
