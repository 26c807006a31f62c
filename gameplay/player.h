// The local player: one static record holding everything the player carries
// through a game (lives, energy, per-level counters, timers, movement and
// animation state, on-screen messages, camera and light values, the tick's
// input). Reserved words keep their place and are stored with their values.
#pragma once

#include "gameplay/game_object.h"
#include "platform/types.h"

#include <string>

class File;

constexpr i32 kLevelSlots = 30;        // per-level counters in the record
constexpr i32 kStoredLevelSlots = 12;  // per-level counters in the data store
constexpr i32 kItemKinds = 10;
constexpr i32 kMessageSlots = 4;
constexpr u32 kPlayerStoredSize = 727;  // 667 bytes of fields, then the 60-byte head

// Sub-states: on a path, and the tick after a path ended.
enum : u8 { kSubStateNone = 0, kSubStatePath = 3, kSubStatePathEnded = 5 };

// The three playable characters: their start tags in the event map and the
// kinds of their base objects.
enum : i32 { CHARACTER_TOBBO = 200, CHARACTER_LUMMO = 201, CHARACTER_PIM = 202 };

// One on-screen message: id 0 marks a free slot; the text runs from byte 20
// to the slot's end, zero-terminated.
struct MessageSlot {
    u32 id = 0;
    i32 timer = 0;
    u32 value = 0;
    u32 reserved[2] = {};
    char text[108] = {};
};
static_assert(sizeof(MessageSlot) == 128);

class Tplayer : public GameObject {
public:
    Tplayer();

    // The 727-byte stored form; the record name is not read. Save also writes
    // the lives and the counters of levels 0 to 11 into section "player" of
    // the current player's data store, and Load reads them back.
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;

    char m_name[22] = {};
    i32 m_sliding = 0;
    i32 m_reserved0[2] = {};
    i32 m_pushCount = 0;
    i32 m_pushTick = 0;
    i32 m_carrying = 0;
    i32 m_runRamp = 0;
    i32 m_dash = 0;
    i32 m_runReleaseTicks = 0;
    i32 m_effectStretch = 0;
    i32 m_reserved1[2] = {};
    i32 m_lookTicks = 0;
    i32 m_lookTick = 0;
    i32 m_lookOffset = 0;
    i32 m_hanging = 0;
    i32 m_reserved2 = 0;
    i32 m_prevX = 0;
    i32 m_prevY = 0;
    i32 m_reserved3 = 0;
    i32 m_landingSpeed = 0;
    i32 m_jumpTicks = 0;
    i32 m_reserved4[2] = {};
    i32 m_jumpSpeed = 0;
    i32 m_actionGate = 0;
    i32 m_controlTicks = 0;
    i32 m_reserved5[5] = {};
    i32 m_atEdge = 0;
    i32 m_reserved6[3] = {};
    i32 m_teleportX = 0;
    i32 m_teleportY = 0;
    i32 m_teleportState = 0;
    i32 m_ceilingFree = 0;
    i32 m_airborne = 0;
    i32 m_leftFree = 0;
    i32 m_rightFree = 0;
    i32 m_highAboveGround = 0;
    i32 m_steppedUp = 0;
    i32 m_spawnTileX = 0;
    i32 m_spawnTileY = 0;
    i32 m_lastEvent = 0;
    i32 m_inputY = 0;
    i32 m_inputX = 0;
    i32 m_idleTicks = 0;
    i32 m_standAnim = 0;
    i32 m_reserved7[2] = {};  // cleared per level
    i32 m_attackRequest = 0;
    i32 m_attackReload = 0;
    i32 m_attackLatch = 0;
    i32 m_attackTicks = 0;
    i32 m_selectedItem = 0;
    i32 m_attackUp = 0;
    i32 m_reserved8[6] = {};  // the sixth is not stored
    i32 m_selectLatch = 0;
    i32 m_animLock = 0;
    i32 m_scriptTicks = 0;
    i32 m_pushTicks = 0;
    i32 m_reserved9[2] = {};
    i32 m_pathAngle = 0;
    i32 m_pathRadius = 0;
    i32 m_pathMode = 0;
    i32 m_pathSpeed = 0;
    i32 m_pathCentreX = 0;
    i32 m_pathCentreY = 0;
    i32 m_lives = 0;
    i32 m_hurtTicks = 0;
    i32 m_invulnerableTicks = 0;
    i32 m_blinkTicks = 0;
    i32 m_reserved10[5] = {};  // the last four are not stored
    i32 m_hudClock = 0;
    MessageSlot m_messages[kMessageSlots];
    i32 m_totalScore = 0;
    i32 m_hudScore = 0;
    i32 m_startFilmCans = 0;
    i32 m_startOskars = 0;
    i32 m_startPosters = 0;
    i32 m_visitItems = 0;
    i32 m_bonusTime = 0;
    i32 m_levelScore[kLevelSlots] = {};
    i32 m_levelPosters[kLevelSlots] = {};
    i32 m_levelOskars[kLevelSlots] = {};
    i32 m_levelFilmCans[kLevelSlots] = {};
    u8 m_levelPlayed[32] = {};
    i32 m_levelIndex = 0;
    i32 m_reserved11 = 0;
    i32 m_itemCount[kItemKinds] = {};
    u8 m_itemFlags[kItemKinds] = {};
    i32 m_reserved12 = 0;
    i32 m_levelStartItemCount[kItemKinds] = {};
    u8 m_levelStartItemFlags[kItemKinds] = {};
    u8 m_subState = 0;
    i32 m_subStateTimer = 0;
    u8 m_dancing = 0;
    i32 m_reserved13 = 0;  // not stored
    i32 m_reserved14[2] = {};
    i32 m_effectX = 0;
    i32 m_effectY = 0;
    i32 m_character = 0;
    i32 m_startTag = CHARACTER_LUMMO;
    i32 m_linkedObject = 0;
    i32 m_linkKind = 0;
    i32 m_reserved15 = 0;
    i32 m_linkOffsetX = 0;
    i32 m_linkOffsetY = 0;
    i32 m_carryDx = 0;
    i32 m_carryDy = 0;
    i32 m_reserved16 = 0;
    i32 m_motionGlow = 0;
    i32 m_reserved17[5] = {};  // the fifth is not stored
    i32 m_reserved18[2] = {};
    i32 ShakeTicks = 0;
    i32 ShakeX = 0;
    i32 ShakeY = 0;
    i32 CameraX = 0;
    i32 CameraY = 0;
    i32 CameraSmoothX = 0;
    i32 CameraSmoothY = 0;
    i32 CameraLookAhead = 0;
    i32 m_reserved19 = 0;
    i32 CameraSnapTicks = 0;
    i32 m_lightOn = 0;
    i32 m_lightLevel = 0;
    i32 m_lightTarget = 0;
    i32 m_lightAlternate = 0;
    i32 m_reserved20 = 0;
    i32 m_deathDelay = 0;
    i32 m_leftLimit = 0;
    i32 m_cameraLeftLimit = 0;
    i32 m_playerNumber = 0;
    i32 m_viewLeft = 0;
    i32 m_viewTop = 0;
    i32 m_viewRight = 0;
    i32 m_viewBottom = 0;
    i32 m_reserved21[7] = {};  // cleared per level; the first two are stored
    i32 m_reserved22 = 0;      // cleared per level
    i32 m_cameraMoveTicks = 0;
    i32 m_cameraMoveX = 0;
    i32 m_cameraMoveY = 0;
    i32 m_reserved23[2] = {};  // cleared per level
    i32 m_exitEffect = 0;
    i32 m_anvilCooldown = 0;
    i32 m_objectWord = 0;  // written by object classes
    u8 m_objectByte = 0;
    i32 m_reserved24 = 0;
    u8 m_bonusState = 0;  // 0 none, 1 in a bonus level, 2 leaving it, 3 returned
    u8 m_detourState = 0;
    i32 m_reserved25[2] = {};
    u8 m_colours[4] = {};
    i32 m_reserved26[2] = {};
    i32 m_team = 0;
    i32 m_reserved27[4] = {};
    i32 m_presence = 0;  // 2 while the player takes part; 0 makes objects ignore him
    u8 InputBits[2] = {};
    i32 m_typedKeys = 0;
    i32 m_reserved28[3] = {};
    u8 m_lifeLost = 0;
    u8 m_hudShown = 0;
    i32 m_triggerSoundTicks = 0;
    u8 m_attackPower = 20;

    // What the object classes keep on the player beyond the stored form:
    // breakables he may still smash by facing them, his place in a debris
    // step-on code and the digit of the debris he last landed on, and the
    // ticks a landing on a box holds him.
    i32 m_smashCount = 0;
    i32 m_codeIndex = 0;
    i32 m_lastCodeDigit = 0;
    i32 m_landTicks = 0;
};

// The one local player record.
extern Tplayer LocalPlayer;

// Level exit, shared with the game loop: the state is 1 once the level is
// being left; the counter is set to 1 with it and then counted up.
extern i32 LevelExitState;
extern i32 LevelExitCounter;

// The character asked for at the start of a game (a start tag, 200 to 202).
void SetPlayerStartTag(i32 tag);

// The mode of a moving platform, which the object classes answer; -1 for any
// other object. A platform of mode 9 is found by its current position rather
// than its spawn position, and a carried player follows its vertical moves.

void InitPlayerForGame(i32 index);
void InitPlayerForLevel(i32 index);
void PlayerLoseLife(i32 index);
// The record's base object, animation and frame live in the level's memory;
// when the level goes, the record lets go of them.
void ForgetPlayerLevelData();
