// The lobby room, the main menu while a network session is open: a chat of
// 15 lines over a ring of 50, four colour controls with the names of the
// players who hold them, five level toggles that only the host can change
// (the others see the host's choice), and play (ready), options and cancel.
//
// Several controls share ids (the chat lines 8 to 22 with the name labels,
// the colours and the level rows), so the room keeps each control it made
// and never looks one up by its id.
#pragma once

#include "frontend/chat_ring.h"
#include "frontend/mirthwick_dialog.h"

class KGfxFont;
class KGuiSliderCtrl;
class KGuiStaticText;
class MirthwickBtn;
class MirthwickEdit;
class MirthwickTextBtn;
struct NetLevelList;

constexpr i32 kNetLevelRows = 5;
// The rows' labels; the level files are kNetworkLevels, in the same order.
extern const char* const kNetLevelLabels[kNetLevelRows];

class CZoneChatScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CZoneChatScr)
public:
    CZoneChatScr();

    int OnCreate(KGuiCreateParams* params) override;
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void OnKeyDown(u32 key, u32 repeat, u32 flags) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;

    // A chat line, split to the width of the view when it is too wide.
    void AddChatLine(const char* text);
    // The colour controls and name labels from the session's slots, and on a
    // client the host's level choice.
    void RefreshSlots();
    void ShowLines();
    const ChatRing& Chat() const { return m_chat; }

    MirthwickBtn* m_colour[4] = {};
    KGuiStaticText* m_names[4] = {};
    MirthwickBtn* m_send = nullptr;
    MirthwickBtn* m_play = nullptr;
    MirthwickBtn* m_allLevels = nullptr;
    MirthwickBtn* m_options = nullptr;
    MirthwickBtn* m_cancel = nullptr;
    MirthwickBtn* m_scrollUp = nullptr;
    MirthwickBtn* m_scrollDown = nullptr;
    MirthwickEdit* m_entry = nullptr;
    KGuiStaticText* m_lines[ChatRing::kShown] = {};
    KGuiSliderCtrl* m_slider = nullptr;
    MirthwickTextBtn* m_levelLabels[kNetLevelRows] = {};
    MirthwickBtn* m_levelChecks[kNetLevelRows] = {};
    u8 m_levelChosen[kNetLevelRows] = {};
    KGfxFont* m_fontGreen15 = nullptr;
    KGfxFont* m_chatFont = nullptr;
    KGfxFont* m_font15Down = nullptr;
    KGfxFont* m_font15Up = nullptr;

private:
    void BuildControls();
    void BuildSlider();
    void EnableLevelChoice(bool enable);
    void SetLevelTick(i32 row, bool chosen);
    void ToggleLevel(i32 row);
    void ChooseAllLevels();
    void Play();
    void SendEntry();
    // A start from the host with a level of the local network levels.
    void StartFromHost(const char* levelName);
    void ScrollTo(bool up);
    // The slider's position for the scroll offset, shown lines, slider on top.
    void AfterScroll();

    ChatRing m_chat;
};
