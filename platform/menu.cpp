// The menu bar built from the application record's menu table, and the
// commands its items run.
#include "platform/window.h"

#include "host/paths.h"
#include "host/sdl_present.h"
#include "host/sdl_window.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/video.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Ids 40400..40655 address the table, so no more entries are read.
constexpr u32 kMaxMenuEntries = 256;
// One limit for all the mode entries of a build together: window modes and screen modes draw on
// the same count, so a long list under the first entry leaves less room for the next.
constexpr u32 kMaxModeItems = 64;

void (*menuUpdateHook)(int) = nullptr;
// How many slots of winMenuModeWords the latest build filled. winBuildMenu resets it, addModeItems
// raises it, and winMenuCommand uses it to turn down mode ids beyond the filled slots.
u32 menuModeItems = 0;

bool isAddress(const std::string& target)
{
    return target.find("://") != std::string::npos;
}

// The opener could not be started, or ended without opening the target
// (it is not waited for: the pump says it once the opener has ended).
void sayNotOpened(const std::string& target, const std::string& name)
{
    if (isAddress(target))
        winMessage("%s", platformHooks.appInfo && platformHooks.appInfo->browserMessage
                             ? platformHooks.appInfo->browserMessage
                             : "");
    else
        winMessage("The file %s could not be opened: the desktop has no program that opens it.", name.c_str());
}

// Opens a menu item's document with the desktop's opener. A file is handed
// over by its full path in the game's folders, since the opener does not
// share the game's one current folder; an address goes as it stands, and
// only its failure speaks of a web browser.
void shellOpenTarget(const char* target)
{
    const std::string name = target ? target : "";
    if (isAddress(name)) {
        if (!host::shellOpen(name.c_str()))
            sayNotOpened(name, name);
        return;
    }
    // The opener gets the full path found here, while the messages keep the name as the menu entry
    // gives it.
    const std::string path = host::findPath(name);
    if (path.empty())
        winMessage("The file %s could not be opened: it is not in the game's folder.", name.c_str());
    else if (!host::shellOpen(path.c_str()))
        sayNotOpened(path, name);
}

MenuItem* menuTable()
{
    // The record's table is the game's own data; its switches are written
    // through the items (the game also rewrites their types).
    return platformHooks.appInfo ? platformHooks.appInfo->menu : nullptr;
}

// Counts up to the MENU_END entry, or to kMaxMenuEntries when none comes before that; without a
// table the length is 0. It is counted afresh on each call because the entries' types can change
// while the game runs.
u32 menuTableLength()
{
    MenuItem* table = menuTable();
    u32 count = 0;
    while (table && count < kMaxMenuEntries && table[count].type != MENU_END)
        ++count;
    return count;
}

// The entry's text with each %u, %d or %i replaced by the next number and
// %s by the text; "%%" is a plain percent sign.
std::string formatText(const char* format, std::initializer_list<u32> numbers, const char* text = "")
{
    std::string out;
    auto number = numbers.begin();
    // A percent sign that ends the text is copied as it stands.
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        // Just one character after the percent sign is read, so widths are not understood: "%u x
        // %u" with 640 and 480 gives "640 x 480", but "%3u" gives "3u". A number placeholder with
        // no number left yields nothing.
        char kind = *++p;
        if (kind == 'u' || kind == 'd' || kind == 'i') {
            if (number != numbers.end())
                out += std::to_string(*number++);
        } else if (kind == 's') {
            out += text;
        } else {
            out += kind;
        }
    }
    return out;
}

// Builds the tree of menu nodes in one pass. levels_ is a stack of pointers to the item lists of
// the bar and the popups now open, and add appends to the innermost one. The pointers stay valid
// because only that innermost list grows: an outer list, whose growth could move the popup nodes
// inside it, gets no new item until the inner levels are closed.
class MenuBuilder {
public:
    explicit MenuBuilder(host::MenuBar& bar) { levels_.push_back(&bar.items); }

    host::MenuNode& add(host::MenuNode node)
    {
        levels_.back()->push_back(std::move(node));
        // The kind is read from the stored node, as the parameter has been moved from.
        lastWasSeparator_ = levels_.back()->back().kind == host::MenuNode::Kind::Separator;
        return levels_.back()->back();
    }
    void open(host::MenuNode node)
    {
        host::MenuNode& popup = add(std::move(node));
        levels_.push_back(&popup.children);
        lastWasSeparator_ = false;
    }
    void close()
    {
        // A separator at the end of a popup would divide nothing, so it is taken out again.
        if (lastWasSeparator_ && !levels_.back()->empty())
            levels_.back()->pop_back();
        // The bar's own list is never popped, so a surplus MENU_CLOSE does no harm to the stack
        // and add has a list to append to.
        if (levels_.size() > 1)
            levels_.pop_back();
        lastWasSeparator_ = false;
    }
    void separator()
    {
        // Separators in a row become one, for instance when the entries between two of them are
        // left out or produce no items.
        if (lastWasSeparator_)
            return;
        host::MenuNode node;
        node.kind = host::MenuNode::Kind::Separator;
        add(std::move(node));
    }

private:
    std::vector<std::vector<host::MenuNode>*> levels_;
    bool lastWasSeparator_ = false;
};

void addDepthItems(MenuBuilder& builder, const MenuItem& entry)
{
    for (u32 bits = 8; bits <= 32; bits += 8) {
        // Depths 8, 16, 24 and 32 become 0 to 3, which serves both as mask bit and as id offset:
        // 16 bits gives 1, tested with mask 2. The first mask decides whether the item appears,
        // the second whether it can be chosen.
        u32 i = bits / 8 - 1;
        if (!(vidSettings.depthMenuMask & (1u << i)))
            continue;
        host::MenuNode node;
        node.id = kMenuDepthBase + i;
        node.text = formatText(entry.text, {bits});
        node.radio = true;
        node.checked = vidBitsPerPixel == bits;
        node.greyed = !(vidSettings.depthMenuMask2 & (1u << i));
        builder.add(std::move(node));
    }
}

void addModeItems(MenuBuilder& builder, const MenuItem& entry, u8 kind)
{
    vidBuildModeList();
    const std::vector<VidMode>& modes = vidModeList();
    // Runs from the back of the list to the front, so the items appear in reverse list order. The
    // test comes before the decrement, which lets an unsigned index end cleanly at 0 and on an
    // empty list.
    for (size_t n = modes.size(); n-- > 0 && menuModeItems < kMaxModeItems;) {
        const VidMode& mode = modes[n];
        if (mode.kind != kind || (kind == VIDMODE_DIB && mode.bpp != vidBitsPerPixel))
            continue;
        // The filter takes a pointer it may write through, so it gets a copy; the item is still
        // made from the listed mode.
        VidMode candidate = mode;
        if (!vidSettings.modeFilter(&candidate))
            continue;
        host::MenuNode node;
        node.id = kMenuModeBase + menuModeItems;
        if (kind == VIDMODE_DIB) {
            node.text = formatText(entry.text, {mode.width, mode.height});
            node.radio = true;
            node.checked = mode.width == vidGameWidth && mode.height == vidGameHeight;
        } else {
            node.text = formatText(entry.text, {mode.width, mode.height}, "DirectDraw");
        }
        // Packs the mode into 32 bits: width in the low 16, height in the next 12, kind in the top
        // 4. 640 by 480 gives 0x01E00280 before the kind is added. The slot must be the one used
        // for node.id above, so the count goes up only here.
        winMenuModeWords[menuModeItems++] = (mode.width & 0xFFFF) | (mode.height & 0xFFF) << 16 | u32(kind) << 28;
        builder.add(std::move(node));
    }
}

}  // namespace

void winSetMenuUpdateHook(void (*hook)(int))
{
    menuUpdateHook = hook;
}

// Searches by the entry's own id field, not by the command id that winMenuCommand receives, which
// is built from the table position. The first of equal ids wins; null when there is none.
MenuItem* winFindMenuItem(u16 id)
{
    MenuItem* table = menuTable();
    u32 count = menuTableLength();
    for (u32 i = 0; i < count; ++i)
        if (table[i].id == id)
            return &table[i];
    return nullptr;
}

void winBuildMenu()
{
    if (vidCurrentMode.kind == VIDMODE_DDRAW || !winMenu)
        return;
    // The hook runs before the table is read, so what it changes in the entries already shows in
    // this build.
    if (menuUpdateHook)
        menuUpdateHook(0);
    winMenu->items.clear();
    ++winMenu->revision;
    menuModeItems = 0;
    if (vidSettings.noMenu) {
        winMenu->attached = false;
        return;
    }
    MenuBuilder builder(*winMenu);
    MenuItem* table = menuTable();
    u32 count = menuTableLength();
    for (u32 index = 0; index < count; ++index) {
        const MenuItem& entry = table[index];
        // Skips this one entry only. To leave out a whole popup, its children and its MENU_CLOSE
        // need the flag too; otherwise the children land in the enclosing menu and the close ends
        // that one.
        if (entry.flags & MENU_LEFT_OUT)
            continue;
        host::MenuNode node;
        // The position counts left-out entries as well, so winMenuCommand can index the table
        // directly: entry 5 keeps offset 5 even if entry 2 is not shown.
        node.id = kMenuItemBase + index;
        node.text = entry.text ? entry.text : "";
        node.greyed = (entry.flags & MENU_GREYED) != 0;
        // The flags set the starting state, and the cases below only add to it: an entry flagged
        // as ticked or greyed stays so whatever its target holds.
        node.checked = (entry.flags & (MENU_TICKED | MENU_BULLET)) != 0;
        node.radio = (entry.flags & MENU_BULLET) != 0;
        switch (entry.type) {
        case MENU_OPEN:
            node.kind = host::MenuNode::Kind::Popup;
            builder.open(std::move(node));
            continue;
        case MENU_CLOSE:
            builder.close();
            continue;
        case MENU_SEPARATOR:
            builder.separator();
            continue;
        case MENU_BYTE_SWITCH:
            node.checked = node.checked || (entry.target && *static_cast<u8*>(entry.target) != 0);
            break;
        // One set bit of the value is enough for a tick, here and for MENU_WORD_BITS. With value
        // 3, a byte of 1 shows ticked, and so does the 2 that the command's flip turns it into.
        case MENU_BYTE_BITS:
            node.checked = node.checked || (entry.target && (*static_cast<u8*>(entry.target) & (entry.value & 0xFF)));
            break;
        case MENU_WORD_BITS:
            node.checked = node.checked || (entry.target && (*static_cast<u32*>(entry.target) & entry.value));
            break;
        case MENU_RADIO:
            node.radio = true;
            node.checked = node.checked || (entry.target && *static_cast<u32*>(entry.target) == entry.value);
            break;
        case MENU_SOUND_DIALOG:
            node.greyed = node.greyed || !sndEnabled;
            break;
        case MENU_MUSIC:
            node.greyed = node.greyed || !sndEnabled;
            node.checked = node.checked || sndMusicOn;
            break;
        case MENU_EFFECTS:
            node.greyed = node.greyed || !sndEnabled;
            node.checked = node.checked || sndEffectsOn;
            break;
        case MENU_PAUSE:
            node.checked = node.checked || winAppState != 0;
            break;
        case MENU_FREE_SCALE:
            if (vidSettings.sizingMode != 3)
                continue;
            node.checked = node.checked || winFreeScale;
            break;
        // This entry and the two mode entries are placeholders: the generated items take their
        // place and the node prepared above is dropped.
        case MENU_DEPTHS:
            if (vidSettings.setMode)
                addDepthItems(builder, entry);
            continue;
        case MENU_WINDOW_MODES:
        case MENU_SCREEN_MODES:
            // addModeItems calls the filter without a test, so it must not be reached without one.
            if (vidSettings.modeFilter)
                addModeItems(builder, entry, entry.type == MENU_WINDOW_MODES ? VIDMODE_DIB : VIDMODE_DDRAW);
            continue;
        default:
            break;
        }
        builder.add(std::move(node));
    }
    winMenu->attached = true;
    if (winMainWnd)
        host::refreshWindow(winMainWnd);
}

void winMenuCommand(u32 id)
{
    // Mode ids have meaning only for the latest build, since each build refills the words from
    // slot 0.
    if (id >= kMenuModeBase && id < kMenuModeBase + menuModeItems) {
        u32 word = winMenuModeWords[id - kMenuModeBase];
        // The word carries no colour depth, so that and the other fields come from the mode last
        // requested.
        VidMode mode = vidRequestedMode;
        mode.width = word & 0xFFFF;
        mode.height = (word >> 16) & 0xFFF;
        mode.kind = static_cast<u8>(word >> 28);
        vidRunSetMode(&mode);
        return;
    }
    if (id == kMenuDepthBase || id == kMenuDepthBase + 1 || id == kMenuDepthBase + 3) {
        u32 bits = (id - kMenuDepthBase + 1) * 8;
        logPrintf("WIN: Switch to bit depth %u BPP", bits);
        VidMode mode = vidRequestedMode;
        mode.bpp = static_cast<u8>(bits);
        mode.matchMasks = 0;
        vidRunSetMode(&mode);
        return;
    }
    // Without a table the length is 0, so every id is turned down here before the table is
    // indexed.
    if (id < kMenuItemBase || id - kMenuItemBase >= menuTableLength())
        return;
    MenuItem& entry = menuTable()[id - kMenuItemBase];
    // What target points to depends on the type: a function for MENU_COMMAND, a byte or a 32-bit
    // word for the switches, a file name or address for the entries that open something.
    void* target = entry.target;
    switch (entry.type) {
    case MENU_COMMAND:
        if (target)
            reinterpret_cast<void (*)(u32)>(target)(entry.value);
        break;
    case MENU_BYTE_SWITCH:
        if (target)
            *static_cast<u8*>(target) = *static_cast<u8*>(target) == 0;
        break;
    case MENU_BYTE_BITS:
        if (target)
            *static_cast<u8*>(target) ^= static_cast<u8>(entry.value);
        break;
    case MENU_WORD_BITS:
        if (target)
            *static_cast<u32*>(target) ^= entry.value;
        break;
    case MENU_RADIO:
        if (target)
            *static_cast<u32*>(target) = entry.value;
        break;
    case MENU_FREE_SCALE:
        winFreeScale ^= 1;
        if (!winFreeScale)
            winSnapWindowSize();
        break;
    case MENU_OPEN_FILE:
        shellOpenTarget(static_cast<const char*>(target));
        break;
    case MENU_VIEW_TEXT:
        winViewTextFile(static_cast<const char*>(target));
        break;
    case MENU_SOUND_DIALOG:
        // On a DirectDraw display the dialog is bracketed by suspend and resume, which must stay
        // paired; in a window it runs directly.
        if (vidCurrentMode.kind == VIDMODE_DDRAW) {
            vidSuspendDisplay(false);
            sndRunPropertiesDialog();
            vidResumeDisplay();
        } else {
            sndRunPropertiesDialog();
        }
        break;
    case MENU_MUSIC:
        sndMusicOn ^= 1;
        sndApplyVolumes();
        break;
    case MENU_EFFECTS:
        sndEffectsOn ^= 1;
        sndApplyVolumes();
        break;
    case MENU_EXIT:
        winQuitFlag = 3;
        break;
    case MENU_PAUSE:
        // Flips one bit and keeps the others, while the menu ticks the item for any nonzero state;
        // it can therefore stay ticked after this bit is cleared.
        winAppState ^= 4;
        break;
    default:
        break;
    }
}

// Reports openings that failed after shellOpenTarget had already returned. Only the target string
// is left by then, so a file is named by the last part of its path.
void winReportFailedOpenings()
{
    for (const std::string& target : host::takeFailedOpenings())
        sayNotOpened(target, std::filesystem::path(target).filename().string());
}
