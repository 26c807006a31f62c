// A local player's total score, and whether it earns a place in the
// high-score table.
#include "frontend/gui_manager.h"

#include "frontend/high_score_file.h"
#include "frontend/player_results.h"
#include "gamedata/data_store.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <algorithm>
#include <climits>

int GetTotalScore(int player)
{
    if (NumLocalPlayers < 1)
        return 0;
    // The other player's results wait in his data store.
    const bool fromStore = NumLocalPlayers > 1 && player != CurrentPlayer;
    return PlayerScoreUpTo(kLevelSlots - 1, fromStore, player);
}

int CGuiManager::CheckHighScores()
{
    // The table is read at the first check of the run only. A missing file,
    // or one that cannot be read, leaves every entry at 0, so that any
    // positive total qualifies; a damaged one counts with what it holds.
    if (!m_highScores) {
        m_highScores = new DataStore(kHighScoreFolder, kHighScoreFile);
        m_highScores->LoadText(true);
    }
    i32 lowest = INT32_MAX;
    for (int rank = 1; rank <= kHighScoreEntries; ++rank)
        lowest = std::min(lowest, HighScoreOf(*m_highScores, rank));
    int result = GetTotalScore(1) > lowest ? 1 : 0;
    if (NumLocalPlayers > 1 && GetTotalScore(2) > lowest)
        result += 2;
    return result;
}
