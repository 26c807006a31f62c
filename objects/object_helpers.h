// What the object classes share: whole pixels, typed properties, bounded
// texts from properties, switch states and frames of base objects and of
// the player, stored words, level sounds, the player's carry and push
// links, and log lines that a failing tick would repeat.
#pragma once

#include "gameplay/game_object.h"
#include "gameplay/stored_sums.h"
#include "platform/types.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

struct AnimFrame;
struct AudSample;
struct BaseObject;
class File;
class Tplayer;

constexpr i32 kPixel = 65536;  // one pixel in 16.16

// A 16.16 value in whole pixels, toward zero.
inline i32 Pixels(i32 value) { return value / kPixel; }
// Whole pixels as 16.16, wrapping as the 32-bit arithmetic of the records does.
inline i32 Fixed(i32 pixels) { return static_cast<i32>(static_cast<u32>(pixels) << 16); }

// An integer property, or the fallback when it is absent.
i32 IntProperty(const GameObject& object, u16 id, i32 fallback);
// An integer property squared (a distance compared squared), held to the
// i32 range; the fallback, as it stands, when absent.
i32 SquaredProperty(const GameObject& object, u16 id, i32 fallback);

// Copies the text of a string property into `room` (size bytes, always
// terminated). A text too long for the room is cut, with a line in the log
// naming what it was for. False when the property is absent (the room is
// then left alone).
bool CopyPropertyText(const GameObject& object, u16 id, char* room, size_t size, const char* what);
// The same for a text of any origin.
void CopyBoundedText(std::string_view text, char* room, size_t size, const char* what);

// The switch state of a tag in the current player's data store: section =
// the tag, key "switch"; the fallback (0) when absent or without a store.
i32 SwitchState(const char* tag, i32 fallback = 0);
// Stores a switch state under a tag; an empty tag names none and is not written.
void StoreSwitchState(const char* tag, i32 value);

// Frame `index` of the base object's animation with this id; null when the
// base object, the animation or the frame is missing.
const AnimFrame* BaseFrame(const BaseObject* base, u16 animId, i32 index = 0);
// The player's standing frame: frame 0 of his animation 1; null without one.
const AnimFrame* StandingFrame(const Tplayer& player);
// Whether the local player takes part in the level.
bool PlayerInPlay();
// Whether the base object of the object is of this kind.
bool HasKind(const GameObject& object, u16 kind);
// The name of the object's base object; empty without one.
const char* BaseName(const GameObject& object);
// The facing toward x `to` from x `from`: -1 or +1, the current one when level.
inline i8 FacingToward(i32 from, i32 to, i8 current) { return to < from ? -1 : to > from ? 1 : current; }

// Stored records: whether the file still holds `fields` bytes of a class's
// own fields and the 60-byte head after them, so that a short record is
// refused before anything changes; and the class's 4-byte fields, in order.
bool HoldsRecord(const File* file, u32 fields);
bool ReadWords(File* file, std::initializer_list<i32*> words);
bool WriteWords(File* file, std::initializer_list<i32> words);

// The square of a whole-pixel distance dx, dy in 64 bits.
inline i64 SquaredDistance(i64 dx, i64 dy) { return dx * dx + dy * dy; }

// Turns the object toward the local player: facing left when he is to its
// left, right when to its right; unchanged when level with it.
void FacePlayer(GameObject& object);
// The walking gait of the frame shown (16.16 per tick): between half a pixel
// and a pixel, fastest in the middle of the walk cycle.
i32 GaitSpeed(i32 frameIndex);
// Whether an animation step reports the animation's end (held at the last
// frame, wrapped round or turned).
inline bool AnimationEnded(i32 step) { return step >= ANIM_HELD; }
// Whole pixels across from the object to the local player (player minus
// object), toward zero.
i32 PixelsAcrossToPlayer(const GameObject& object);

// Deletes the object of a slot and empties its event cell (no value, no
// base object), so that it never comes back in the level.
void DeleteAndEmptyCell(i32 index);
// Whether the index names a slot of the object table.
bool IsObjectSlot(i32 index);
// The AI function of the classes whose behaviour is their DoState: runs
// the object of a slot of the table.
void RunDoState(i32 index);

constexpr i32 kSoundPropertyBase = 32;
// A float property times 65536 toward zero, held to the i32 range (not a
// number gives 0), or the fallback when it is absent.
i32 FixedProperty(const GameObject& object, u16 id, i32 fallback);
// A float property in degrees as angle units (degrees / 360 x 1023, toward
// zero; values beyond a thousand turns are held there), or the fallback.
i32 DegreesProperty(const GameObject& object, u16 id, i32 fallback);
// A sound property n as the level-sound index n + 32; 0 when absent.
i32 SoundProperty(const GameObject& object, u16 id);
// The level's sample of a level-sound index, null when none.
const AudSample* LevelSample(i32 sound);
// Plays level sound `sound` at a position when the level has that sample.
void PlayLevelSound(i32 sound, i32 x, i32 y, i32 volume);

// The player faces the object close by and may still smash: the squared
// distance lies within his frame's diagonal. A smash spends one of those he
// may still make.
bool CanSmash(const Tplayer& player, const GameObject& object);
void SpendSmash(Tplayer& player);

// The player lets go of the object he stands on or hangs from, when it is
// this one: the link and the carry speeds are cleared.
void LetGoOf(Tplayer& player, i32 slot);
// The player leans on the object (it stops him) for at least 60 ticks, or
// no longer when it is this one.
void SetPushLink(Tplayer& player, i32 slot);
void DropPushLink(Tplayer& player, i32 slot);

// A log line that a failing object would write on every tick: written at
// most once in `ticks` game ticks, and at once after ResetObjectLogLimits.
class RateLimitedLog {
public:
    explicit constexpr RateLimitedLog(u32 ticks = 70) : ticks_(ticks) {}
    // Whether the line is due now; when it is, the next one waits.
    bool Due();

private:
    u32 ticks_;
    u32 last_ = 0;
    u32 epoch_ = 0;
};
// Lets every rate-limited line of the object classes be written again.
void ResetObjectLogLimits();
