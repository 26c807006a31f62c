// The numbers the front end's screens share: the window and template ids of
// the screens, the done item, and the private messages.
#pragma once

#include "platform/types.h"

// The done or back item of every screen; Esc acts as it.
constexpr i32 kDoneItemId = 10000;

// A screen posts its chosen item to itself (lParam = the item) and acts on
// it when the message arrives; the second number is a second way out.
constexpr u32 kMsgScreenItem = 0x100C8;
constexpr u32 kMsgScreenItem2 = 0x100C9;

// The multiplayer session's notifications to the current screen.
constexpr u32 kMsgChatText = 0x100FA;       // lParam: the line
constexpr u32 kMsgPlayersChanged = 0x100FB;
constexpr u32 kMsgStartGame = 0x100FC;      // lParam: the level name, "" at the end of the game
constexpr u32 kMsgSlotsChanged = 0x100FD;

// Window ids of the screens; a screen built from "menu.ini" uses the same
// number as its template.
enum : i32 {
    kMainMenuId = 1000,
    kGameMenuId = 1001,
    kOptionsMenuId = 1002,
    kLocalNetScrId = 1003,
    kAboutScrId = 1004,
    kExitScrId = 1005,
    kHighScoreScrId = 1006,
    kSoundScrId = 1007,
    kLoadGameScrId = 1008,
    kHelpScrId = 1010,
    kDiffScrId = 1011,
    kGamePadScrId = 1012,
    kKeyBoardScrId = 1013,
    kZoneChatScrId = 1014,
    kScoreboardScrId = 1016,
    kFinalScoreboardScrId = 1017,
    kNetScoreboardScrId = 1020,
    kReplayScrId = 1019,
    kEndingScrId = 1021,
    kWaitScrId = 1022,
};
