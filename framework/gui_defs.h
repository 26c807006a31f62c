// The window-system vocabulary of the framework's software windows: message
// numbers, style bits, position flags and the control protocols (buttons,
// edits, list boxes, combo boxes, list views, trackbars), with the values
// the game's windows and screens were written against. The numbers the
// platform layer already speaks come from host/win_defs.h.
//
// Message parameters are pointer-sized, because several messages carry a
// window or a record in them; the parts that the protocols define as 16-bit
// words are taken with LoWord and HiWord and made with host::makeLParam.
#pragma once

#include "framework/surface.h"
#include "host/win_defs.h"
#include "platform/types.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Rectangles of window and screen coordinates, right and bottom exclusive.
using RECT = KGfxRect;
struct POINT {
    i32 x = 0, y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

inline u32 LoWord(std::uintptr_t v) { return static_cast<u32>(v & 0xFFFFu); }
inline u32 HiWord(std::uintptr_t v) { return static_cast<u32>((v >> 16) & 0xFFFFu); }
inline i32 LoWordSigned(std::uintptr_t v) { return static_cast<i16>(v & 0xFFFFu); }
inline i32 HiWordSigned(std::uintptr_t v) { return static_cast<i16>((v >> 16) & 0xFFFFu); }
inline WPARAM MakeWParam(u32 low, u32 high) { return static_cast<WPARAM>(((high & 0xFFFFu) << 16) | (low & 0xFFFFu)); }

inline bool PtInRect(const RECT& r, i32 x, i32 y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
inline RECT OffsetRect(RECT r, i32 dx, i32 dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
// The smallest rectangle holding both; an empty one adds nothing.
RECT UnionRect(const RECT& a, const RECT& b);

// Messages beyond the platform's.
enum : u32 {
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_ACTIVATE = 0x0006,
    WM_ENABLE = 0x000A,
    WM_CANCELMODE = 0x001F,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_NOTIFY = 0x004E,
    WM_NCCALCSIZE = 0x0083,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSELAST = 0x0209,
    WM_USER = 0x0400,
};

// Window styles and extended styles.
enum : u32 {
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_BORDER = 0x00800000,
    WS_TABSTOP = 0x00010000,
    WS_EX_TRANSPARENT = 0x00000020,
};

// Window-position flags.
enum : u32 {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOSENDCHANGING = 0x0400,
};

// Buttons.
enum : u32 {
    BS_NOTIFY = 0x4000,
    BM_CLICK = 0x00F5,
    BN_CLICKED = 0,
    BN_DOUBLECLICKED = 5,
    BN_SETFOCUS = 6,
    BN_KILLFOCUS = 7,
};

// Edit fields.
enum : u32 {
    EM_GETMODIFY = 0x00B8,
    EM_SETMODIFY = 0x00B9,
    EM_GETLINE = 0x00C4,
    EM_LIMITTEXT = 0x00C5,
    EM_CANUNDO = 0x00C6,
    EM_SETPASSWORDCHAR = 0x00CC,
    EM_EMPTYUNDOBUFFER = 0x00CD,
    EM_SETREADONLY = 0x00CF,
    EM_GETPASSWORDCHAR = 0x00D2,
    EM_GETLIMITTEXT = 0x00D5,
    EM_CHARFROMPOS = 0x00D7,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_MAXTEXT = 0x0501,
    EN_RETURN = 0x1000,  // the framework's own: Enter pressed
};

// List boxes.
enum : u32 {
    LBS_NOTIFY = 0x0001,
    LBS_SORT = 0x0002,
    LBS_MULTIPLESEL = 0x0008,
    LBS_OWNERDRAWFIXED = 0x0010,
    LBS_OWNERDRAWVARIABLE = 0x0020,
    LBS_HASSTRINGS = 0x0040,

    LB_ADDSTRING = 0x0180,
    LB_INSERTSTRING = 0x0181,
    LB_DELETESTRING = 0x0182,
    LB_SELITEMRANGEEX = 0x0183,
    LB_RESETCONTENT = 0x0184,
    LB_SETSEL = 0x0185,
    LB_SETCURSEL = 0x0186,
    LB_GETSEL = 0x0187,
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
    LB_SELECTSTRING = 0x018C,
    LB_DIR = 0x018D,
    LB_GETTOPINDEX = 0x018E,
    LB_FINDSTRING = 0x018F,
    LB_GETSELCOUNT = 0x0190,
    LB_GETSELITEMS = 0x0191,
    LB_ADDFILE = 0x0196,
    LB_SETTOPINDEX = 0x0197,
    LB_GETITEMRECT = 0x0198,
    LB_GETITEMDATA = 0x0199,
    LB_SETITEMDATA = 0x019A,
    LB_SELITEMRANGE = 0x019B,
    LB_SETANCHORINDEX = 0x019C,
    LB_GETANCHORINDEX = 0x019D,
    LB_SETCARETINDEX = 0x019E,
    LB_GETCARETINDEX = 0x019F,
    LB_SETITEMHEIGHT = 0x01A0,
    LB_GETITEMHEIGHT = 0x01A1,
    LB_FINDSTRINGEXACT = 0x01A2,
    LB_INITSTORAGE = 0x01A8,
    LB_ITEMFROMPOINT = 0x01A9,

    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    LBN_SETFOCUS = 4,
    LBN_KILLFOCUS = 5,
    LBN_RETURN = 6,  // the framework's own: Enter pressed
};

// Combo boxes.
enum : u32 {
    CBS_SIMPLE = 1,
    CBS_DROPDOWN = 2,
    CBS_DROPDOWNLIST = 3,

    CB_LIMITTEXT = 0x0141,
    CB_ADDSTRING = 0x0143,
    CB_DELETESTRING = 0x0144,
    CB_DIR = 0x0145,
    CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B,
    CB_FINDSTRING = 0x014C,
    CB_SELECTSTRING = 0x014D,
    CB_SETCURSEL = 0x014E,
    CB_SHOWDROPDOWN = 0x014F,
    CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151,
    CB_GETDROPPEDCONTROLRECT = 0x0152,
    CB_GETDROPPEDSTATE = 0x0157,
    CB_FINDSTRINGEXACT = 0x0158,
    CB_GETTOPINDEX = 0x015B,
    CB_SETTOPINDEX = 0x015C,
    CB_GETDROPPEDWIDTH = 0x015F,
    CB_INITSTORAGE = 0x0161,
    CB_SETITEMHEIGHT = 0x0153,
    CB_GETITEMHEIGHT = 0x0154,

    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9,
    CBN_SELENDCANCEL = 10,
};

// The slider's trackbar messages, numbered from 0x10000, and its codes.
enum : u32 {
    TBS_VERT = 0x0004,
    TBM_BASE = 0x10000,
    TBM_GETPOS = TBM_BASE + 0x00,
    TBM_GETRANGEMIN = TBM_BASE + 0x01,
    TBM_GETRANGEMAX = TBM_BASE + 0x02,
    TBM_SETPOS = TBM_BASE + 0x05,
    TBM_SETRANGE = TBM_BASE + 0x06,
    TBM_SETRANGEMIN = TBM_BASE + 0x07,
    TBM_SETRANGEMAX = TBM_BASE + 0x08,
    TBM_SETPAGESIZE = TBM_BASE + 0x15,
    TBM_GETPAGESIZE = TBM_BASE + 0x16,
    TBM_SETLINESIZE = TBM_BASE + 0x17,
    TBM_GETLINESIZE = TBM_BASE + 0x18,
    TBM_GETTHUMBRECT = TBM_BASE + 0x19,
    TBM_GETCHANNELRECT = TBM_BASE + 0x1A,
    TBM_GETTHUMBLENGTH = TBM_BASE + 0x1C,

    TB_LINEUP = 0,
    TB_LINEDOWN = 1,
    TB_PAGEUP = 2,
    TB_PAGEDOWN = 3,
    TB_ENDTRACK = 4,
    TB_THUMBTRACK = 5,
    TB_TOP = 6,
    TB_BOTTOM = 7,
};

// The list control's list-view messages and item bits.
enum : u32 {
    LVM_FIRST = 0x1000,
    LVM_GETIMAGELIST = 0x1002,
    LVM_SETIMAGELIST = 0x1003,
    LVM_GETITEMCOUNT = 0x1004,
    LVM_GETITEM = 0x1005,
    LVM_SETITEM = 0x1006,
    LVM_INSERTITEM = 0x1007,
    LVM_DELETEITEM = 0x1008,
    LVM_DELETEALLITEMS = 0x1009,
    LVM_GETITEMRECT = 0x100E,
    LVM_HITTEST = 0x1012,
    LVM_ENSUREVISIBLE = 0x1013,
    LVM_SCROLL = 0x1014,
    LVM_ARRANGE = 0x1016,
    LVM_EDITLABEL = 0x1017,
    LVM_DELETECOLUMN = 0x101C,
    LVM_CREATEDRAGIMAGE = 0x1021,
    LVM_SETICONSPACING = 0x1035,

    LVIF_TEXT = 1,
    LVIF_IMAGE = 2,
    LVIF_PARAM = 4,
    LVIF_STATE = 8,
    LVIS_FOCUSED = 1,
    LVIS_SELECTED = 2,
    LVIS_HOT = 0x10,
};

// Focus notices and the item choices that controls report by WM_NOTIFY.
enum : u32 {
    KGUI_NOTIFY_CLICKED = 1,  // an edit was pressed
    KGUI_NOTIFY_CHOSEN = 3,   // a list item was chosen
    KGUI_NOTIFY_SETFOCUS = 6,
    KGUI_NOTIFY_KILLFOCUS = 7,
};
