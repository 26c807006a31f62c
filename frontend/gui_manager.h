// The front end's controller: one for the run, from StartGuiManager to
// StopGuiManager. It sets the framework up for the game's resources, owns
// the desktop, the dialog script, the seven bitmap fonts, the two cursor
// images, the one current screen and the wait screen, and runs the front
// end one frame at a time: RunGuiFrame turns keys, typed characters,
// joystick 0 and the mouse into posted window messages, lets the desktop
// dispatch and animate them, renders the desktop into the locked 16-bit
// back buffer with the cursor on top and presents the frame.
//
// Screens never block. The game's loops (MainProg, PlayGame, the in-game
// keys) run RunGuiFrame until a screen sets the done flag and then take
// control back. The launchers replace the current screen by a new one
// (gui_launchers.cpp); the notifications of the network session reach the
// current screen (gui_notify.cpp).
#pragma once

#include "framework/gui_defs.h"
#include "platform/types.h"
#include "platform/video.h"

#include <string>

class DataStore;
class KGfxBitmapFont;
class KGfxImage;
class KGfxSurface;
class KGuiWindow;
struct ScreenClass;

// What a launcher hands a new screen before it becomes current (see
// screen_classes.h).
struct ScreenSetUp {
    i32 a = 0, b = 0;
};

// Where a mouse move puts the cursor image: 3 pixels up and left of the
// pointer, so that its tip is at the pointer.
constexpr i32 kCursorHotSpot = 3;
// A joystick axis counts as deflected beyond this.
constexpr i32 kJoystickEdge = 22000;
constexpr int kGuiFontCount = 7;

// The modes of ShowGameMenu (GAME_MENU_* of gameplay/frontend_services.h).
enum : int {
    kGameMenuMain = 0,
    kGameMenuHelp = 1,
    kGameMenuSave = 2,
    kGameMenuLoad = 3,
    kGameMenuStartOver = 4,
    kGameMenuExit = 5,
};

class CGuiManager {
public:
    CGuiManager();
    // Closes the dialog script and the current screen, deletes the fonts,
    // the high-score store and the desktop, and gives the dialog builder its
    // own button classes back.
    virtual ~CGuiManager();
    CGuiManager(const CGuiManager&) = delete;
    CGuiManager& operator=(const CGuiManager&) = delete;

    // Start-up: the resource-name filter, the desktop, the game's buttons in
    // the dialog builder, "menu.ini", the fonts, the cursors, the root
    // window, then the intro movie or the main menu.
    void Init();
    // One front-end frame; 0.
    int Update();
    // The message pump and one key event: the navigation words of this
    // frame; the key code (0 for a release or none).
    int ReadInput(int joystick);
    void ReadJoystick(int joystick);
    // One reading of a joystick (x, y, button bits, as joyRead gives them)
    // turned into this frame's steps, each axis and the buttons reporting
    // an edge once until they are released.
    void ApplyJoystick(i32 x, i32 y, u32 buttons);
    // Steps 3 to 7 of a frame without the pump: navigation, keys and
    // characters, the mouse, dispatch and animation, sound channels.
    void ProcessInput(int key);
    // Steps 8 to 13: the desktop and the cursor into the back buffer, shown.
    void RenderFrame();
    // The desktop and the cursor into a locked 16-bit surface.
    void Draw(KGfxSurface& surface);

    KGfxBitmapFont* GetFont15Up() const { return m_fonts[0]; }
    KGfxBitmapFont* GetChatFont() const { return m_fonts[1]; }
    KGfxBitmapFont* GetFont15Down() const { return m_fonts[2]; }
    KGfxBitmapFont* GetFontGreen15() const { return m_fonts[3]; }
    KGfxBitmapFont* GetFont13Up() const { return m_fonts[4]; }
    KGfxBitmapFont* GetFont13Up2() const { return m_fonts[5]; }

    void ShowCursor() { m_cursorShown = 1; }
    void HideCursor() { m_cursorShown = 0; }
    void SetWaitCursor(bool wait) { m_waitCursor = wait ? 1 : 0; }

    // 640 x 480 at 16 bits; the game's mode is kept the first time. False,
    // with the game's mode back and done set, when the menu mode cannot be
    // set.
    bool EnterMenuVideoMode();
    // Back to the game's mode; ends the in-game menu mode. Always true.
    bool LeaveMenuVideoMode();
    void ShowWaitScreen();
    void HideWaitScreen();
    bool IsHighScoreScreen() const;
    // The main menu's new game: slot 0, one local player, and play starts.
    void StartNewGame();

    // The launchers: each replaces the current screen (gui_launchers.cpp).
    void ShowMainMenu();
    void ShowGameMenu(int mode);
    void ShowOptionsMenu();
    void ShowLocalNetScr();
    void ShowAboutScr();
    // False, changing nothing, when a name is to be entered and no local
    // player's total beats an entry of the table.
    bool ShowHighScores(bool enterName);
    void ShowExitScr();
    void ShowSoundScr();
    void ShowLoadGameScr(bool saveMode);
    void ShowHelpScr();
    void ShowDiffScr();
    void ShowGamePadScr();
    void ShowKeyBoardScr();
    void ShowScoreboard(int arg);
    void ShowFinalScoreboard(int arg);
    // returnTo 1: back to the scoreboard, otherwise to the final scoreboard.
    void ShowReplayScr(int returnTo);
    void ShowEnding();
    void EnterScoreboard();
    // True when the movie window is up and playing.
    bool PlayMovie(const char* file, bool fromGame, bool bonus);

    LRESULT SendToScreen(KGuiWindow* window, u32 msg, WPARAM wParam, LPARAM lParam);
    // Bit 0: local player 1's total beats an entry of the high-score table;
    // bit 1: local player 2's.
    int CheckHighScores();

    // The network session's news, sent to the current screen; the screen's
    // answer, or 0 without one.
    LRESULT NotifyChatText(const char* text);
    LRESULT NotifyPlayersChanged();
    LRESULT NotifyStartGame(const char* levelName);
    LRESULT NotifySlotsChanged();

    // This frame's input.
    i32 m_vertical = 0;    // -1 up, +1 down
    i32 m_horizontal = 0;  // -1 left, +1 right
    i32 m_enter = 0;       // a joystick button
    i32 m_spareInput = 0;
    i32 m_cancel = 0;      // Esc
    // A screen handed control back to the loop that runs the front end.
    u8 m_done = 0;
    // The game menu is the front end's home screen while play waits.
    u8 m_inGameMenuMode = 0;
    // The screen was opened straight from play; closing it resumes play.
    u8 m_openedDirectly = 0;
    u8 m_cursorShown = 0;
    u32 m_spare = 0;
    KGuiWindow* m_currentScreen = nullptr;
    KGuiWindow* m_waitScreen = nullptr;
    // The game's mode, taken at the first switch to the menu mode.
    VidMode m_savedGameMode{};
    u8 m_savedModeValid = 0;
    KGfxBitmapFont* m_fonts[kGuiFontCount] = {};
    // The item last chosen on the main menu or the network choice, focused
    // when the main menu comes back.
    i32 m_lastMainMenuItem = 0;
    KGfxImage* m_cursorImage = nullptr;
    KGfxImage* m_waitCursorImage = nullptr;
    u8 m_waitCursor = 0;
    RECT m_cursorRect{};
    DataStore* m_highScores = nullptr;
    // A movie's end goes back to play (done) instead of to the main menu.
    u8 m_movieReturnsToGame = 0;
    u8 m_spareByte = 1;
    // Set once start-up is over; cleared while the wait screen is up, so
    // that leaving it keeps the music that loading started.
    u8 m_initDone = 0;
    u8 m_spareBytes[4] = {};

private:
    // The launch procedure: the old screen closed, the new one made and
    // built from its template, then the music. The screen, or null when it
    // cannot be made (reported, and play resumes or the main menu returns).
    KGuiWindow* Launch(const ScreenClass& screen, int track, const ScreenSetUp* setUp = nullptr);
    // The screen's window; null, with why it is not (logged, and in *why
    // when given), when it cannot be made.
    KGuiWindow* CreateScreen(const ScreenClass& screen, std::string* why = nullptr);
    // Why a screen built from its template has no background, naming the
    // file; "" when it has one or needs none.
    static std::string MissingBackground(const ScreenClass& screen, KGuiWindow& window);
    void CloseCurrentScreen();
    // What a launcher does when its screen cannot be shown: a box says
    // why, naming the file, and the player goes on from where he chose
    // the screen (the options menu or the game menu), or else play resumes
    // when it waits, or else the main menu comes back; a failed good-bye
    // ends the program as asked. Without a main menu the program ends as a
    // failure, saying why. `from` is the screen that was shown before.
    void ScreenFailed(const ScreenClass& screen, const std::string& why, const ScreenClass* from);
    void PlayTrack(int track);
    // True while a loop of play waits for the front end to finish.
    bool PlayWaits() const;
    // The menu mode as EnterMenuVideoMode sets it, for the launchers that
    // switch inline; false when the mode could not be set.
    bool SwitchToMenuMode();
    void RestoreGameMode();
    void DrawCursor(KGfxSurface& surface);
    // One frame per game tick at most.
    void WaitForNextTick();

    u32 m_lastFrameTick = 0xFFFFFFFF;
    bool m_mouseHeld = false;  // the left button, as the last mouse event read had it
    bool m_inFallback = false;
};

// The one manager, null before StartGuiManager and after StopGuiManager.
extern CGuiManager* GuiManager;
// The cursor image's top-left corner: the last mouse-move position minus
// kCursorHotSpot on each axis.
extern i32 GuiCursorX, GuiCursorY;
// The last joystick edge of each axis and of the buttons: -1 left, +1
// right; -2 up, +2 down; 0x80 a button; 0 none.
extern i32 GuiJoystickEdgeX, GuiJoystickEdgeY, GuiJoystickEdgeButtons;
// 1 while the front end renders a frame: BeginFrame then locks the plain
// back buffer.
extern i32 GuiDrawing;

// Creates the manager and runs its Init when none exists; true.
bool StartGuiManager();
void StopGuiManager();
// One frame when a manager exists; 0.
int RunGuiFrame();
// QuitReason := 4: the main loop ends.
void RequestQuit();
// A local player's total score (player 1 or 2).
int GetTotalScore(int player);
