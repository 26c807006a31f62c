#include "framework/drive_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveManagerTest, FoldersGetABackslashAndAreAddedOnce)
{
    KGDriveManager::AddSearchPath("cd\\data");
    KGDriveManager::AddSearchPath("CD\\Data\\");
    KGDriveManager::AddSearchPath(".\\");
    EXPECT_EQ(KGDriveManager::SearchPaths(), (std::vector<std::string>{"cd\\data\\", ".\\"}));
}

}  // namespace
