// The film reel of the load and save screen: five text rows used as a ring
// over the twelve save slots. The middle row is the current slot; a scroll
// moves the rows by one slot while the reel animation plays. In edit mode a
// name edit stands in place of the middle row.
#pragma once

#include "frontend/anim_window.h"

#include <string>

class KGuiTextButton;
class MirthwickEdit;
class SaveLoadManager;

class CFilmScroll : public AnimWindow {
    DECLARE_DYNCREATE(CFilmScroll)
public:
    static constexpr int kRows = 5;
    static constexpr int kSlots = 12;
    static constexpr i32 kNameEditId = 100;
    static constexpr i32 kNameLimit = 10;
    static constexpr i32 kRowX = 70, kRowWidth = 120, kTopY = -20, kRowPitch = 120;
    // Every shown frame of a scroll moves the rows this far.
    static constexpr i32 kScrollStep = 8;

    CFilmScroll();

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // Ends a scroll once the animation has stopped.
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    // from <= to scrolls towards earlier slots (rows move down), else
    // towards later ones.
    void Play(i32 from, i32 to) override;
    // Moves the rows during a scroll, then shows the frame.
    void ShowFrame() override;

    // The index (0..11) of the middle row's slot.
    i32 GetCurrentSlot() const;
    // Puts the slot of the index (taken modulo 12) in the middle.
    void SelectSlot(i32 index);
    std::string GetSlotName(i32 index) const;
    void BeginNameEdit();
    // The edit's text becomes the current slot's name and label.
    void CommitName();
    // The previous (-1) or next (+1) slot, unless a scroll runs.
    void Step(int direction);

    KGuiTextButton* Row(int k) const { return m_rows[(m_ringOffset + k) % kRows]; }
    // A slot name as the index file can keep it: no '"', at most 10
    // characters.
    static std::string StorableName(std::string_view name);

    SaveLoadManager* m_manager = nullptr;
    KGuiTextButton* m_rows[kRows] = {};
    std::string m_names[kSlots];
    i32 m_rowHeight = 0;
    i32 m_rowWidth = kRowWidth;
    i32 m_topY = kTopY;
    i32 m_ringOffset = 0;
    i32 m_slotOffset = 0;
    bool m_scrollPending = false;
    i32 m_direction = 0;
    MirthwickEdit* m_nameEdit = nullptr;
    bool m_editMode = false;

private:
    void ScrollRows(i32 step);
    // Every row on its place of the grid with its slot's name.
    void SeatRows();
    void ShowEdit();
    void HideEdit();
    void SetRowState(KGuiTextButton* row, i32 state);
};
