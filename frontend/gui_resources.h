// The front end's use of the resource manager: pictures and animations it
// holds a reference to are given back one by one, and each screen unloads
// its packages when it goes.
#pragma once

class AppKorvex;
class CObject;
struct AudSample;

// The game's resource manager, or null when there is none.
AppKorvex* GuiResources();
// Gives back one reference; nothing for null.
void ReleaseResource(CObject* object);
void UnloadResourceFile(const char* name);
// An interface sound of the sound library "guisound" (memory pool 9) by its
// name ("guisound\rollover"); null, reported by the engine, when missing.
AudSample* FindGuiSound(const char* name);
// Plays an interface sound unpositioned at 22050 Hz: the channel, or -1
// for none (also when sound is off).
int PlayGuiSound(const AudSample* sample);
