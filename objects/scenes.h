// The scripted scenes: the nurse, the television and the player's dance,
// which stores the player's record while he dances and puts it back after.
#pragma once

#include "gameplay/game_object.h"
#include "objects/object_class.h"

class Tplayer;

MW_OBJECT_CLASS(CTV, GameObject);
MW_OBJECT_CLASS(CNurse, GameObject);

void AITV(i32 index);

// One step of the dance that a film can starts (the player's m_dancing 1);
// the animation id the player shows.
i32 PlayerDanceStep(Tplayer* player);
