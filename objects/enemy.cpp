#include "objects/enemy.h"

#include "engine/base_object.h"
#include "engine/name_table.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"

#include <cstring>

namespace {

constexpr i32 kPushSpeed = 4 * 65536;

// The player's attack animations.
bool isAttacking(const Tplayer& player)
{
    return player.m_animId == 14 || player.m_animId == 23 || player.m_animId == 35;
}

constexpr u16 kFallingAnimation = 15;

}  // namespace

void CEnemy::OnTouchPlayer(Tplayer* player)
{
    if (m_state == 3) {
        PushPlayer(player);
        return;
    }
    if (isAttacking(*player)) {
        const bool inFront = i64{m_x - player->m_x} * player->m_facing > 0;
        if (IsProtected() || !inFront)
            HurtPlayer(player);
        else
            OnHit(player);
        return;
    }
    if (player->m_animId == kFallingAnimation) {
        if (!IsProtected())
            OnJumpedOn(player);
        else if (!m_baseObject || !m_baseObject->name || std::strcmp(m_baseObject->name->name, "Fish") != 0)
            HurtPlayer(player);
        return;
    }
    if (player->m_invulnerableTicks) {
        PushPlayer(player);
        return;
    }
    if (!IsDangerous())
        return;
    if (m_state == 22)
        HurtPlayer(player);
    else
        Collide(player, true);
}

void CEnemy::HitByPlayer()
{
    OnHit(&LocalPlayer);
}

void CEnemy::OnJumpedOn(Tplayer* player)
{
    if (CanBeStomped(player))
        OnStomped(player);
    else if (IsDangerous() && player->m_invulnerableTicks == 0)
        HurtPlayer(player);
    else
        PushPlayer(player);
}

void CEnemy::HurtPlayer(Tplayer* player)
{
    if (player->m_invulnerableTicks == 0)
        Player::Hurt(player, m_index, static_cast<i16>(m_damage));
}

void CEnemy::PushPlayer(Tplayer* player)
{
    if (m_x > player->m_x)
        player->m_speedX = -kPushSpeed;
    else if (m_x < player->m_x)
        player->m_speedX = kPushSpeed;
}

bool CEnemy::CanBeStomped(Tplayer* player)
{
    return m_y > player->m_y;
}

void AIRat(i32) {}
void AISeaGull(i32) {}
void AIEnemyAttack(i32) {}
void AIShipSlide(i32) {}
void AIGrinder(i32) {}
