#include "objects/television.h"

#include "engine/level_data.h"
#include "engine/sprite_queue.h"
#include "gamedata/cd_player.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "host/paths.h"
#include "objects/object_helpers.h"
#include "platform/log.h"
#include "platform/window.h"

#include <optional>
#include <string>

namespace {

constexpr u16 kPropertyMovie = 286;
constexpr u16 kAnimationPlay = 4;
constexpr i32 kHoldTicks = 280;
constexpr i32 kIdleAfter = 280;

enum : u8 { STATE_INIT = 0, STATE_END = 3, STATE_WAITING = 1, STATE_PLAYING = 16 };

// Whether the movie's screen has handed control back, or the program is
// being closed meanwhile.
bool movieOver()
{
    return frontEndServices.GuiDone() || winQuitFlag || QuitReason == QUIT_PROGRAM;
}

// Plays the movie through the front end until it hands control back; false
// when it cannot be played. The name comes from the level and may only
// name a file of the game's folders.
bool playMovie(const char* name)
{
    const std::optional<std::string> file = host::confineToFolder(name);
    if (!file) {
        logPrintf("TV: movie name %s leaves the game's folders; nothing is played", name);
        return false;
    }
    StopCdMusic();
    if (!frontEndServices.PlayMovie(file->c_str(), true, true)) {
        logPrintf("TV: could not play movie %s", file->c_str());
        return false;
    }
    while (!movieOver())
        frontEndServices.RunGuiFrame();
    return true;
}

// The television goes and its event cell never spawns it again.
void endTelevision(i32 index)
{
    EventCell* cell = ObjectAt(index)->GetEventCell();
    DeleteGameObject(index);
    if (cell)
        cell->value |= kEventSpawned;
}

}  // namespace

void CTV::ReadMovieName()
{
    CopyPropertyText(*this, kPropertyMovie, m_movieName, sizeof m_movieName, "movie name");
}

bool CTV::Load(const std::string& recordName, File* file)
{
    ReadMovieName();
    m_state = STATE_WAITING;
    return GameObject::Load(recordName, file);
}

void CTV::PlayMovie(i32 index)
{
    const i32 step = AdvanceAnimation();
    DrawObject(index);
    if (!AnimationEnded(step) || !m_movieName[0])
        return;
    const bool played = playMovie(m_movieName);
    // The movie's frames may have run the front end for a long while; the
    // slot is left as the loop expects, free.
    endTelevision(index);
    if (played)
        frontEndServices.LeaveMenuVideoMode();
    LocalPlayer.m_scriptTicks = 0;
    LocalPlayer.m_idleTicks = kIdleAfter;
    PlayLevelMusic();
}

void AITV(i32 index)
{
    auto* tv = dynamic_cast<CTV*>(ObjectAt(index));
    if (!tv)
        return;
    switch (tv->m_state) {
    case STATE_INIT:
        tv->ReadMovieName();
        tv->m_state = STATE_WAITING;
        break;
    case STATE_WAITING: {
        tv->AdvanceAnimation();
        DrawObject(index);
        Tplayer& p = LocalPlayer;
        if (!PlayerInPlay() || ObjectsOverlap(p, *tv) == 0)
            break;
        tv->m_state = STATE_PLAYING;
        tv->SetAnimation(kAnimationPlay);
        p.m_speedX = p.m_speedY = 0;
        p.m_scriptTicks = kHoldTicks;
        p.m_facing = tv->m_facing;
        p.SetAnimation(ANIM_STAND);
        break;
    }
    case STATE_PLAYING:
        tv->PlayMovie(index);
        break;
    case STATE_END:
        endTelevision(index);
        break;
    default:
        break;
    }
}
