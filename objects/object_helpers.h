// What the object classes share: whole pixels, typed properties, bounded
// texts from properties, switch states and frames of base objects and of
// the player.
#pragma once

#include "gameplay/game_object.h"
#include "platform/types.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

struct AnimFrame;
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

// Stored records: whether the file still holds `fields` bytes of a class's
// own fields and the 60-byte head after them, so that a short record is
// refused before anything changes; and the class's 4-byte fields, in order.
bool HoldsRecord(const File* file, u32 fields);
bool ReadWords(File* file, std::initializer_list<i32*> words);
bool WriteWords(File* file, std::initializer_list<i32> words);
