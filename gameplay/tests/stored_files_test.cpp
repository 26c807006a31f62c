/*
 * Checks which names IsStoredFileName accepts: case doesn't matter, and a savegame needs log or a
 * whole number, which may be negative, after the dot.
 */
#include "gameplay/stored_files.h"

#include <gtest/gtest.h>

TEST(StoredFiles, AreTheConfigurationTheSavesTheHighScoresAndTheMacros)
{
    for (const char* name : {"Mirthwick.cfg", "MIRTHWICK.CFG", "savegame.log", "savegame.0", "SaveGame.12",
                             "savegame.-1", "hscore.log", "EBRIDGEA.Q7M", "x.q7m"})
        EXPECT_TRUE(IsStoredFileName(name)) << name;
    for (const char* name : {"Mirthwick.log", "savegame.", "savegame.-", "savegame.1a", "savegame.1.bak",
                             "Mirthwick.cfg.damaged", "q7m", ".q7", "run.log", ""})
        EXPECT_FALSE(IsStoredFileName(name)) << name;
    // A null name is answered with false.
    EXPECT_FALSE(IsStoredFileName(nullptr));
}
