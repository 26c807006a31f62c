/*
 * Holds what the script reader produces and finds it again by id. The reader adds dialogs, fonts
 * and frames through the Insert overloads, which keep each array sorted; the Find functions rely
 * on that order for their binary search. Both work on the single store behind s_store, so Create
 * has to come before loading, and after Destroy the searches return null.
 */
#include "framework/dialog_store.h"

#include "engine/ascii_case.h"
#include "framework/bitmap_font.h"
#include "framework/frame.h"

#include <algorithm>
#include <array>

std::unique_ptr<KGuiDialogStore> KGuiDialogStore::s_store;

KGuiDialogStore::KGuiDialogStore() : m_fontClass(RUNTIME_CLASS(KGfxBitmapFont)) {}

// Defined here and not in the header, where KGfxFont and KGfxFrame are incomplete and a unique_ptr
// could not delete them.
KGuiDialogStore::~KGuiDialogStore() = default;

KGuiDialogStore* KGuiDialogStore::Create()
{
    // A second call keeps the existing store with its contents. The constructor is private, which
    // rules out make_unique.
    if (!s_store)
        s_store.reset(new KGuiDialogStore);
    return s_store.get();
}

void KGuiDialogStore::Destroy() { s_store.reset(); }

namespace {

// The first entry of the id in an array sorted by id, or end.
template <typename Array, typename IdOf>
auto firstOf(Array& array, i32 id, IdOf idOf)
{
    // With ids 3, 5, 5, 8, a search for 5 finds index 1, while placeOf below puts a new 5 at index
    // 3. So the first definition of an id remains the one found.
    auto found = std::lower_bound(array.begin(), array.end(), id, [&](const auto& e, i32 v) { return idOf(e) < v; });
    return found != array.end() && idOf(*found) == id ? found : array.end();
}

// Where a new entry of the id goes: after every entry of the same id.
template <typename Array, typename IdOf>
auto placeOf(Array& array, i32 id, IdOf idOf)
{
    return std::upper_bound(array.begin(), array.end(), id, [&](i32 v, const auto& e) { return v < idOf(e); });
}

const auto dialogId = [](const KGuiDialogTemplate& d) { return d.id; };
const auto pairId = [](const auto& p) { return p.first; };

}  // namespace

void KGuiDialogStore::Insert(KGuiDialogTemplate dialog)
{
    m_dialogs.insert(placeOf(m_dialogs, dialog.id, dialogId), std::move(dialog));
}

void KGuiDialogStore::Insert(i32 id, std::unique_ptr<KGfxFont> font)
{
    m_fonts.insert(placeOf(m_fonts, id, pairId), {id, std::move(font)});
}

void KGuiDialogStore::Insert(i32 id, std::unique_ptr<KGfxFrame> frame)
{
    m_frames.insert(placeOf(m_frames, id, pairId), {id, std::move(frame)});
}

// The pointer leads into the array itself, so a later Insert may make it invalid.
const KGuiDialogTemplate* KGuiDialogStore::FindDialog(i32 id)
{
    if (!s_store)
        return nullptr;
    auto found = firstOf(s_store->m_dialogs, id, dialogId);
    return found == s_store->m_dialogs.end() ? nullptr : &*found;
}

std::string KGuiDialogStore::DamagedScripts()
{
    if (!s_store)
        return {};
    std::string lines;
    for (const std::string& line : s_store->m_damagedScripts)
        lines += (lines.empty() ? "" : "; ") + line;
    return lines;
}

// The store keeps ownership. Unlike a dialog's address, a font's stays valid when the array grows,
// until the store ends.
KGfxFont* KGuiDialogStore::FindFont(i32 id)
{
    if (!s_store)
        return nullptr;
    auto found = firstOf(s_store->m_fonts, id, pairId);
    return found == s_store->m_fonts.end() ? nullptr : found->second.get();
}

int KGuiDialogStore::KeywordIndex(std::string_view token)
{
    static constexpr std::array<std::string_view, 46> kKeywords = {
        "END",         "#INCLUDE",      "ENUM",         "#DEFINE",      "DEFAULTFONT",     "DEFAULTNORMALFONT",
        "DEFAULTHIGHLIGHTFONT", "BUTTONFRAMES", "BUTTONFRAMESOFF", "DIALOG", "BACKGROUND", "SIZE",
        "BEGIN",       "SAVEFONT",      "RESTOREFONT",  "FONT",         "HIGHLIGHTFONT",   "IMAGE",
        "TEXT",        "BUTTON",        "TEXTBUTTON",   "LISTBOX",      "EDITFIELD",       "COMBOBOX",
        "HORZSLIDER",  "VERTSLIDER",    "HIDDEN",       "BORDER",       "LEFT",            "CENTER",
        "RIGHT",       "ALIGNLEFT",     "ALIGNCENTERX", "ALIGNRIGHT",   "ALIGNTOP",        "ALIGNCENTERY",
        "ALIGNBOTTOM", "DEFAULT",       "CHECKBOX",     "FRAME",        "STRINGS",         "STRINGSEND",
        "TRANSPARENT", "OUTPUTCHARACTER", "LISTCONTROL", "RGBCOLOR",
    };
    // The position found is the Keyword value in the script reader, so the order of the table
    // matters.
    for (size_t i = 0; i < kKeywords.size(); ++i)
        if (equalsIgnoringCase(token, kKeywords[i]))
            return static_cast<int>(i);
    return -1;
}
