/*
 * Ranks the players by repeated selection: each row takes the best slot not yet shown, so four
 * passes order four slots without changing the input. It also formats times for the board.
 */
#include "frontend/net_ranking.h"

#include <cstdio>

NetRanking RankNetPlayers(const QMPlaySlot (&slots)[4], bool finalBoard)
{
    NetRanking ranking;
    bool shown[4] = {};
    for (NetBoardRow& row : ranking.rows) {
        i32 best = -1;
        for (i32 s = 0; s < 4; ++s) {
            if (!TakesPart(slots[s]) || shown[s])
                continue;
            const auto time = static_cast<i32>(finalBoard ? slots[s].totalTime : slots[s].time);
            const auto bestTime = best < 0 ? 0 : static_cast<i32>(finalBoard ? slots[best].totalTime : slots[best].time);
            // The strict comparison keeps the earlier slot on equal times.
            if (best < 0 || time < bestTime)
                best = s;
        }
        // Rows left over keep slot -1 and do not touch done.
        if (best < 0)
            continue;
        shown[best] = true;
        const QMPlaySlot& slot = slots[best];
        row.slot = best;
        row.time = finalBoard ? slot.totalTime : slot.time;
        row.items = finalBoard ? slot.totalItems : slot.items;
        // Adds the credit back: a time of 6000 with 2 items gives a raw time of 6600.
        row.raw = static_cast<i64>(row.time) + static_cast<i64>(kItemCredit) * row.items;
        row.finished = slot.finished != 0;
        if (!row.finished)
            ranking.done = false;
    }
    return ranking;
}

std::string FormatRaceTime(i64 t)
{
    char text[32];
    // For example, 12345 gives 2 minutes, 123 % 60 = 3 seconds and 45 hundredths: "02:03:45".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(t / 6000),
                  static_cast<long long>((t / 100) % 60), static_cast<long long>(t % 100));
    return text;
}
