// Each press of play counts as it was made, on every copy: a player's own
// copy keeps it, and a press taken back is kept as not ready, so that the
// match never starts under a player who is not ready.
#include "multiplayer/tests/session_testing.h"

#include <algorithm>

namespace {

using session_testing::SessionTest;
using session_testing::told;

const std::string kWaiting = "Waiting for other players...";

size_t chatCount(const std::string& text)
{
    return static_cast<size_t>(std::count(told.chat.begin(), told.chat.end(), text));
}

TEST_F(SessionTest, EachPressOfPlayIsKeptAsItWasMade)
{
    QMPlay& ada = host("Ada");
    QMPlay& bea = join("Bea");
    QMPlay& cy = join("Cy");
    ASSERT_TRUE(pumpUntil([&] { return bea.m_localSlot == 1 && cy.m_localSlot == 2 && bea.m_slots[2].inUse; }));
    auto* list = new NetLevelList{};
    std::snprintf(list->names[0], kNetLevelNameSize, "ndomesa");
    list->count = 1;
    ada.SetLevelList(list);
    ada.m_levelIndex = -1;
    ada.SetReady(1);

    // Bea presses and takes it back: every copy has her as she last said.
    bea.SetReady(1);
    EXPECT_EQ(bea.m_slots[1].ready, 1) << "her own copy keeps her press";
    ASSERT_TRUE(pumpUntil([&] { return ada.m_slots[1].ready == 1 && cy.m_slots[1].ready == 1; }));
    bea.SetReady(0);
    EXPECT_EQ(bea.m_slots[1].ready, 0);
    ASSERT_TRUE(pumpUntil([&] { return chatCount("Bea is NOT ready.") == 2; }));
    EXPECT_EQ(ada.m_slots[1].ready, 0);
    EXPECT_EQ(cy.m_slots[1].ready, 0);

    // Cy presses: Bea is not ready, so nothing starts.
    cy.SetReady(1);
    ASSERT_TRUE(pumpUntil(
        [&] { return ada.m_slots[2].ready == 1 && bea.m_slots[2].ready == 1 && bea.m_slots[0].ready == 1; }));
    EXPECT_EQ(told.guiDone, 0) << "the match started under Bea, who took her press back";
    EXPECT_TRUE(told.starts.empty());

    // Bea presses last: her copy finds everyone ready and says nobody is
    // waited for, and the match starts.
    const size_t waited = chatCount(kWaiting);
    bea.SetReady(1);
    EXPECT_EQ(chatCount(kWaiting), waited) << "the last press was told to wait for the others";
    ASSERT_TRUE(pumpUntil([&] { return told.guiDone == 1 && told.starts.size() == 2; }));
    EXPECT_EQ(told.starts[0], "ndomesa");
}

}  // namespace
