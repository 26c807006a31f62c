/*
 * Fills the platform's hook variables and runs the connect functions of the objects, the
 * multiplayer session, the framework and the front end, before the platform starts.
 */
#include "frontend/connect_game.h"

#include "framework/connect.h"
#include "frontend/connect.h"
#include "gameplay/app_info.h"
#include "gameplay/main_prog.h"
#include "gameplay/stored_files.h"
#include "multiplayer/qmplay.h"
#include "objects/connect.h"
#include "platform/startup.h"

void ConnectGame()
{
    platformAppInfo = &GameAppInfo;
    winIsStoredFileName = IsStoredFileName;
    ConnectObjects();
    ConnectMultiplayer();
    ConnectFramework();
    ConnectFrontEnd();
    platformMainProg = MainProg;
    platformCopyCheck = GameCopyCheck;
}
