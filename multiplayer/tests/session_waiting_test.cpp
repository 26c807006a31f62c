// A launcher's session holds six players and the match four: a player who
// finds every seat taken waits in the lobby, is told so, never enters a
// level, and takes the first seat that frees.
#include "multiplayer/tests/session_testing.h"

#include <algorithm>

namespace {

using session_testing::SessionTest;
using session_testing::told;

constexpr i32 kLauncherPlayers = 6;
const std::string kWaiting = "Every seat is taken: you have the first one that frees.";

size_t chatCount(const std::string& text)
{
    return static_cast<size_t>(std::count_if(told.chat.begin(), told.chat.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

int seatsInUse(const QMPlay& s)
{
    return static_cast<int>(std::count_if(s.m_slots, s.m_slots + 4, [](const QMPlaySlot& slot) { return slot.inUse; }));
}

NetLevelList* levels(std::initializer_list<const char*> names)
{
    auto* list = new NetLevelList{};
    for (const char* name : names)
        std::snprintf(list->names[list->count++], kNetLevelNameSize, "%s", name);
    return list;
}

class SessionWaitingTest : public SessionTest {
protected:
    // Ada hosts a launcher's session; Bea, Cy and Dot take the four seats,
    // and Dot takes blue.
    void seatFour()
    {
        ada_ = &host("Ada", kLauncherPlayers);
        bea_ = &join("Bea");
        cy_ = &join("Cy");
        dot_ = &join("Dot");
        ASSERT_TRUE(pumpUntil([&] {
            return std::all_of(sessions_.begin(), sessions_.end(), [](const auto& s) { return seatsInUse(*s) == 4; });
        }));
        dot_->RequestColour(3);
        ASSERT_TRUE(pumpUntil([&] { return ada_->m_slots[3].colour == 3; }));
    }

    // Eve joins the full table: she holds no seat, sees the four and is
    // told that she waits, and so is the host.
    QMPlay& joinAndWait(const char* name)
    {
        QMPlay& eve = join(name);
        const size_t waiting = chatCount(kWaiting);
        EXPECT_TRUE(pumpUntil([&] { return chatCount(kWaiting) == waiting + 1 && seatsInUse(eve) == 4; }));
        EXPECT_EQ(eve.m_localSlot, -1);
        EXPECT_STREQ(eve.m_slots[3].name, "Dot");
        EXPECT_EQ(chatCount("\"" + std::string(name) + "\" waits for a free seat."), 1u);
        return eve;
    }

    QMPlay* ada_ = nullptr;
    QMPlay* bea_ = nullptr;
    QMPlay* cy_ = nullptr;
    QMPlay* dot_ = nullptr;
};

// Eve waits while the four play the first level: her copy stays in the
// lobby. Dot leaves during the level and Eve takes his seat, with its blue,
// on every copy; she sits the level out and plays the next one.
TEST_F(SessionWaitingTest, TheFifthPlayerWaitsAndTakesTheFirstSeatThatFrees)
{
    seatFour();
    QMPlay& eve = joinAndWait("Eve");

    ada_->SetLevelList(levels({"ndininga", "nkitcha"}));
    ada_->m_levelIndex = -1;
    for (QMPlay* s : {bea_, cy_, dot_})
        s->SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return ada_->m_slots[1].ready && ada_->m_slots[2].ready && ada_->m_slots[3].ready; }));
    ada_->SetReady(1);
    // Every copy has read the start once each knows that a level is under way.
    ASSERT_TRUE(pumpUntil([&] {
        return bea_->m_levelStarted && cy_->m_levelStarted && dot_->m_levelStarted && eve.m_levelStarted;
    }));
    EXPECT_EQ(told.starts, (std::vector<std::string>{"ndininga", "ndininga", "ndininga"})) << "Eve entered the level";
    EXPECT_EQ(eve.m_localSlot, -1);
    EXPECT_EQ(QuitReason, QUIT_PLAYING);

    leave(*dot_);
    ASSERT_TRUE(pumpUntil([&] {
        return eve.m_localSlot == 3 && ada_->m_slots[3].id == eve.m_localId && bea_->m_slots[3].id == eve.m_localId &&
               cy_->m_slots[3].id == eve.m_localId && bea_->m_slots[3].colour == 3;
    }));
    for (const QMPlay* s : {ada_, bea_, cy_, &eve}) {
        EXPECT_STREQ(s->m_slots[3].name, "Eve");
        EXPECT_FALSE(TakesPart(s->m_slots[3])) << "she sits out the level under way";
    }
    EXPECT_EQ(ada_->m_slots[3].colour, 3);

    ada_->StartNextLevel();
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 6; }));
    EXPECT_EQ(std::count(told.starts.begin(), told.starts.end(), "nkitcha"), 3);
    for (const QMPlay* s : {ada_, bea_, cy_, &eve})
        EXPECT_TRUE(TakesPart(s->m_slots[3]));
}

// Eve presses play while she waits, and everyone seated but Dot has pressed
// it too. Dot leaves in the lobby: Eve takes his seat ready, as her lobby
// has her, and the match starts for the four.
TEST_F(SessionWaitingTest, APressMadeWhileWaitingCountsOnceSeated)
{
    seatFour();
    QMPlay& eve = joinAndWait("Eve");
    eve.SetReady(1);
    ada_->SetLevelList(levels({"ndomesa"}));
    ada_->m_levelIndex = -1;
    for (QMPlay* s : {bea_, cy_})
        s->SetReady(1);
    ASSERT_TRUE(pumpUntil([&] { return ada_->m_slots[1].ready && ada_->m_slots[2].ready; }));
    ada_->SetReady(1);
    EXPECT_EQ(told.guiDone, 0) << "Dot has not pressed play";

    leave(*dot_);
    ASSERT_TRUE(pumpUntil([&] { return told.guiDone == 1 && told.starts.size() == 3; }));
    EXPECT_EQ(eve.m_localSlot, 3);
    EXPECT_EQ(told.starts, (std::vector<std::string>{"ndomesa", "ndomesa", "ndomesa"}));
    EXPECT_STREQ(CurrentLevelName, "ndomesa");
}

// Eve and Fay both wait; the first seat that frees is Eve's, who came
// first, and the next one Fay's.
TEST_F(SessionWaitingTest, WaitingPlayersAreSeatedInTheOrderTheyCame)
{
    seatFour();
    QMPlay& eve = joinAndWait("Eve");
    QMPlay& fay = joinAndWait("Fay");
    leave(*bea_);
    ASSERT_TRUE(pumpUntil([&] { return eve.m_localSlot == 1 && fay.m_slots[1].id == eve.m_localId; }));
    EXPECT_EQ(fay.m_localSlot, -1);
    leave(*cy_);
    ASSERT_TRUE(pumpUntil([&] {
        return fay.m_localSlot == 2 && std::all_of(sessions_.begin(), sessions_.end(), [&](const auto& s) {
                   return !s || (seatsInUse(*s) == 4 && s->m_slots[1].id == eve.m_localId &&
                                 s->m_slots[2].id == fay.m_localId);
               });
    }));
}

}  // namespace
