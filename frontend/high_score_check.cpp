// A local player's total score, and whether it earns a place in the
// high-score table.
#include "frontend/gui_manager.h"

#include "frontend/high_score_file.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

i32 HighScoreOf(const DataStore& table, int rank)
{
    const DataValue none = DataValue::FromString("");
    const DataValue& value = table.Get(kHighScoreSection, std::to_string(rank), none);
    if (value.Type() == DataType::Int)
        return value.AsInt();
    if (value.Type() != DataType::String)
        return 0;
    errno = 0;
    const long number = std::strtol(value.AsString().c_str(), nullptr, 10);
    if (errno == ERANGE || number > INT32_MAX)
        return INT32_MAX;
    return number < INT32_MIN ? INT32_MIN : static_cast<i32>(number);
}

int GetTotalScore(int player)
{
    if (NumLocalPlayers < 1)
        return 0;
    if (NumLocalPlayers == 1 || player == CurrentPlayer) {
        i64 total = 0;
        for (i32 score : LocalPlayer.m_levelScore)
            total += score;
        return static_cast<int>(total);
    }
    // The other player's results wait in his data store.
    const i32 current = CurrentPlayer;
    CurrentPlayer = player;
    i64 total = 0;
    if (const GlobalDataManager* data = GetGlobalData())
        for (int level = 0; level < kLevelSlots; ++level)
            total += data->Get("player", "levelscore" + std::to_string(level), DataValue::FromInt(0)).AsInt();
    CurrentPlayer = current;
    return static_cast<int>(total);
}

int CGuiManager::CheckHighScores()
{
    if (!m_highScores)
        m_highScores = new DataStore(kHighScoreFolder, kHighScoreFile);
    // Read at every check, so that a table saved since counts.
    m_highScores->LoadText(true);
    i32 lowest = INT32_MAX;
    for (int rank = 1; rank <= kHighScoreEntries; ++rank)
        lowest = std::min(lowest, HighScoreOf(*m_highScores, rank));
    int result = GetTotalScore(1) > lowest ? 1 : 0;
    if (NumLocalPlayers > 1 && GetTotalScore(2) > lowest)
        result += 2;
    return result;
}
