// A timer polled from the front end's frames rather than driven by the
// system: each Update with the time in milliseconds fires the observer once
// more than a period has passed since it last fired.
#pragma once

#include "platform/types.h"

class CTimeObserver {
public:
    virtual ~CTimeObserver() = default;
    virtual void OnTimer(int id) = 0;
};

class CTimer {
public:
    CTimer(CTimeObserver* observer, u32 id);
    virtual ~CTimer() = default;

    virtual void Update(u32 now);
    virtual void Start() { m_running = 1; }
    virtual void Stop() { m_running = 0; }

    u32 m_running = 0;
    u32 m_last;        // when it last fired; its construction at first
    u32 m_period = 0;  // ms
    u32 m_id;
    CTimeObserver* m_observer;
};
