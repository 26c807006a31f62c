/*
 * Measures elapsed milliseconds by unsigned subtraction, so a wrapped tick count still works;
 * missed periods are not made up.
 */
#include "frontend/timer.h"

#include "framework/gui_element.h"

CTimer::CTimer(CTimeObserver* observer, u32 id) : m_last(KGuiTickCount()), m_id(id), m_observer(observer) {}

void CTimer::Update(u32 now)
{
    if (!m_running || now - m_last <= m_period)
        return;
    if (m_observer)
        m_observer->OnTimer(static_cast<int>(m_id));
    m_last = now;
}
