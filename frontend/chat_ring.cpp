/*
 * Stores chat lines in a ring where Put moves the head on and overwrites the oldest entry. Add
 * cuts and splits a text before storing it, and Shown finds a row by counting back from the head
 * and the scroll.
 */
#include "frontend/chat_ring.h"

#include <algorithm>

ChatRing::ChatRing() { m_entries.fill(" "); }

void ChatRing::Put(std::string text)
{
    m_head = (m_head + 1) % kEntries;
    m_entries[static_cast<size_t>(m_head)] = std::move(text);
}

void ChatRing::Add(std::string_view text, const Measure& width, i32 maxWidth)
{
    text = text.substr(0, std::min(text.size(), kMaxText));
    m_scroll = 0;
    std::string_view part = text;
    // With room for 6 characters "aa bb cc" splits into "aa bb" and " cc", which keeps its space.
    // When even the first word is too wide, the first entry is empty.
    while (!part.empty() && width(part) > maxWidth) {
        const size_t space = part.rfind(' ');
        part = space == std::string_view::npos ? std::string_view() : part.substr(0, space);
    }
    Put(std::string(part));
    if (part.size() < text.size())
        Put(std::string(text.substr(part.size())));
}

bool ChatRing::ScrollUp()
{
    if (m_scroll >= kMaxScroll)
        return false;
    ++m_scroll;
    return true;
}

bool ChatRing::ScrollDown()
{
    if (m_scroll <= 0)
        return false;
    --m_scroll;
    return true;
}

void ChatRing::SetScroll(i32 offset) { m_scroll = std::clamp(offset, 0, kMaxScroll); }

const std::string& ChatRing::Shown(i32 i) const
{
    // The remainder of a negative number is negative, hence the second step: head 2, no scroll and
    // row 0 give -12, which becomes entry 38.
    const i32 index = ((m_head - m_scroll - (kShown - 1) + i) % kEntries + kEntries) % kEntries;
    return m_entries[static_cast<size_t>(index)];
}
