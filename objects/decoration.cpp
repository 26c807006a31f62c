/*
 * Draws a level decoration that can blink on a timer and, when its base object's name contains
 * FIRE, hurts the player who touches it. Update first decides whether this tick is visible; a
 * hidden tick returns before the animation, the drawing and the contact test, so an unlit fire
 * cannot burn.
 */
#include "objects/decoration.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/player_state.h"
#include "objects/object_helpers.h"

#include <cstring>

namespace {

constexpr u16 kPropertyOnTime = 0;
constexpr u16 kPropertyOffTime = 1;

}  // namespace

void CNormal::Init()
{
    m_state = OBJECT_RUNNING;
    SetFrame(0);
    m_onTime = IntProperty(*this, kPropertyOnTime, m_onTime);
    m_offTime = IntProperty(*this, kPropertyOffTime, m_offTime);
}

void CNormal::Update(i32 index)
{
    bool shown = true;
    if (m_onTime != -1 || m_offTime != -1) {
        // With m_onTime 30 and m_offTime 10 the object shows while the timer is 0 to 29 and hides
        // from 30; at 40 the timer becomes -1, so the next step lands on 0.
        StepWrapped(m_timer, 1);
        if (m_timer >= i64{m_onTime} + m_offTime) {
            m_timer = -1;
            shown = false;
        } else if (m_timer >= m_onTime) {
            shown = false;
        }
    }
    const bool fire = m_baseObject && m_baseObject->name && std::strstr(m_baseObject->name->name, "FIRE");
    if (!shown) {
        if (fire)
            SetFrame(0);
        return;
    }
    AdvanceAnimation();
    DrawObject(index);
    Tplayer& player = LocalPlayer;
    if (!fire || !player.m_presence || player.m_invulnerableTicks != 0 || ObjectsOverlap(*this, player) == 0)
        return;
    // Only a character other than Pim who faces the fire and attacks puts it out of his way.
    const bool facesIt = (i64{m_x} - player.m_x) * player.m_facing > 0;
    if (!HasKind(player, CHARACTER_PIM) && Player::IsAttacking(&player) && facesIt)
        return;
    Player::Hurt(&player, index, 2);
}

void AINormal(i32 index)
{
    RunDoState(index);
}
