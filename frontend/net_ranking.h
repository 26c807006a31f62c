// The network scoreboard's ranking: the seated players by their time for the
// board (the level's time, or the match's total on the final board), the
// fastest first and on equal times the lower slot, with their items and the
// time before the 3-second credit per item. A player who sits out the level
// (seated while it was under way) is not on its board.
#pragma once

#include "gameplay/multiplayer_services.h"

#include <string>

constexpr i32 kItemCredit = 300;  // hundredths of a second per item

struct NetBoardRow {
    i32 slot = -1;  // -1: an empty row
    u32 time = 0;   // the time for the board, after the credit
    u32 items = 0;
    i64 raw = 0;    // time + the credit for the items
    bool finished = false;
};

struct NetRanking {
    NetBoardRow rows[4];
    // Every seated player's row shows a finished player.
    bool done = true;
};

NetRanking RankNetPlayers(const QMPlaySlot (&slots)[4], bool finalBoard);

// Hundredths of a second as "mm:ss:hh" (minutes not cut to two digits).
std::string FormatRaceTime(i64 hundredths);
