// Placeholder until the player's contacts land: nothing touches the player.
#include "gameplay/player_contacts.h"

#include "gameplay/game_object.h"

void CheckPlayerContact(i32) {}
i32 OnPlayerContact(i32, i32, i32)
{
    return 0;
}
void AwardScore(i32, i32) {}
void CollidePlayerScenery(i32, i32, i32) {}
void GetObjectHotspot(GameObject* object, i32, i32* x, i32* y)
{
    *x = object->m_x;
    *y = object->m_y;
}

namespace Player {
void Hurt(Tplayer*, i32, i16) {}
}
