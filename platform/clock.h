// Waiting for the tick clock.
#pragma once

// Sleeps until the tick clock moves on: on the monotonic clock, in one
// sleep; with scripted time or another counter, a millisecond, as
// winSleep(1) does.
void winSleepTowardNextTick();
