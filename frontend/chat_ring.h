// The lobby room's chat: a ring of the last 50 lines, of which 15 are shown,
// the newest at the bottom, and the view moved back by up to 35 lines. A
// line too wide for the view is split once, at its last space that leaves a
// first part narrow enough; the rest goes into the next entry however wide.
#pragma once

#include "platform/types.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

class ChatRing {
public:
    static constexpr i32 kEntries = 50;
    static constexpr i32 kShown = 15;
    static constexpr i32 kMaxScroll = kEntries - kShown;
    // Longer texts are cut to this many bytes before they are laid out.
    static constexpr size_t kMaxText = 256;

    using Measure = std::function<i32(std::string_view)>;

    ChatRing();

    // Adds a line measured by `width`, split to fit in maxWidth pixels, and
    // brings the view back to the newest line.
    void Add(std::string_view text, const Measure& width, i32 maxWidth);
    // One line further back (up) or forward (down); false at the end.
    bool ScrollUp();
    bool ScrollDown();
    // The view moved back by `offset` lines, kept to 0 .. kMaxScroll.
    void SetScroll(i32 offset);

    // Shown line i, 0 at the top to kShown - 1 at the bottom.
    const std::string& Shown(i32 i) const;
    i32 Head() const { return m_head; }
    i32 Scroll() const { return m_scroll; }
    const std::string& Entry(i32 index) const { return m_entries[static_cast<size_t>(index)]; }

private:
    void Put(std::string text);

    std::array<std::string, kEntries> m_entries;
    i32 m_head = -1;   // the newest entry, -1 before the first
    i32 m_scroll = 0;  // lines the view is moved back from the newest
};
