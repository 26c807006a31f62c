/*
 * Shared helpers for the object classes: reading properties with fallbacks, saving and loading
 * words, switch states in the global data store, distances and facing toward the local player,
 * sounds, and the player's links to objects. Most are small and keep no state of their own. The
 * exception is the log limiter, whose instances compare themselves with one epoch counter held
 * here.
 */
#include "objects/object_helpers.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/property_list.h"
#include "engine/sine_table.h"
#include "engine/level_data.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

i32 IntProperty(const GameObject& object, u16 id, i32 fallback)
{
    // The fallback stands in only for a missing property; one that is present with value 0 gives
    // 0.
    const PropertyEntry* entry = object.FindProperty(id);
    return entry ? entry->intValue() : fallback;
}

i32 SquaredProperty(const GameObject& object, u16 id, i32 fallback)
{
    const PropertyEntry* entry = object.FindProperty(id);
    if (!entry)
        return fallback;
    const i64 value = entry->intValue();
    // Squared in 64 bits and capped at the largest i32: 46340 still fits with 2147395600, while
    // 50000 would give 2500000000 and is cut to 2147483647.
    return static_cast<i32>(std::min<i64>(value * value, 2147483647));
}

void CopyBoundedText(std::string_view text, char* room, size_t size, const char* what)
{
    if (size == 0)
        return;
    size_t length = text.size();
    // One character of room goes to the closing zero, so a text of 8 characters in a room of 8 is
    // cut to 7.
    if (length >= size) {
        logPrintf("%s: text \"%.*s\" cut to %u characters", what, static_cast<int>(std::min<size_t>(length, 80)),
                  text.data(), static_cast<unsigned>(size - 1));
        length = size - 1;
    }
    std::memcpy(room, text.data(), length);
    room[length] = 0;
}

bool CopyPropertyText(const GameObject& object, u16 id, char* room, size_t size, const char* what)
{
    // A missing property leaves the room untouched, so the caller's default text survives.
    if (!object.FindProperty(id))
        return false;
    CopyBoundedText(object.FindPropertyText(id), room, size, what);
    return true;
}

i32 SwitchState(const char* tag, i32 fallback)
{
    const DataStore* store = GetGlobalData();
    return store ? store->Get(tag, "switch", DataValue::FromInt(fallback)).AsInt() : fallback;
}

void StoreSwitchState(const char* tag, i32 value)
{
    // Switches with an empty tag are not stored; otherwise they would all share one entry.
    if (DataStore* store = GetGlobalData(); store && tag[0])
        store->Set(tag, "switch", DataValue::FromInt(value));
}

const AnimFrame* BaseFrame(const BaseObject* base, u16 animId, i32 index)
{
    if (!base)
        return nullptr;
    for (u32 i = 0; i < base->animationCount; ++i) {
        const Animation* animation = base->animations[i].animation;
        if (base->animations[i].id != animId || !animation)
            continue;
        // The first entry with this id and an animation decides; an index outside its frames gives
        // null, and later entries are not tried.
        return index >= 0 && index < animation->frameCount ? animation->frames[index] : nullptr;
    }
    return nullptr;
}

const AnimFrame* StandingFrame(const Tplayer& player)
{
    return BaseFrame(player.m_baseObject, 1, 0);
}

bool PlayerInPlay()
{
    return LocalPlayer.m_presence != 0;
}

bool HasKind(const GameObject& object, u16 kind)
{
    return object.m_baseObject && object.m_baseObject->kind == kind;
}

const char* BaseName(const GameObject& object)
{
    return object.m_baseObject && object.m_baseObject->name ? object.m_baseObject->name->name : "";
}

bool HoldsRecord(const File* file, u32 fields)
{
    // Adding in 64 bits keeps the sum from wrapping. Loaders ask this before they change anything,
    // so a short record leaves the object as it was.
    return file && file->Remaining() >= u64{fields} + kStoredHeadSize;
}

bool ReadWords(File* file, std::initializer_list<i32*> words)
{
    // The length is checked for the whole list first, so a short file changes none of the words.
    if (!file || file->Remaining() < 4 * words.size())
        return false;
    for (i32* word : words)
        readI32(*file, *word);
    return true;
}

bool WriteWords(File* file, std::initializer_list<i32> words)
{
    if (!file)
        return false;
    for (i32 word : words)
        if (!writeI32(*file, word))
            return false;
    return true;
}

namespace {

constexpr i32 kDegreesToAngle = 1023;

// Incremented by ResetObjectLogLimits; a limiter of an older epoch is due.
u32 logEpoch = 1;

i32 truncated(double value)
{
    // NaN passes through clamp unchanged, and converting it or an out-of-range double to an
    // integer is undefined, so both cases are dealt with before the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<i32>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

void FacePlayer(GameObject& object)
{
    // With equal x the facing stays as it is.
    if (LocalPlayer.m_x < object.m_x)
        object.m_facing = -1;
    else if (LocalPlayer.m_x > object.m_x)
        object.m_facing = 1;
}

i32 GaitSpeed(i32 frameIndex)
{
    // The speed depends on the distance from frame 11 alone: frames 8 and 14 are both 3 away and
    // read entry 96. The mask makes the pattern repeat every 16 frames.
    return (SineTable[(std::abs(frameIndex - 11) * 32) & 0x1ff] + kPixel) / 2;
}

i32 PixelsAcrossToPlayer(const GameObject& object)
{
    return static_cast<i32>((i64{LocalPlayer.m_x} - object.m_x) / kPixel);
}

void DeleteAndEmptyCell(i32 index)
{
    // The cell must be fetched while the object still exists, since it is found through the
    // object.
    EventCell* cell = ObjectAt(index)->GetEventCell();
    DeleteGameObject(index);
    if (cell) {
        cell->value = 0;
        cell->base = nullptr;
    }
}

bool IsObjectSlot(i32 index)
{
    // Slot 0 is refused, in line with the player links, where 0 means no object; so is -1, the
    // mark for a slot not yet found.
    return ObjectCapacity > 0 && index > 0 && index < ObjectCapacity;
}

void RunDoState(i32 index)
{
    if (IsObjectSlot(index))
        ObjectAt(index)->DoState(index);
}

i32 FixedProperty(const GameObject& object, u16 id, i32 fallback)
{
    const PropertyEntry* entry = object.FindProperty(id);
    return entry ? truncated(static_cast<double>(entry->floatValue()) * kPixel) : fallback;
}

i32 DegreesProperty(const GameObject& object, u16 id, i32 fallback)
{
    const PropertyEntry* entry = object.FindProperty(id);
    if (!entry)
        return fallback;
    const double degrees = entry->floatValue();
    if (std::isnan(degrees))
        return 0;
    constexpr double kLimit = 1000.0 * 360.0;
    // A full turn is 1023 units and the fraction is dropped, so 90 degrees gives 255.75 and
    // returns 255. The limit of 1000 turns keeps the result within i32.
    return static_cast<i32>(std::clamp(degrees, -kLimit, kLimit) * (1.0 / 360.0) * kDegreesToAngle);
}

i32 SoundProperty(const GameObject& object, u16 id)
{
    const PropertyEntry* entry = object.FindProperty(id);
    // The sum is unsigned, so a huge property value wraps instead of overflowing. A missing
    // property gives 0, which LevelSample treats as no sound.
    return entry ? static_cast<i32>(static_cast<u32>(entry->intValue()) + kSoundPropertyBase) : 0;
}

const AudSample* LevelSample(i32 sound)
{
    // A property may name an index past the level's table.
    return sound > 0 && sound < kLevelSoundCount ? LevelSounds[sound] : nullptr;
}

void PlayLevelSound(i32 sound, i32 x, i32 y, i32 volume)
{
    if (const AudSample* sample = LevelSample(sound))
        PlaySample(x, y, sample, volume, 0);
}

bool CanSmash(const Tplayer& player, const GameObject& object)
{
    const AnimFrame* pf = player.m_frame;
    if (!player.m_presence || !pf || player.m_smashCount <= 0)
        return false;
    const i64 dx = Pixels(Wrapped(i64{object.m_x} - player.m_x));
    const i64 dy = Pixels(Wrapped(i64{object.m_y} - player.m_y));
    // The player has to face the object; a dx of 0 counts as neither side and fails. The reach
    // grows with the player's current frame. Nothing is used up here, that is left to SpendSmash.
    const bool facing = (dx >= 1 && player.m_facing == 1) || (dx < 0 && player.m_facing == -1);
    return facing && SquaredDistance(dx, dy) < SquaredDistance(pf->width, pf->height);
}

void SpendSmash(Tplayer& player)
{
    player.m_smashCount = std::max(0, player.m_smashCount - 1);
}

void LetGoOf(Tplayer& player, i32 slot)
{
    // Only the object the player is linked to may clear the link, so one object letting go cannot
    // break the hold of another.
    if (player.m_linkedObject != slot)
        return;
    player.m_linkedObject = player.m_linkKind = 0;
    player.m_carryDx = player.m_carryDy = 0;
}

void SetPushLink(Tplayer& player, i32 slot)
{
    player.m_carrying = slot;
    // Raises a short push time to 60 and leaves a longer one alone.
    player.m_pushTicks = std::max(player.m_pushTicks, 60);
}

void DropPushLink(Tplayer& player, i32 slot)
{
    if (player.m_carrying == slot) {
        player.m_carrying = 0;
        player.m_pushTicks = 0;
    }
}

bool RateLimitedLog::Due()
{
    // With ticks_ at 100 and the last message at 500, tick 599 is refused and 600 is due. A
    // counter below last_ is due as well, so a restarted clock does not silence the log. A true
    // answer records the time, so ask only when ready to write.
    if (epoch_ == logEpoch && GameTicks >= last_ && GameTicks - last_ < ticks_)
        return false;
    epoch_ = logEpoch;
    last_ = GameTicks;
    return true;
}

void ResetObjectLogLimits()
{
    // Raising the epoch makes every limiter due again without keeping a list of them.
    ++logEpoch;
}
