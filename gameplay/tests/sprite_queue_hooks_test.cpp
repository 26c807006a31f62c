#include "engine/debug_overlay.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gameplay/player.h"
#include "gameplay/sprite_queue_hooks.h"
#include "platform/video.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

// The queue places sprites in the local player's camera, and only while he
// has a number and takes part.
TEST(SpriteQueueHooks, TheQueueFollowsTheLocalPlayer)
{
    testing_support::ScopedOverride keep(spriteQueueHooks);
    spriteQueueHooks = GameSpriteQueueHooks();
    const u8 image[20] = {};  // a 0x0 image: header, then its pixel data
    AnimFrame frame{};
    frame.image = image + 16;
    vidGameWidth = 640;
    vidGameHeight = 480;
    LocalPlayer.CameraX = 1000 << 16;
    LocalPlayer.CameraY = 2000 << 16;
    LocalPlayer.m_playerNumber = 1;
    LocalPlayer.m_x = 1234 << 16;

    for (i32 presence : {0, 2}) {
        LocalPlayer.m_presence = presence;
        ResetSpriteQueue();
        DrawSprite(1100 << 16, 2050 << 16, 3, 1, SPRITE_PLAIN, 0, &frame);
        ASSERT_EQ(SpriteQueueCount, presence ? 1 : 0);
    }
    EXPECT_EQ(SpriteQueue[0].x, 100);
    EXPECT_EQ(SpriteQueue[0].y, 50);

    DrawObject(1);  // no object table: nothing to draw
    EXPECT_EQ(SpriteQueueCount, 1);

    EXPECT_EQ(PlayerDebugState().x, 1234 << 16);

    ResetSpriteQueue();
    LocalPlayer.m_presence = 0;
    LocalPlayer.m_playerNumber = 0;
}
