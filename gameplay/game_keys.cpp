/*
 * Turns one key event a call, together with the held-key table and the player's input bits, into
 * actions on the game: menus, switches, the panel, pause, item choice, typed words and macro
 * recording. HandleGameKeys runs these in a fixed order on LocalPlayer, and opening a menu blocks
 * inside it until the front end is done. Typed characters pass from TypeGameKey through
 * KeyCharacter into the shared TypedKeys buffer, which is matched against the word list after each
 * letter or digit that follows the prefix. Words that end the level do so by setting QuitReason,
 * which the game loop tests after its pass.
 */
#include "gameplay/game_keys.h"

#include "engine/display.h"
#include "engine/level_info.h"
#include "engine/macro.h"
#include "engine/name_table.h"
#include "gamedata/cd_player.h"
#include "gamedata/data_store.h"
#include "gamedata/data_value.h"
#include "gamedata/global_data.h"
#include "gameplay/command_line.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_object.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/input_bindings.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/stored_sums.h"
#include "host/win_defs.h"
#include "platform/input.h"
#include "platform/window.h"

#include <cstring>

i32 DebugOverlayLevel = 0;
u8 PauseKeyLatch = 0;
TypedWord TypedKeys;

namespace {

constexpr i32 kSwitchAICode = 16;
constexpr i32 kSwitchReachSq = 32 * 32;
// Set in the event of a key release, so a comparison with a plain key code matches presses only.
constexpr u16 kKeyReleased = 0x8000;
constexpr char kPrefix[2] = {'k', 'v'};
constexpr i16 kFullEnergy = 12;

struct MenuKey {
    u16 key;
    i32 mode;
};
constexpr MenuKey kMenuKeys[] = {
    {VK_ESCAPE, GAME_MENU_MAIN},
    {VK_F1, GAME_MENU_HELP},
    {VK_F9, GAME_MENU_START_OVER},
    {VK_F10, GAME_MENU_EXIT},
};

// Runs the in-game screen until the front end hands control back.
void runGameMenu(i32 mode)
{
    StopCdMusic();
    frontEndServices.ShowGameMenu(mode);
    // The quit flag is tested too, or closing the window inside a menu would leave this loop
    // waiting for the front end.
    while (!frontEndServices.GuiDone() && !winQuitFlag)
        frontEndServices.RunGuiFrame();
    frontEndServices.LeaveMenuVideoMode();
    BackBufferClearCount = 4;
    // A network level's timer is the race time the others see and the
    // boards rank by: it runs on through the menu.
    if (QuitReason == QUIT_PLAYING && !GetMPlay()->m_inSession)
        ResetLevelTimer();
    PlayLevelMusic();
}

i32 heldY(const Tplayer& p)
{
    // The high four bits hold a signed number: 0xF0 gives 15, which becomes -1, and 0x10 gives 1.
    const i32 nibble = p.InputBits[0] >> 4;
    return nibble >= 8 ? nibble - 16 : nibble;
}

void triggerNearbySwitch(Tplayer& p)
{
    if (heldY(p) != -1 || !UpReleasedLatch)
        return;
    // Codes count from 1, so code 16 is entry 15. Without a switch function no search is made.
    const AIFunction switchAI = AINameTable.ValueAt(kSwitchAICode - 1);
    const i32 slot = switchAI ? FindNearestObject(p.m_x, p.m_y, kSwitchReachSq, switchAI) : -1;
    if (slot > 0) {
        objectServices.TriggerSwitch(ObjectAt(slot));
        // While the latch stays clear, holding the key cannot trigger the switch again on the next
        // tick.
        UpReleasedLatch = 0;
    }
}

// Each press of Pause toggles its table entry; each change toggles the pause.
void watchPauseKey()
{
    const bool down = winKeyDown[VK_PAUSE] != 0;
    if (down != (PauseKeyLatch != 0)) {
        GamePaused = !GamePaused;
        PauseKeyLatch = down ? 1 : 0;
    }
}

void selectItem(Tplayer& p, u16 key)
{
    if (PlayerCount != 1)
        return;
    // Item 0 needs no stock, the others do: '3' picks item 2 only if m_itemCount[2] is above 0.
    if (key == '1')
        p.m_selectedItem = 0;
    else if (key >= '2' && key <= '9' && p.m_itemCount[key - '1'] > 0)
        p.m_selectedItem = key - '1';
}

void clearTyped()
{
    TypedKeys = {};
}

void skipLevel(Tplayer& p)
{
    if (p.m_subState == 3) {
        p.m_subState = 5;
        SetHudFlag(0);
        p.m_pathMode = 0;
        p.m_animLock = 0;
    }
    for (u8* state : {&p.m_bonusState, &p.m_detourState}) {
        if (*state == 3)
            *state = 0;
        else if (*state == 1)
            *state = 2;
    }
    QuitReason = QUIT_LEVEL_COMPLETE;
    std::strncpy(CurrentLevelName, LevelInfoBlock.nextLevelName(), sizeof CurrentLevelName - 1);
    // strncpy writes no terminator when the name fills the space it is given.
    CurrentLevelName[sizeof CurrentLevelName - 1] = '\0';
}

// Empties the energy of a living player but adds a life first: energy 5 with 2 lives becomes 0
// with 3, and the function returns there. The game-over flag is reached with no lives left or with
// player number 0.
void rewind(Tplayer& p)
{
    if (p.m_playerNumber) {
        if (p.m_health > 0)
            ++p.m_lives;
        p.m_health = 0;
    }
    if (p.m_playerNumber && p.m_lives > 0)
        return;
    if (DataStore* store = GetGlobalData())
        store->Set("game", "over", DataValue::FromBool(true));
    if (NumLocalPlayers > 1) {
        QuitReason = QUIT_LEVEL_COMPLETE;
        HotSeatChange = 1;
    }
}

void actOnWord(Tplayer& p)
{
    static constexpr const char* kWords[] = {"kvmedkit", "kvbody", "kvskip", "kvrewind", "kvstat"};
    i32 word = -1;
    for (i32 i = 0; i < 5 && word < 0; ++i)
        if (NamesMatch(TypedKeys.text, kWords[i]))
            word = i;
    if (word < 0)
        return;
    // Emptied on a match, so a word has to be typed again, prefix included, to act twice.
    clearTyped();
    if (p.m_playerNumber)
        StepWrapped(p.m_typedKeys, 1);
    switch (word) {
    case 0: p.m_health = kFullEnergy; break;
    case 1: p.m_lives = 100; break;
    case 2: skipLevel(p); break;
    case 3: rewind(p); break;
    default:
        DebugOverlayLevel = DebugOverlayLevel ? 0 : 2;
        p.m_hudShown = DebugOverlayLevel == 0 ? 1 : 0;
        break;
    }
}

void append(char c)
{
    // With 31 characters in, further ones are dropped, which keeps the last byte for the
    // terminator.
    if (TypedKeys.count < kTypedWordCapacity) {
        TypedKeys.text[TypedKeys.count++] = c;
        TypedKeys.text[TypedKeys.count] = '\0';
    }
}

void restartAsPrefix()
{
    clearTyped();
    append(kPrefix[0]);
    append(kPrefix[1]);
}

void removeLast()
{
    if (TypedKeys.count)
        TypedKeys.text[--TypedKeys.count] = '\0';
}

bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

char KeyCharacter(u16 key)
{
    // Letters come out in lower case whatever Shift does, the case in which the words are listed.
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(key - 'A' + 'a');
    if ((key >= '0' && key <= '9') || key == ' ')
        return static_cast<char>(key);
    switch (key) {
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PLUS: return '+';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_PERIOD: return '.';
    default: return 0;
    }
}

void TypeGameKey(u16 keyEvent)
{
    // Releases and keys without a character leave the buffer alone.
    if (keyEvent == 0 || (keyEvent & kKeyReleased))
        return;
    if (keyEvent == VK_BACK) {
        removeLast();
        return;
    }
    const char c = KeyCharacter(keyEvent);
    // The first two characters may be 'k' or 'v' in either order: "kk" is accepted, and a
    // following 'v' turns it into "kv" through restartAsPrefix. Another character clears the
    // buffer, as does each one during a network session.
    if (TypedKeys.count < 2) {
        if (!c)
            return;
        if ((c == kPrefix[0] || c == kPrefix[1]) && !GetMPlay()->m_inSession)
            append(c);
        else
            clearTyped();
        return;
    }
    if (c == ' ' || keyEvent == VK_RETURN) {
        clearTyped();
        return;
    }
    if (!isLetterOrDigit(c))
        return;
    // A new prefix inside a half-typed word starts over: "kvsk" and then 'v' leaves "kv".
    if (c == kPrefix[1] && TypedKeys.text[TypedKeys.count - 1] == kPrefix[0])
        restartAsPrefix();
    else
        append(c);
    actOnWord(LocalPlayer);
}

void HandleGameKeys(i32 player)
{
    Tplayer& p = LocalPlayer;
    const u16 key = winGetKeyEvent();
    // Comes before triggerNearbySwitch, which looks at InputBits.
    ReadPlayerInput(player);
    if (frontEndServices.GuiManagerExists())
        for (const MenuKey& menu : kMenuKeys)
            if (key == menu.key)
                runGameMenu(menu.mode);
    triggerNearbySwitch(p);
    if (key == VK_F8)
        p.m_hudShown = 1 - p.m_hudShown;
    watchPauseKey();
    selectItem(p, key);
    TypeGameKey(key);
    // Each player of each tick gets a separate frame number: with two players, player 1 at tick 10
    // is frame 21.
    if (MacroRecording)
        RecordMacroFrame(player, PlayerCount * static_cast<i32>(GameTicks) + player);
}
