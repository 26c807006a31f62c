// The objects' broad phase over the object loop: the enemies that look for
// what they touch ask it for the objects near them, rather than testing
// every slot of the table. Outside the loop the questions look at every
// slot. Either way the answers are the same, in the same order.
#pragma once

#include "platform/types.h"

#include <vector>

class GameObject;

using ObjectFilter = bool (*)(const GameObject& other);

// Every slot above `after` and below HighestObject that may hold a live
// object whose frame or position lies in the rectangle of whole pixels
// (left..right by top..bottom, edges included), in ascending order; a slot
// offered need not lie there, one not offered surely does not.
void ObjectsNear(i32 left, i32 top, i32 right, i32 bottom, i32 after, std::vector<i32>& slots);

// The lowest slot above `after` that holds a live object other than `self`
// that `accept` takes and that overlaps `self` (ObjectsOverlap above 0); -1
// when there is none. `accept` sees every other live object.
i32 NextOverlappingObject(const GameObject& self, i32 after, ObjectFilter accept);

// The loop's side: the loop begins and ends the grid around its steps. An
// object is looked at on every question while its step runs, and so is one
// made during the loop (LooseObject, by the table) until its own step has
// run; after its step an object is filed where it stands. An object given a
// new frame by another's step is filed again at once (RefileObject, by the
// frame's setter), and one that another's step moves must be so too.
void BeginObjectGrid();
void BeginObjectStep(i32 slot);
void FileObjectAfterStep(i32 slot);
void LooseObject(i32 slot);
void RefileObject(i32 slot);
void EndObjectGrid();
