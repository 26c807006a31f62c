// The spy window, a log viewer, and the splash window.
//
// The spy window shows every log line in a list coloured by its module tag,
// the pool's memory figures, and two commands: "Dump Core" (memDump) and
// "Clear Log". It belongs to the main thread: spyAddLine, which the log calls
// under its lock from any thread, only queues the line, and spyPump, called
// by the main window's message pump, takes the queued lines into the list
// and serves the window. Without a display (SDL's dummy driver) there is no
// window, but the lines are still queued and taken.
#pragma once

#include "platform/types.h"

#include <string>

void winShowSplash();
// Closes the splash; called from another thread, the main thread closes it
// at its next spyPump.
void winHideSplash();
void spyStart();
void spyStop();
// Whether the spy window exists, and a request that it close (shut-down).
bool spyIsOpen();
void spyClose();
void spySavePosition();
// Hands one log line (without CR LF) to the spy window; nothing without one.
void spyAddLine(const char* line);
// The main thread's turn of the spy and the splash, once per pass of the
// message pump (winUpdate).
void spyPump();

// The two commands of the window.
void spyDumpCore();
void spyClearLog();

// The list as it stands: its length (the newest lines, at most
// kSpyMaxLines), each line, and the number inserted since the start, which
// clearing does not reset.
constexpr u32 kSpyMaxLines = 10000;
u32 spyLineCount();
std::string spyLine(u32 index);
u32 spyInsertedCount();
// The status shown: "%uKB (%uKB free)" of the memory pool.
std::string spyStatusText();

// The colour (a COLORREF) of a line, chosen by its first four characters.
u32 spyLineColour(const char* line);

// The spy window's place moved onto the screen: a window partly or wholly
// outside it is shifted (and if need be shrunk) to lie inside.
struct SpyRect {
    i32 left, top, width, height;
};
SpyRect spyClampToScreen(SpyRect window, SpyRect screen);
