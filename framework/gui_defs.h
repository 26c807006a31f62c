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
inline constexpr u32 WM_DESTROY = 0x0002;
inline constexpr u32 WM_MOVE = 0x0003;
inline constexpr u32 WM_ACTIVATE = 0x0006;
inline constexpr u32 WM_ENABLE = 0x000A;
inline constexpr u32 WM_CANCELMODE = 0x001F;
inline constexpr u32 WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr u32 WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr u32 WM_NOTIFY = 0x004E;
inline constexpr u32 WM_NCCALCSIZE = 0x0083;
inline constexpr u32 WM_HSCROLL = 0x0114;
inline constexpr u32 WM_VSCROLL = 0x0115;
inline constexpr u32 WM_LBUTTONDBLCLK = 0x0203;
inline constexpr u32 WM_RBUTTONDBLCLK = 0x0206;
inline constexpr u32 WM_MBUTTONDBLCLK = 0x0209;
inline constexpr u32 WM_MOUSEFIRST = 0x0200;
inline constexpr u32 WM_MOUSELAST = 0x0209;
inline constexpr u32 WM_USER = 0x0400;

// Window styles and extended styles.
inline constexpr u32 WS_VISIBLE = 0x10000000;
inline constexpr u32 WS_DISABLED = 0x08000000;
inline constexpr u32 WS_BORDER = 0x00800000;
inline constexpr u32 WS_TABSTOP = 0x00010000;
inline constexpr u32 WS_EX_TRANSPARENT = 0x00000020;

// Window-position flags.
inline constexpr u32 SWP_NOSIZE = 0x0001;
inline constexpr u32 SWP_NOMOVE = 0x0002;
inline constexpr u32 SWP_NOZORDER = 0x0004;
inline constexpr u32 SWP_NOREDRAW = 0x0008;
inline constexpr u32 SWP_FRAMECHANGED = 0x0020;
inline constexpr u32 SWP_SHOWWINDOW = 0x0040;
inline constexpr u32 SWP_HIDEWINDOW = 0x0080;
inline constexpr u32 SWP_NOSENDCHANGING = 0x0400;

// Buttons.
inline constexpr u32 BS_NOTIFY = 0x4000;
inline constexpr u32 BM_CLICK = 0x00F5;
inline constexpr u32 BN_CLICKED = 0;
inline constexpr u32 BN_DOUBLECLICKED = 5;
inline constexpr u32 BN_SETFOCUS = 6;
inline constexpr u32 BN_KILLFOCUS = 7;

// Edit fields.
inline constexpr u32 EM_GETMODIFY = 0x00B8;
inline constexpr u32 EM_SETMODIFY = 0x00B9;
inline constexpr u32 EM_GETLINE = 0x00C4;
inline constexpr u32 EM_LIMITTEXT = 0x00C5;
inline constexpr u32 EM_CANUNDO = 0x00C6;
inline constexpr u32 EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr u32 EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr u32 EM_SETREADONLY = 0x00CF;
inline constexpr u32 EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr u32 EM_GETLIMITTEXT = 0x00D5;
inline constexpr u32 EM_CHARFROMPOS = 0x00D7;
inline constexpr u32 EN_SETFOCUS = 0x0100;
inline constexpr u32 EN_KILLFOCUS = 0x0200;
inline constexpr u32 EN_CHANGE = 0x0300;
inline constexpr u32 EN_MAXTEXT = 0x0501;
inline constexpr u32 EN_RETURN = 0x1000;  // the framework's own: Enter pressed

// List boxes.
inline constexpr u32 LBS_NOTIFY = 0x0001;
inline constexpr u32 LBS_SORT = 0x0002;
inline constexpr u32 LBS_MULTIPLESEL = 0x0008;
inline constexpr u32 LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr u32 LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr u32 LBS_HASSTRINGS = 0x0040;
inline constexpr u32 LB_ADDSTRING = 0x0180;
inline constexpr u32 LB_INSERTSTRING = 0x0181;
inline constexpr u32 LB_DELETESTRING = 0x0182;
inline constexpr u32 LB_SELITEMRANGEEX = 0x0183;
inline constexpr u32 LB_RESETCONTENT = 0x0184;
inline constexpr u32 LB_SETSEL = 0x0185;
inline constexpr u32 LB_SETCURSEL = 0x0186;
inline constexpr u32 LB_GETSEL = 0x0187;
inline constexpr u32 LB_GETCURSEL = 0x0188;
inline constexpr u32 LB_GETTEXT = 0x0189;
inline constexpr u32 LB_GETTEXTLEN = 0x018A;
inline constexpr u32 LB_GETCOUNT = 0x018B;
inline constexpr u32 LB_SELECTSTRING = 0x018C;
inline constexpr u32 LB_DIR = 0x018D;
inline constexpr u32 LB_GETTOPINDEX = 0x018E;
inline constexpr u32 LB_FINDSTRING = 0x018F;
inline constexpr u32 LB_GETSELCOUNT = 0x0190;
inline constexpr u32 LB_GETSELITEMS = 0x0191;
inline constexpr u32 LB_ADDFILE = 0x0196;
inline constexpr u32 LB_SETTOPINDEX = 0x0197;
inline constexpr u32 LB_GETITEMRECT = 0x0198;
inline constexpr u32 LB_GETITEMDATA = 0x0199;
inline constexpr u32 LB_SETITEMDATA = 0x019A;
inline constexpr u32 LB_SELITEMRANGE = 0x019B;
inline constexpr u32 LB_SETANCHORINDEX = 0x019C;
inline constexpr u32 LB_GETANCHORINDEX = 0x019D;
inline constexpr u32 LB_SETCARETINDEX = 0x019E;
inline constexpr u32 LB_GETCARETINDEX = 0x019F;
inline constexpr u32 LB_SETITEMHEIGHT = 0x01A0;
inline constexpr u32 LB_GETITEMHEIGHT = 0x01A1;
inline constexpr u32 LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr u32 LB_INITSTORAGE = 0x01A8;
inline constexpr u32 LB_ITEMFROMPOINT = 0x01A9;
inline constexpr u32 LBN_SELCHANGE = 1;
inline constexpr u32 LBN_DBLCLK = 2;
inline constexpr u32 LBN_SETFOCUS = 4;
inline constexpr u32 LBN_KILLFOCUS = 5;
inline constexpr u32 LBN_RETURN = 6;  // the framework's own: Enter pressed

// Combo boxes.
inline constexpr u32 CBS_SIMPLE = 1;
inline constexpr u32 CBS_DROPDOWN = 2;
inline constexpr u32 CBS_DROPDOWNLIST = 3;
inline constexpr u32 CB_LIMITTEXT = 0x0141;
inline constexpr u32 CB_ADDSTRING = 0x0143;
inline constexpr u32 CB_DELETESTRING = 0x0144;
inline constexpr u32 CB_DIR = 0x0145;
inline constexpr u32 CB_GETCOUNT = 0x0146;
inline constexpr u32 CB_GETCURSEL = 0x0147;
inline constexpr u32 CB_GETLBTEXT = 0x0148;
inline constexpr u32 CB_GETLBTEXTLEN = 0x0149;
inline constexpr u32 CB_INSERTSTRING = 0x014A;
inline constexpr u32 CB_RESETCONTENT = 0x014B;
inline constexpr u32 CB_FINDSTRING = 0x014C;
inline constexpr u32 CB_SELECTSTRING = 0x014D;
inline constexpr u32 CB_SETCURSEL = 0x014E;
inline constexpr u32 CB_SHOWDROPDOWN = 0x014F;
inline constexpr u32 CB_GETITEMDATA = 0x0150;
inline constexpr u32 CB_SETITEMDATA = 0x0151;
inline constexpr u32 CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr u32 CB_GETDROPPEDSTATE = 0x0157;
inline constexpr u32 CB_FINDSTRINGEXACT = 0x0158;
inline constexpr u32 CB_GETTOPINDEX = 0x015B;
inline constexpr u32 CB_SETTOPINDEX = 0x015C;
inline constexpr u32 CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr u32 CB_INITSTORAGE = 0x0161;
// The framework numbers the item-height pair as the list box does.
inline constexpr u32 CB_SETITEMHEIGHT = 0x01A0;
inline constexpr u32 CB_GETITEMHEIGHT = 0x01A1;
inline constexpr u32 CBN_SELCHANGE = 1;
inline constexpr u32 CBN_DBLCLK = 2;
inline constexpr u32 CBN_SETFOCUS = 3;
inline constexpr u32 CBN_KILLFOCUS = 4;
inline constexpr u32 CBN_EDITCHANGE = 5;
inline constexpr u32 CBN_DROPDOWN = 7;
inline constexpr u32 CBN_CLOSEUP = 8;
inline constexpr u32 CBN_SELENDOK = 9;
inline constexpr u32 CBN_SELENDCANCEL = 10;

// The slider's trackbar messages, numbered from 0x10000, and its codes.
inline constexpr u32 TBS_VERT = 0x0002;  // the style bit with value 2, as the dialog script sets it
inline constexpr u32 TBM_BASE = 0x10000;
inline constexpr u32 TBM_GETPOS = TBM_BASE + 0x00;
inline constexpr u32 TBM_GETRANGEMIN = TBM_BASE + 0x01;
inline constexpr u32 TBM_GETRANGEMAX = TBM_BASE + 0x02;
inline constexpr u32 TBM_SETPOS = TBM_BASE + 0x05;
inline constexpr u32 TBM_SETRANGE = TBM_BASE + 0x06;
inline constexpr u32 TBM_SETRANGEMIN = TBM_BASE + 0x07;
inline constexpr u32 TBM_SETRANGEMAX = TBM_BASE + 0x08;
inline constexpr u32 TBM_SETPAGESIZE = TBM_BASE + 0x15;
inline constexpr u32 TBM_GETPAGESIZE = TBM_BASE + 0x16;
inline constexpr u32 TBM_SETLINESIZE = TBM_BASE + 0x17;
inline constexpr u32 TBM_GETLINESIZE = TBM_BASE + 0x18;
inline constexpr u32 TBM_GETTHUMBRECT = TBM_BASE + 0x19;
inline constexpr u32 TBM_GETCHANNELRECT = TBM_BASE + 0x1A;
inline constexpr u32 TBM_GETTHUMBLENGTH = TBM_BASE + 0x1C;
inline constexpr u32 TB_LINEUP = 0;
inline constexpr u32 TB_LINEDOWN = 1;
inline constexpr u32 TB_PAGEUP = 2;
inline constexpr u32 TB_PAGEDOWN = 3;
inline constexpr u32 TB_ENDTRACK = 4;
inline constexpr u32 TB_THUMBTRACK = 5;
inline constexpr u32 TB_TOP = 6;
inline constexpr u32 TB_BOTTOM = 7;

// The list control's list-view messages and item bits.
inline constexpr u32 LVM_FIRST = 0x1000;
inline constexpr u32 LVM_GETIMAGELIST = 0x1002;
inline constexpr u32 LVM_SETIMAGELIST = 0x1003;
inline constexpr u32 LVM_GETITEMCOUNT = 0x1004;
inline constexpr u32 LVM_GETITEM = 0x1005;
inline constexpr u32 LVM_SETITEM = 0x1006;
inline constexpr u32 LVM_INSERTITEM = 0x1007;
inline constexpr u32 LVM_DELETEITEM = 0x1008;
inline constexpr u32 LVM_DELETEALLITEMS = 0x1009;
inline constexpr u32 LVM_GETITEMRECT = 0x100E;
inline constexpr u32 LVM_HITTEST = 0x1012;
inline constexpr u32 LVM_ENSUREVISIBLE = 0x1013;
inline constexpr u32 LVM_SCROLL = 0x1014;
inline constexpr u32 LVM_ARRANGE = 0x1016;
inline constexpr u32 LVM_EDITLABEL = 0x1017;
inline constexpr u32 LVM_DELETECOLUMN = 0x101C;
inline constexpr u32 LVM_CREATEDRAGIMAGE = 0x1021;
inline constexpr u32 LVM_SETICONSPACING = 0x1035;
inline constexpr u32 LVIF_TEXT = 1;
inline constexpr u32 LVIF_IMAGE = 2;
inline constexpr u32 LVIF_PARAM = 4;
inline constexpr u32 LVIF_STATE = 8;
inline constexpr u32 LVIS_FOCUSED = 1;
inline constexpr u32 LVIS_SELECTED = 2;
inline constexpr u32 LVIS_HOT = 0x10;

// Focus notices and the item choices that controls report by WM_NOTIFY.
inline constexpr u32 KGUI_NOTIFY_CLICKED = 1;  // an edit was pressed
inline constexpr u32 KGUI_NOTIFY_CHOSEN = 3;  // a list item was chosen
inline constexpr u32 KGUI_NOTIFY_SETFOCUS = 6;
inline constexpr u32 KGUI_NOTIFY_KILLFOCUS = 7;
