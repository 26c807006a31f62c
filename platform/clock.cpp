// The millisecond clock and the 70 Hz tick clock, both counted from start-up
// and wrapping modulo 2^32. Both are exact quotients of one counter, so the
// tick clock does not drift against the millisecond clock.
#include "platform/input.h"

#include "platform/clock.h"

#include "host/clock.h"
#include "host/input_script.h"
#include "host/movie.h"
#include "platform/window.h"

namespace {

constexpr u64 kNanoseconds = 1000000000u;
constexpr u64 kTicksPerSecond = 70;

u64 (*clockCounter)() = host::monotonicNanoseconds;
u64 clockFrequency = kNanoseconds;
u32 clockStartMs = 0;
u32 clockStartTicks = 0;

// Scripted time: a counter in nanoseconds that moves only when told to.
bool clockScripted = false;
u64 scriptedNs = 0;
bool drawnSincePump = false;

u64 scriptedCounter()
{
    return scriptedNs;
}

// counter * perSecond / frequency without overflow for any 64-bit counter
// below frequency * 2^32.
u64 scale(u64 counter, u64 perSecond)
{
    return counter / clockFrequency * perSecond + counter % clockFrequency * perSecond / clockFrequency;
}

void takeStartValues()
{
    u64 counter = clockCounter();
    clockStartMs = static_cast<u32>(scale(counter, 1000));
    clockStartTicks = static_cast<u32>(scale(counter, kTicksPerSecond));
}

}  // namespace

void winStartClocks()
{
    if (host::scriptedTimeRequested()) {
        clockScripted = true;
        clockCounter = scriptedCounter;
        clockFrequency = kNanoseconds;
        // Movies keep time with the script too, so a run is the same each time.
        host::movieClock = [] { return static_cast<std::uint64_t>(winGetTimeMs()); };
    }
    takeStartValues();
}

u32 winGetTimeMs()
{
    return static_cast<u32>(scale(clockCounter(), 1000)) - clockStartMs;
}

u32 winGetTicks()
{
    return static_cast<u32>(scale(clockCounter(), kTicksPerSecond)) - clockStartTicks;
}

void winSleepTowardNextTick()
{
    if (clockScripted || clockCounter != host::monotonicNanoseconds) {
        winSleep(1);
        return;
    }
    // The first nanosecond of the next tick.
    const u64 next = scale(clockCounter(), kTicksPerSecond) + 1;
    host::sleepUntilNanoseconds(next / kTicksPerSecond * kNanoseconds +
                                (next % kTicksPerSecond * kNanoseconds + kTicksPerSecond - 1) / kTicksPerSecond);
}

void winSetClockSource(u64 (*counter)(), u64 frequency)
{
    clockScripted = false;
    clockCounter = counter ? counter : host::monotonicNanoseconds;
    clockFrequency = counter && frequency ? frequency : kNanoseconds;
    takeStartValues();
}

bool winClockScripted()
{
    return clockScripted;
}

void winClockFrameDrawn()
{
    if (!clockScripted)
        return;
    // Move to the first nanosecond of the next tick.
    u64 nextTick = scriptedNs * kTicksPerSecond / kNanoseconds + 1;
    scriptedNs = (nextTick * kNanoseconds + kTicksPerSecond - 1) / kTicksPerSecond;
    drawnSincePump = true;
}

void winClockAdvance(u32 ms)
{
    if (clockScripted)
        scriptedNs += static_cast<u64>(ms) * 1000000u;
}

void winClockPumpPass()
{
    if (clockScripted && !drawnSincePump)
        winClockAdvance(1);
    drawnSincePump = false;
}
