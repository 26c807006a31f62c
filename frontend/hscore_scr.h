// The high-score screen: the ten best totals with their names. In list mode
// it only shows them; in name-entry mode, at the end of a game, the score
// of each local player who earns a place goes into the table and he types
// his name into his row (in a game of two, the higher total first).
//
// The table is stored at each step: the score with the name "UNKNOWN" when
// it goes in, then the name once it is typed.
#pragma once

#include "frontend/high_score_file.h"
#include "frontend/mirthwick_dialog.h"

#include <memory>
#include <string>

class AnimWindow;
class CEditGrid;
class DataStore;
class MirthwickBtn;

class CHScoreScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CHScoreScr)
public:
    enum : i32 { kListMode = 0, kNameEntryMode = 1 };
    static constexpr i32 kGridId = 99;
    static constexpr const char* kUnknownName = "UNKNOWN";

    CHScoreScr();
    ~CHScoreScr() override;

    // 0x100C8 ends the screen: back to play after name entry, to the main
    // menu from the list.
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // Restarts the animation whenever it stops.
    void Animate() override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;

    // Which local players earn a place: bit 0 player 1, bit 1 player 2.
    void SetPlayer(i32 players) { m_players = players; }
    void SetMode(i32 mode);
    // Why the screen as set up cannot be shown, naming the file: its
    // picture or its animation did not load. "" when it can.
    std::string MissingPicture() const;
    // The table as read into the grid; every cell read-only.
    void FillGrid();
    // The entering player's score goes into the table, stored.
    void InsertScore(i32 player);
    void BeginNameEntry();
    void StoreName();
    void OnDone();

    MirthwickBtn* m_done = nullptr;
    KGuiWindow* m_doneBackground = nullptr;
    CEditGrid* m_grid = nullptr;
    i32 m_mode = kListMode;
    std::unique_ptr<DataStore> m_table;
    HighScoreFile m_loaded = HighScoreFile::Missing;
    i32 m_entryRow = -1;
    std::string m_names[kHighScoreEntries];
    std::string m_scores[kHighScoreEntries];
    i32 m_enteringPlayer = 1;
    i32 m_players = 1;
    bool m_twoEntries = false;
    bool m_defaultNamePending = true;
    bool m_player2First = false;
    AnimWindow* m_animation = nullptr;
    KGuiWindow* m_nameSign = nullptr;
    KGuiWindow* m_highScoreSign = nullptr;
    std::string m_background;  // the picture's resource id, once set up

private:
    void CreateControls();
    void ShowSigns();
    // The first keystroke into a preset name ("Player1") replaces it.
    void ReplacePresetName(i32 row);
    void End();
};
