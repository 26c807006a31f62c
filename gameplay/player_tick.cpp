#include "gameplay/player_tick.h"

#include "gameplay/camera.h"
#include "gameplay/command_line.h"
#include "gameplay/event_spawner.h"
#include "gameplay/game_loop.h"
#include "gameplay/player.h"
#include "gameplay/player_movement.h"
#include "platform/window.h"

void TickLocalPlayer(i32 player)
{
    Tplayer& p = LocalPlayer;
    if (IsNetServer && winIsMinimized()) {
        p.m_state = 1;
        p.m_blinkTicks = -70;
    } else
        p.m_state = 0;
    if (BackBufferClearCount > 0)
        UpdateCamera(player);
    UpdatePlayer(player);
    SpawnWindow window{p.m_spawnTileX, p.m_spawnTileY};
    UpdateSpawnWindow(p.m_x, p.m_y, window);
    p.m_spawnTileX = window.tileX;
    p.m_spawnTileY = window.tileY;
    UpdateCamera(player);
    if (LevelExitCounter != 0)
        for (MessageSlot& slot : p.m_messages)
            slot.id = 0;
}
