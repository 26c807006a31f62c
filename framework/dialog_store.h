// The dialog script ("menu.ini") in memory: the dialog templates that the
// screens are built from, the fonts and frames the script defines, and its
// named numbers. One store exists while the front end runs; Create and
// Destroy make and end it, and the other operations work on it (and find
// nothing while there is none).
//
// Templates, fonts and frames are kept in arrays sorted by id; a new one
// goes after those of the same id, and a search returns the first.
#pragma once

#include "framework/symbol_table.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CRuntimeClass;
class KGfxFont;
class KGfxFrame;

enum : i32 {
    KGUI_CONTROL_IMAGE = 0,
    KGUI_CONTROL_TEXT = 1,
    KGUI_CONTROL_BUTTON = 2,
    KGUI_CONTROL_TEXTBUTTON = 3,
    KGUI_CONTROL_LISTBOX = 4,
    KGUI_CONTROL_EDITFIELD = 5,
    KGUI_CONTROL_COMBOBOX = 6,
    KGUI_CONTROL_HORZSLIDER = 7,
    KGUI_CONTROL_VERTSLIDER = 8,
    KGUI_CONTROL_FRAME = 9,
    KGUI_CONTROL_LISTCONTROL = 10,
};

enum : u32 {
    KGUI_CONTROL_CHECKBOX = 1,     // a toggle button
    KGUI_CONTROL_TRANSPARENT = 2,
};

// One control; the rectangle is in the dialog's client coordinates, and a
// right or bottom of -1 means the client width or height.
struct KGuiControlTemplate {
    i32 type = 0;
    i32 id = 0;
    i32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;        // the text, or the picture's resource id
    std::string background;  // a text button's background animation
    u8 passwordChar = 0;     // what an edit field shows for each character
    i32 hAlign = 0, vAlign = 0;
    i32 rangeMin = 0, rangeMax = 0, position = 0;
    i32 font = -1, highlightFont = -1;
    i32 hidden = 0, border = 0, isDefault = 0;
    i32 listHeight = 0;
    i32 maxChars = 0;  // an edit field's limit; a combo box's second number
    u32 flags = 0;     // KGUI_CONTROL_CHECKBOX, KGUI_CONTROL_TRANSPARENT
    i32 buttonFrame = -1, frameInsetX = 0, frameInsetY = 0, frameHAlign = 1, frameVAlign = 1;
    std::vector<std::string> strings;  // a list's or combo box's items
    std::string place;                 // "script: Line n", for reports
};

struct KGuiDialogTemplate {
    i32 id = 0;
    std::string background;  // animation resource id, or empty
    i32 x = 0, y = 0;
    i32 width = 0, height = 0;
    i32 defaultFont = -1;
    u8 transparent = 0;
    std::vector<KGuiControlTemplate> controls;
    std::string place;  // "script: Line n", for reports
};

class KGuiDialogStore {
public:
    // Makes the store (when there is none) and returns it.
    static KGuiDialogStore* Create();
    // Ends the store with its templates, fonts and frames.
    static void Destroy();
    static KGuiDialogStore* Get() { return s_store.get(); }

    // Reads a script into the store; several scripts share its tables.
    // Every problem is reported through the framework manager, prefixed
    // with the script's name, and reading goes on.
    static void LoadScript(const char* path);
    static const KGuiDialogTemplate* FindDialog(i32 id);
    // What is wrong with the script files read so far that could not be
    // opened, are empty or reported a problem, as in "menu/settings.ini is
    // empty", joined by "; "; "" when every file read well. A dialog that
    // is missing from the script was most likely in one of them.
    static std::string DamagedScripts();
    static KGfxFont* FindFont(i32 id);
    // The keyword's index, compared without regard to letter case; -1 for
    // a token that is no keyword.
    static int KeywordIndex(std::string_view token);

    ~KGuiDialogStore();

    std::vector<KGuiDialogTemplate> m_dialogs;
    std::vector<std::pair<i32, std::unique_ptr<KGfxFont>>> m_fonts;
    std::vector<std::pair<i32, std::unique_ptr<KGfxFrame>>> m_frames;
    KGSymbolTable m_symbols;
    // One line for each damaged script file, in the order read.
    std::vector<std::string> m_damagedScripts;
    // The class of the fonts the script defines: a KGfxFont.
    const CRuntimeClass* m_fontClass;
    // #INCLUDE files nested deeper than this are not read.
    static constexpr int kMaxIncludeDepth = 8;
    // One script and its #INCLUDE files read no more files than this.
    static constexpr int kMaxIncludes = 64;
    // The longest path an #INCLUDE may build.
    static constexpr size_t kMaxIncludePath = 239;

private:
    KGuiDialogStore();
    void Insert(KGuiDialogTemplate dialog);
    void Insert(i32 id, std::unique_ptr<KGfxFont> font);
    void Insert(i32 id, std::unique_ptr<KGfxFrame> frame);
    friend class KGuiScriptReader;

    static std::unique_ptr<KGuiDialogStore> s_store;
};
