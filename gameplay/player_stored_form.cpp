// The player record's stored form: 667 bytes of player fields, little-endian,
// then the object head's own form. Lives and the counters of levels 0 to 11
// go into section "player" of the current player's data store beside it.
#include "engine/file_object.h"
#include "engine/little_endian.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/config_file.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Must equal the summed widths of all fields in storedFields. Neither FieldWriter nor FieldReader
// checks its position against it, so a field added without raising it runs past the buffer.
constexpr u32 kFieldBytes = 667;
constexpr char kSection[] = "player";

// Writes the fields in stored order.
struct FieldWriter {
    std::array<u8, kFieldBytes> bytes{};
    u32 at = 0;

    void word(i32 value)
    {
        storeU32(bytes.data() + at, static_cast<u32>(value));
        at += 4;
    }
    // The overloads choose the stored width from the member's type, four bytes for i32 and one for
    // u8, so changing a member's type shifts every field after it.
    void operator()(i32& value) { word(value); }
    template <size_t N>
    void operator()(i32 (&values)[N]) { first(values, N); }
    // Takes a count from the caller, so that storedFields can store just the leading words of an
    // array.
    void first(const i32* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            word(values[i]);
    }
    void operator()(u8& value) { bytes[at++] = value; }
    template <size_t N>
    void operator()(u8 (&values)[N])
    {
        for (u8& value : values)
            (*this)(value);
    }
    // Stores the bottom eight bits only: 300 is written as 44.
    void lowByte(i32& value) { bytes[at++] = static_cast<u8>(value); }
};

// Reads the fields back from a complete stored form.
struct FieldReader {
    // Borrowed from the caller: the buffer must hold the complete form and outlive the reader.
    const u8* bytes;
    u32 at = 0;

    i32 word()
    {
        const i32 value = static_cast<i32>(loadU32(bytes + at));
        at += 4;
        return value;
    }
    void operator()(i32& value) { value = word(); }
    template <size_t N>
    void operator()(i32 (&values)[N]) { first(values, N); }
    void first(i32* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            values[i] = word();
    }
    void operator()(u8& value) { value = bytes[at++]; }
    template <size_t N>
    void operator()(u8 (&values)[N])
    {
        for (u8& value : values)
            (*this)(value);
    }
    // Only the low byte is kept; the others stay as they are.
    void lowByte(i32& value) { value = static_cast<i32>((static_cast<u32>(value) & ~0xffu) | bytes[at++]); }
};

// Every stored field in stored order; the linked object is stored as a tile.
template <class Io>
void storedFields(Tplayer& p, Io& io, i32& linkTileX, i32& linkTileY)
{
    // Save and Load walk this one list, so writing and reading cannot disagree on order. The
    // reserved fields are carried along because leaving one out would move all later offsets. The
    // comma operator guarantees left-to-right evaluation.
    io(p.m_sliding), io(p.m_reserved0), io(p.m_pushCount), io(p.m_pushTick), io(p.m_carrying);
    io(p.m_runRamp), io(p.m_dash), io(p.m_runReleaseTicks), io(p.m_effectStretch), io(p.m_reserved1);
    io(p.m_lookTicks), io(p.m_lookTick), io(p.m_lookOffset), io(p.m_hanging), io(p.m_reserved2);
    io(p.m_prevX), io(p.m_prevY), io(p.m_reserved3), io(p.m_landingSpeed), io(p.m_jumpTicks);
    io(p.m_reserved4), io(p.m_jumpSpeed), io(p.m_actionGate), io(p.m_controlTicks), io(p.m_reserved5);
    io(p.m_atEdge), io(p.m_reserved6), io(p.m_teleportX), io(p.m_teleportY), io(p.m_teleportState);
    io(p.m_ceilingFree), io(p.m_airborne), io(p.m_leftFree), io(p.m_rightFree), io(p.m_highAboveGround);
    io(p.m_steppedUp), io(p.m_spawnTileX), io(p.m_spawnTileY), io(p.m_lastEvent), io(p.m_inputY);
    io(p.m_inputX), io(p.m_idleTicks), io(p.m_standAnim), io(p.m_reserved7), io(p.m_attackRequest);
    io(p.m_attackReload), io(p.m_attackLatch), io(p.m_attackTicks), io(p.m_selectedItem), io(p.m_attackUp);
    io.first(p.m_reserved8, 5);
    // 260
    io(p.m_selectLatch), io(p.m_animLock), io(p.m_scriptTicks), io(p.m_pushTicks), io(p.m_reserved9);
    io(p.m_pathAngle), io(p.m_pathRadius), io(p.m_pathMode), io(p.m_pathSpeed), io(p.m_pathCentreX);
    io(p.m_pathCentreY);
    // 308
    io(p.m_hurtTicks), io(p.m_invulnerableTicks), io(p.m_blinkTicks);
    // The bare numbers between the groups are byte offsets: the five words from 308, this one
    // included, end at 328.
    io.first(p.m_reserved10, 1);
    io(p.m_hudClock);
    // 328
    io(p.m_totalScore), io(p.m_hudScore), io(p.m_startFilmCans), io(p.m_startOskars), io(p.m_startPosters);
    io(p.m_visitItems), io(p.m_bonusTime);
    // 356
    io(p.m_levelIndex), io(p.m_reserved11), io(p.m_reserved12);
    io(p.m_subState), io(p.m_subStateTimer);
    // 373
    io(p.m_reserved14), io(p.m_effectX), io(p.m_effectY), io(p.m_character), io(p.m_startTag);
    // These two words stand in for m_linkedObject: the slot number itself is not stored, and Load
    // finds it again from the tile.
    io(linkTileX), io(linkTileY);
    // 405
    io(p.m_linkKind), io(p.m_reserved15), io(p.m_linkOffsetX), io(p.m_linkOffsetY), io(p.m_carryDx);
    io(p.m_carryDy), io(p.m_reserved16), io(p.m_motionGlow);
    io.first(p.m_reserved17, 4);
    // 453
    io(p.m_reserved18), io(p.ShakeTicks), io(p.ShakeX), io(p.ShakeY), io(p.CameraX), io(p.CameraY);
    io(p.CameraSmoothX), io(p.CameraSmoothY), io(p.CameraLookAhead), io(p.m_reserved19), io(p.CameraSnapTicks);
    io(p.m_lightOn), io(p.m_lightLevel), io(p.m_lightTarget), io(p.m_lightAlternate), io(p.m_reserved20);
    io(p.m_deathDelay), io(p.m_leftLimit), io(p.m_cameraLeftLimit), io(p.m_playerNumber);
    io(p.m_viewLeft), io(p.m_viewTop), io(p.m_viewRight), io(p.m_viewBottom);
    io.first(p.m_reserved21, 2);
    // 561
    io(p.m_reserved22), io(p.m_cameraMoveTicks), io(p.m_cameraMoveX), io(p.m_cameraMoveY), io(p.m_reserved23);
    io(p.m_exitEffect), io(p.m_anvilCooldown), io(p.m_objectWord), io(p.m_objectByte), io(p.m_reserved24);
    io(p.m_bonusState), io(p.m_detourState);
    // 604
    io(p.m_reserved25), io(p.m_colours), io(p.m_reserved26), io(p.m_team), io(p.m_reserved27);
    io(p.m_presence);
    // 648
    io(p.m_typedKeys), io(p.m_reserved28), io(p.m_lifeLost), io(p.m_hudShown);
    // This single byte closes the form, so a field appended after it needs a larger kFieldBytes.
    io.lowByte(p.m_triggerSoundTicks);
}

bool liveObject(i32 slot)
{
    // Slot 0 means no link, so it is refused along with slots outside the table.
    if (slot < 1 || slot >= ObjectCapacity)
        return false;
    const GameObject* object = ObjectAt(slot);
    // A slot counts as live only with both a base object and an AI function.
    return object->m_baseObject && object->m_aiFunction;
}

// The tile by which a linked object is found again: its current position for
// a platform of mode 9, which has left its spawn point for good, else its
// spawn position.
void linkTile(const GameObject& object, i32& tileX, i32& tileY)
{
    const bool current = objectServices.PlatformMode(&object) == 9;
    // The shift drops 16 fraction bits and 5 more for tiles of 32 pixels: a position of 100 pixels
    // is 6553600, which gives tile 3.
    tileX = (current ? object.m_x : object.m_spawnX) >> 21;
    tileY = (current ? object.m_y : object.m_spawnY) >> 21;
}

i32 findLinkedObject(i32 tileX, i32 tileY)
{
    // Save writes -1, -1 when there is no link. Returning here keeps that mark from matching an
    // object that really lies on tile -1, -1.
    if (tileX == -1 && tileY == -1)
        return 0;
    // Slots are searched upwards and the first match wins, so of two objects with the same tile
    // the lower slot is linked.
    for (i32 slot = 1; slot < HighestObject && slot < ObjectCapacity; ++slot) {
        if (!liveObject(slot))
            continue;
        i32 x, y;
        linkTile(*ObjectAt(slot), x, y);
        if (x == tileX && y == tileY)
            return slot;
    }
    return 0;
}

std::string levelKey(const char* name, i32 level)
{
    // The longest name used has 13 letters, so name and number fit easily; "levelscore" and level
    // 3 give "levelscore3".
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", name, level);
    return key;
}

i32 readCounter(const DataStore& store, const std::string& key)
{
    // A key that is absent from the store reads as zero.
    return store.Get(kSection, key, DataValue::FromInt(0)).AsInt();
}

// Fields that other code uses as indices or sizes get a safe value when a
// stored form (an editable save game) holds one out of range.
void resetBadIndices(Tplayer& p)
{
    if (p.m_levelIndex < 0 || p.m_levelIndex >= kLevelSlots)
        p.m_levelIndex = 0;
    if (p.m_selectedItem < 0 || p.m_selectedItem >= kItemKinds)
        p.m_selectedItem = 0;
    // A tag out of range becomes CHARACTER_LUMMO, not the nearest end of the range.
    if (p.m_startTag < CHARACTER_TOBBO || p.m_startTag > CHARACTER_PIM)
        p.m_startTag = CHARACTER_LUMMO;
    // Both ends are allowed: 0 is kept, and DrawPlayer draws nothing for it.
    if (p.m_playerNumber < 0 || p.m_playerNumber > PLAYER_SLOTS)
        p.m_playerNumber = 1;
    // Only zero and the two path sub-states survive. UpdatePlayerState gives any nonzero sub-state
    // priority, so an unknown one would keep the player out of all other branches.
    if (p.m_subState != 0 && p.m_subState != kSubStatePath && p.m_subState != kSubStatePathEnded)
        p.m_subState = 0;
    constexpr i32 kViewLimit = 4096;
    // One bad edge clears all four, since a partly corrected rectangle could still be
    // inconsistent. An empty rectangle passes, and right and bottom need no test against zero
    // because they may not lie below left and top.
    if (p.m_viewLeft < 0 || p.m_viewTop < 0 || p.m_viewLeft > p.m_viewRight || p.m_viewTop > p.m_viewBottom ||
        p.m_viewRight > kViewLimit || p.m_viewBottom > kViewLimit)
        p.m_viewLeft = p.m_viewTop = p.m_viewRight = p.m_viewBottom = 0;
}

}  // namespace


bool Tplayer::Save(const std::string& recordName, File* file)
{
    i32 tileX = -1, tileY = -1;
    // A link to a slot that is no longer live is saved as no link.
    if (m_linkedObject != 0 && liveObject(m_linkedObject))
        linkTile(*ObjectAt(m_linkedObject), tileX, tileY);
    FieldWriter writer;
    storedFields(*this, writer, tileX, tileY);
    // A failed write returns before the data store is touched, so the counters there keep their
    // earlier values.
    if (!file->Write(writer.bytes.data(), kFieldBytes))
        return false;

    // Without global data the lives and level counters are skipped, but the object head must still
    // follow the fields, because Load reads it next.
    DataStore* data = GetGlobalData();
    if (!data)
        return GameObject::Save(recordName, file);
    DataStore& store = *data;
    store.Set(kSection, "lives", DataValue::FromInt(m_lives));
    // The counters go into the data store and not into the file, so the file alone does not
    // restore them.
    for (i32 level = 0; level < kStoredLevelSlots; ++level) {
        store.Set(kSection, levelKey("levelscore", level), DataValue::FromInt(m_levelScore[level]));
        store.Set(kSection, levelKey("levelposters", level), DataValue::FromInt(m_levelPosters[level]));
        store.Set(kSection, levelKey("leveloskars", level), DataValue::FromInt(m_levelOskars[level]));
        store.Set(kSection, levelKey("levelfilmcans", level), DataValue::FromInt(m_levelFilmCans[level]));
        store.Set(kSection, levelKey("levelplayed", level), DataValue::FromInt(m_levelPlayed[level]));
    }
    return GameObject::Save(recordName, file);
}

bool Tplayer::Load(const std::string& recordName, File* file)
{
    // A short form is refused before anything changes.
    std::array<u8, kFieldBytes> bytes;
    if (file->Read(bytes.data(), kFieldBytes) != kFieldBytes)
        return false;
    FieldReader reader{bytes.data()};
    i32 tileX = -1, tileY = -1;
    storedFields(*this, reader, tileX, tileY);
    // Runs straight after the fields are read, before anything can use a bad index from the file.
    resetBadIndices(*this);

    const DataStore* data = GetGlobalData();
    // Stands in when there is no global data: every lookup then falls back to its default, and
    // lives and counters load as zero.
    const DataStore empty("", "");
    const DataStore& store = data ? *data : empty;
    m_lives = readCounter(store, "lives");
    for (i32 level = 0; level < kStoredLevelSlots; ++level) {
        m_levelScore[level] = readCounter(store, levelKey("levelscore", level));
        m_levelPosters[level] = readCounter(store, levelKey("levelposters", level));
        m_levelOskars[level] = readCounter(store, levelKey("leveloskars", level));
        m_levelFilmCans[level] = readCounter(store, levelKey("levelfilmcans", level));
        m_levelPlayed[level] = static_cast<u8>(readCounter(store, levelKey("levelplayed", level)));
    }
    // Searches the object table as it is now, so the linked object must already be loaded or the
    // link becomes 0.
    m_linkedObject = findLinkedObject(tileX, tileY);
    // The object head follows the 667 bytes in the file, so it has to be read last. If it fails,
    // the player's own fields have already been replaced.
    return GameObject::Load(recordName, file);
}
