// The reader of the dialog script. A script names its numbers (#DEFINE,
// ENUM), defines fonts and frames (FONT, FRAME), chooses the current fonts
// (DEFAULTFONT and its kin) and lists DIALOG blocks of control statements;
// line breaks carry no meaning. Every problem is reported with the script's
// name and line, and reading goes on with the next token: a name that is
// not defined counts as -1, and what is not recognised is skipped.
#include "engine/ascii_case.h"
#include "framework/bitmap_font.h"
#include "framework/dialog_store.h"
#include "framework/file.h"
#include "framework/frame.h"
#include "framework/manager.h"
#include "framework/tokenizer.h"
#include "host/paths.h"
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The values are positions in the keyword table of KGuiDialogStore::KeywordIndex, whose result the
// readers below compare with these names: END is entry 0 and RGBCOLOR entry 45. A keyword added to
// one must go to the same place in the other, or the later ones change meaning. The six ALIGN
// names must stay together and in this order, because isAlignment and align calculate with them.
enum Keyword : int {
    kEnd = 0,
    kInclude,
    kEnum,
    kDefine,
    kDefaultFont,
    kDefaultNormalFont,
    kDefaultHighlightFont,
    kButtonFrames,
    kButtonFramesOff,
    kDialog,
    kBackground,
    kSize,
    kBegin,
    kSaveFont,
    kRestoreFont,
    kFont,
    kHighlightFont,
    kImage,
    kText,
    kButton,
    kTextButton,
    kListBox,
    kEditField,
    kComboBox,
    kHorzSlider,
    kVertSlider,
    kHidden,
    kBorder,
    kLeft,
    kCenter,
    kRight,
    kAlignLeft,
    kAlignCenterX,
    kAlignRight,
    kAlignTop,
    kAlignCenterY,
    kAlignBottom,
    kDefault,
    kCheckBox,
    kFrame,
    kStrings,
    kStringsEnd,
    kTransparent,
    kOutputCharacter,
    kListControl,
    kRgbColor,
};

// LEFT, CENTER and RIGHT lie before this range, so the readers do not take them as alignments.
bool isAlignment(int k) { return k >= kAlignLeft && k <= kAlignBottom; }

// Sets a horizontal or vertical alignment from its keyword.
void align(int keyword, i32& horizontal, i32& vertical)
{
    // The result counts from the first keyword of the axis: ALIGNRIGHT gives horizontal 2,
    // ALIGNCENTERY gives vertical 1. The other axis keeps its value.
    if (keyword <= kAlignRight)
        horizontal = keyword - kAlignLeft;
    else
        vertical = keyword - kAlignTop;
}

bool allDigits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    // The loop finds nothing wrong with an empty string, so that case is ruled out here.
    return !s.empty();
}

// The BUTTONFRAMES settings, which Control copies into each new control. A frame of -1 means none
// is chosen, and an alignment of 1 is the centre, as align counts. Assigning {} brings these
// values back.
struct ButtonFrames {
    i32 frame = -1, insetX = 0, insetY = 0, hAlign = 1, vAlign = 1;
};

}  // namespace

// What the readers of one LoadScript share: the files being read, from the
// script asked for to the innermost #INCLUDE, and how many files the
// #INCLUDE lines have read so far.
struct KGuiIncludeChain {
    // Used as a stack: LoadScript puts in the first name, and Include pushes a file before reading
    // it and pops it afterwards.
    std::vector<std::string> open;
    // Not lowered when a file ends, so it limits the total, while the size of open limits the
    // depth.
    int includes = 0;

    // Whether the file is one of those being read. Names are compared as the
    // program folder finds them: confined, and without regard to letter case.
    bool IsOpen(const std::string& path) const
    {
        // The caller must pass a confined path, since that is the form the stack holds.
        for (const std::string& name : open)
            if (equalsIgnoringCase(name, path))
                return true;
        return false;
    }
};

// One script file with its reader state; an #INCLUDE reads its file with a
// reader of its own.
class KGuiScriptReader {
public:
    KGuiScriptReader(KGuiDialogStore& store, std::string path, KGuiIncludeChain& chain)
        : m_store(store), m_path(std::move(path)), m_chain(chain)
    {
    }

    void Read();

private:
    // The two numbers count the implicit this as argument 1, so the format is 3 and its values
    // start at 4.
    void Report(bool warning, const char* format, ...) MW_PRINTF(3, 4);
    // Lists this file among the damaged scripts of the store, once.
    void NoteDamage(const char* what);
    int Line() const { return static_cast<int>(m_tokens.Line()); }
    std::string Place() const { return m_path + ": Line " + std::to_string(Line()); }
    bool Next(std::string& token) { return m_tokens.ReadToken(token); }
    i32 Number() { return m_tokens.ReadNumber(); }

    i32 DialogId();
    i32 FontId();
    i32 FrameId();
    i32 ControlId();
    // What a name token reports: the end of the text where it should
    // stand, a name that is not defined, and (when not null) a name whose
    // value is -1.
    struct IdReports {
        // All three are formats for Report. This one receives the line alone; the other two
        // receive the line and then the token, so their placeholders must be %d and %s in that
        // order.
        const char* missing;
        const char* undefined;
        const char* unset;
    };
    // The value of the next token, a defined name; -1 for another.
    i32 ReadId(const IdReports& reports);

    void Include();
    void Enum();
    void Define();
    void DefineFont();
    void DefineFrame();
    void Dialog();
    void DialogStatements(KGuiDialogTemplate& dialog);
    // The alignments of a sub-block up to its END.
    void SubBlock(i32& hAlign, i32& vAlign);
    void Control(int keyword, KGuiDialogTemplate& dialog);
    void ControlOptions(int type, KGuiControlTemplate& control);
    void Strings(KGuiControlTemplate& control);
    bool ControlText(KGuiControlTemplate& control);

    // Shared with the readers of included files, so names, fonts and frames defined there are
    // known to the rest of the including script.
    KGuiDialogStore& m_store;
    std::string m_path;
    KGuiIncludeChain& m_chain;
    KGTokenizer m_tokens;
    // The current fonts as ids, -1 until a directive sets them. They belong to this reader: an
    // included file starts at -1 again, and the defaults it chooses do not reach the file that
    // included it.
    i32 m_font = -1, m_highlightFont = -1, m_normalFont = -1;
    // There is one slot for saved fonts, not a stack. Dialog clears this mark before the
    // statements and looks at it again after them.
    bool m_saved = false;
    bool m_damageNoted = false;
    i32 m_savedFont = -1, m_savedHighlightFont = -1;
    ButtonFrames m_buttonFrames;
};

// The message is cut to 999 characters, then goes to the framework manager, or to the log while
// there is none. An error also lists the file as damaged; a warning, such as the one for a
// repeated name, does not.
void KGuiScriptReader::Report(bool warning, const char* format, ...)
{
    char message[1000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (!warning)
        NoteDamage("is damaged");
    if (!theKGManager)
        logPrintf("GUI: %s: %s", m_path.c_str(), message);
    else if (warning)
        theKGManager->Warning("%s: %s", m_path.c_str(), message);
    else
        theKGManager->Fatal("%s: %s", m_path.c_str(), message);
}

void KGuiScriptReader::NoteDamage(const char* what)
{
    // The first reason stays: Read notes "could not be opened" before it calls Report, whose "is
    // damaged" then changes nothing.
    if (m_damageNoted)
        return;
    m_damageNoted = true;
    m_store.m_damagedScripts.push_back(m_path + " " + what);
}

i32 KGuiScriptReader::ReadId(const IdReports& reports)
{
    std::string token;
    if (!Next(token)) {
        Report(false, reports.missing, Line());
        return -1;
    }
    const i32 entry = m_store.m_symbols.Find(token);
    if (entry < 0) {
        Report(false, reports.undefined, Line(), token.c_str());
        return -1;
    }
    const i32 value = m_store.m_symbols.Value(entry);
    // DialogId passes null here, so a dialog name with the value -1 goes through without a report.
    // For fonts and frames -1 is also what a control holds when none was set.
    if (value == -1 && reports.unset)
        Report(false, reports.unset, Line(), token.c_str());
    return value;
}

i32 KGuiScriptReader::DialogId()
{
    return ReadId({"Line %d: Expecting dialog name.\n", "Line %d: Dialog name %s has not been defined yet.\n", nullptr});
}

i32 KGuiScriptReader::FontId()
{
    return ReadId({"Line %d: Unexpected end of file while getting font ID.\n", "Line %d: Unable to find font ID name %s.\n",
                   "Line %d: Unable to find font ID info %s.\n"});
}

i32 KGuiScriptReader::FrameId()
{
    return ReadId({"Line %d: Unexpected end of file while getting frame ID.\n", "Line %d: Unable to find frame ID name %s.\n",
                   "Line %d: Unable to find frame ID info %s.\n"});
}

// Unlike ReadId, this accepts a plain number as well as a defined name; the name is tried first.
i32 KGuiScriptReader::ControlId()
{
    std::string token;
    if (!Next(token)) {
        Report(false, "Line %d: Unexpected end of file while getting control ID.\n", Line());
        return -1;
    }
    const i32 entry = m_store.m_symbols.Find(token);
    if (entry >= 0) {
        const i32 value = m_store.m_symbols.Value(entry);
        if (value == -1)
            Report(false, "Line %d: Unable to find control ID info %s.\n", Line(), token.c_str());
        return value;
    }
    // A number: each character that is no digit is reported, and the value
    // is what the leading digits say.
    for (char c : token)
        if (c < '0' || c > '9')
            Report(false, "Line %d: Unable to find control ID name %s.\n", Line(), token.c_str());
    // "12ab" is reported twice, once for each letter, and gives 12; a word without leading digits
    // gives 0. "-5" is reported once and still gives -5, because strtol reads the sign.
    return static_cast<i32>(std::strtol(token.c_str(), nullptr, 10));
}

// Takes one statement after another until the text ends. The handlers consume their own operands,
// so an operand too many arrives here as a statement and is reported as an unknown token. What was
// stored before a problem stays in the store.
void KGuiScriptReader::Read()
{
    if (m_tokens.Open(m_path.c_str()) != 0) {
        NoteDamage("could not be opened");
        Report(false, "Could not open %s.  Program Aborting.", m_path.c_str());
        return;
    }
    m_tokens.SetReportPrefix(m_path + ": ");
    std::string token;
    if (!Next(token)) {
        // A script without a single word holds none of the dialogs that
        // it was meant to.
        NoteDamage("is empty");
        return;
    }
    // The word was read just to learn whether there is one; the loop needs it as its first
    // statement.
    m_tokens.PushBack(token);
    while (Next(token)) {
        switch (KGuiDialogStore::KeywordIndex(token)) {
        case kInclude:
            Include();
            break;
        case kEnum:
            Enum();
            break;
        case kDefine:
            Define();
            break;
        case kDefaultFont:
            m_font = FontId();
            break;
        case kDefaultNormalFont:
            m_normalFont = FontId();
            break;
        case kDefaultHighlightFont:
            m_highlightFont = FontId();
            break;
        case kFont:
            DefineFont();
            break;
        case kFrame:
            DefineFrame();
            break;
        case kDialog:
            Dialog();
            break;
        default:
            Report(false, "Unable to recognize token %s on line %d.", token.c_str(), Line());
            break;
        }
    }
}

void KGuiScriptReader::Include()
{
    std::string name;
    if (!Next(name))
        return;
    // Named relative to the folder of this script.
    const size_t slash = m_path.find_last_of("\\/");
    // The slash is kept: "menu/main.ini" naming "fonts.ini" gives "menu/fonts.ini". If the
    // script's own path has no slash, the name is used as it stands.
    const std::string path = (slash == std::string::npos ? std::string() : m_path.substr(0, slash + 1)) + name;
    if (path.size() > KGuiDialogStore::kMaxIncludePath) {
        Report(false, "Line %d: The path of #INCLUDE %s is too long.\n", Line(), name.c_str());
        return;
    }
    // The stack includes the script itself, so it holds nine names while a file at the eighth
    // level is read. That file is still read, and an #INCLUDE inside it is refused.
    if (static_cast<int>(m_chain.open.size()) > KGuiDialogStore::kMaxIncludeDepth) {
        Report(false, "Line %d: #INCLUDE %s is nested too deeply.\n", Line(), name.c_str());
        return;
    }
    // A name from the script stays inside the game's folder.
    const std::optional<std::string> confined = host::confineToFolder(path);
    // From here on the confined form counts: IsOpen compares it, and the nested reader opens it
    // and resolves its own #INCLUDE names from its folder.
    if (!confined) {
        Report(false, "Line %d: #INCLUDE %s lies outside the game's folder.\n", Line(), name.c_str());
        return;
    }
    // A file that includes itself, directly or through others, would be
    // read again and again; so would a few files that include each other
    // many times over.
    if (m_chain.IsOpen(*confined)) {
        Report(false, "Line %d: #INCLUDE %s is a file already being read.\n", Line(), name.c_str());
        return;
    }
    if (m_chain.includes >= KGuiDialogStore::kMaxIncludes) {
        Report(false, "Line %d: #INCLUDE %s is one more than the %d files a script may include.\n", Line(),
               name.c_str(), KGuiDialogStore::kMaxIncludes);
        return;
    }
    ++m_chain.includes;
    // The name must be on the stack before the nested Read, or a file including itself would not
    // be noticed. Popping it allows the same file to be included again later, which the total
    // count still limits.
    m_chain.open.push_back(*confined);
    KGuiScriptReader(m_store, *confined, m_chain).Read();
    m_chain.open.pop_back();
}

// Numbers the names from 0; a given value restarts the count. With { A B = 5 C }; A becomes 0, B 5
// and C 6. The list ends at the single token "};".
void KGuiScriptReader::Enum()
{
    std::string token;
    Next(token);  // the enum's own name means nothing
    if (!Next(token))
        return Report(false, "Line %d: End of file reached before closing } of enum.\n", Line());
    if (token != "{") {
        Report(false, "Line %d: Expecting opening {.\n", Line());
        // Without the brace, the word is taken as the first name of the list.
        m_tokens.PushBack(token);
    }
    i32 counter = 0;
    while (true) {
        std::string name;
        if (!Next(name))
            return Report(false, "Line %d: End of file reached before closing } of enum.\n", Line());
        if (name == "};")
            return;
        i32 value = counter;
        std::string next;
        // One token of look-ahead: anything but "=" belongs to what follows, be it the next name
        // or "};", and is put back.
        if (Next(next) && next == "=") {
            std::string given;
            Next(given);
            if (!given.empty() && given[0] >= '0' && given[0] <= '9') {
                value = static_cast<i32>(std::strtol(given.c_str(), nullptr, 10));
            } else if (const i32 entry = m_store.m_symbols.Find(given); entry >= 0) {
                value = m_store.m_symbols.Value(entry);
            } else {
                // Neither a number nor a defined name: a negative number
                // keeps its value, anything else continues the count.
                Report(false, "Line %d: Unable to find enum value name %s.\n", Line(), given.c_str());
                if (given.size() > 1 && given[0] == '-' && allDigits(given.substr(1)))
                    value = static_cast<i32>(std::strtol(given.c_str(), nullptr, 10));
            }
        } else if (!next.empty()) {
            m_tokens.PushBack(next);
        }
        // Added as unsigned because signed overflow is undefined: after 2147483647 the count goes
        // on at -2147483648.
        counter = static_cast<i32>(static_cast<u32>(value) + 1);
        // Looked up before Define makes the name known. A repeat is a warning, and the new value
        // is handed to Define all the same.
        if (m_store.m_symbols.Find(name) >= 0)
            Report(true, "Line %d: %s is already defined.\n", Line(), name.c_str());
        m_store.m_symbols.Define(name, value);
    }
}

void KGuiScriptReader::Define()
{
    std::string name;
    Next(name);
    const i32 value = Number();
    if (m_store.m_symbols.Find(name) >= 0)
        Report(true, "Line %d: %s is already defined.\n", Line(), name.c_str());
    m_store.m_symbols.Define(name, value);
}

// The operands are the id, the file, the spacing and a line spacing change. They are read before
// the font is made, so a font that fails leaves the reader at the next statement.
void KGuiScriptReader::DefineFont()
{
    const i32 id = FontId();
    std::string file;
    if (!Next(file))
        return Report(false, "Line %d: Unexpected end of file while getting font name.\n", Line());
    const i32 spacing = Number();
    const i32 delta = Number();
    CObject* made = m_store.m_fontClass ? m_store.m_fontClass->CreateObject() : nullptr;
    // The class is chosen at run time, so the object's kind is checked before the static_cast
    // below. Deleting null does nothing, which covers the case that no object was made.
    if (!made || !made->IsKindOf(RUNTIME_CLASS(KGfxFont))) {
        delete made;
        return Report(false, "Line %d: Unable to make a font for %s.\n", Line(), file.c_str());
    }
    std::unique_ptr<KGfxFont> font(static_cast<KGfxFont*>(made));
    // A font without its glyphs is not kept: the controls that name it get
    // none, as for a font id the script does not define.
    if (!font->Load(file.c_str()))
        return Report(false, "Line %d: Unable to load font %s.\n", Line(), file.c_str());
    font->SetSpacing(spacing);
    // The change is relative to the line spacing the font has after Load, so this cannot move
    // above it: 12 with a change of -2 gives 10.
    font->SetLineSpacing(font->GetLineSpacing() + delta);
    m_store.Insert(id, std::move(font));
}

void KGuiScriptReader::DefineFrame()
{
    const i32 id = FrameId();
    std::string animation;
    if (!Next(animation))
        return Report(false, "Line %d: Unexpected end of file while getting frame name.\n", Line());
    // Separate initialisers run from left to right, which keeps the script's order. As arguments
    // of one function call, the reads could happen in another order.
    const i32 insetX = Number(), insetY = Number();
    const i32 borderX = Number(), borderY = Number();
    auto frame = std::make_unique<KGfxImageFrame>();
    frame->SetAnimation(animation.c_str());
    // A frame whose animation is not found is dropped. Its operands have been read by now, so the
    // next statement is not disturbed.
    if (!frame->GetAnimation())
        return Report(false, "Line %d: Unable to find frame animation %s.\n", Line(), animation.c_str());
    frame->SetInset({insetX, insetY});
    frame->SetBorder({borderX, borderY});
    m_store.Insert(id, std::unique_ptr<KGfxFrame>(std::move(frame)));
}

// Reads the id and position, then the header options in whatever order up to BEGIN, then the
// statements, and hands the finished template to the store.
void KGuiScriptReader::Dialog()
{
    if (m_font == -1)
        Report(false, "Line %d: DefaultFont directive must be specified first.\n", Line());
    KGuiDialogTemplate dialog;
    // Taken before the dialog name is read, so that reports refer to where the block starts.
    dialog.place = Place();
    dialog.id = DialogId();
    dialog.x = Number();
    dialog.y = Number();
    // Fixed here: a FONT statement in the body changes the font of later controls, not this one.
    dialog.defaultFont = m_font;
    std::string token;
    while (true) {
        if (!Next(token))
            return;  // a dialog without BEGIN is dropped
        const int keyword = KGuiDialogStore::KeywordIndex(token);
        if (keyword == kBegin)
            break;
        if (keyword == kBackground) {
            if (!Next(dialog.background))
                Report(false, "Line %d: Expecting background name.\n", Line());
        } else if (keyword == kSize) {
            dialog.width = Number();
            dialog.height = Number();
        } else if (keyword == kTransparent) {
            dialog.transparent = 1;
        } else {
            Report(false, "Unable to recognize token %s on line %d.", token.c_str(), Line());
        }
    }
    // Saved fonts and button frames do not carry over from the dialog before; the current fonts
    // do.
    m_saved = false;
    m_buttonFrames = {};
    DialogStatements(dialog);
    // A SAVEFONT in the dialog makes its fonts return here even without RESTOREFONT: with font 3
    // saved and FONT 7 chosen later, the next dialog starts with 3. Without SAVEFONT it would
    // start with 7.
    if (m_saved) {
        m_font = m_savedFont;
        m_highlightFont = m_savedHighlightFont;
    }
    m_store.Insert(std::move(dialog));
}

// Controls and BUTTONFRAMES read an END of their own, so an END seen here closes the dialog.
// Leaving out a control's END makes that control take the next one, and the pairing shifts.
void KGuiScriptReader::DialogStatements(KGuiDialogTemplate& dialog)
{
    std::string token;
    while (Next(token)) {
        const int keyword = KGuiDialogStore::KeywordIndex(token);
        switch (keyword) {
        case kEnd:
            return;
        case kButtonFrames:
            m_buttonFrames.frame = FrameId();
            m_buttonFrames.insetX = Number();
            m_buttonFrames.insetY = Number();
            // Changes just the alignments that are named; the others stay from an earlier
            // BUTTONFRAMES until BUTTONFRAMESOFF or the next dialog resets them.
            SubBlock(m_buttonFrames.hAlign, m_buttonFrames.vAlign);
            break;
        case kButtonFramesOff:
            m_buttonFrames = {};
            break;
        case kSaveFont:
            // The second SAVEFONT is reported, but its fonts still replace the saved ones.
            if (m_saved)
                Report(false, "Line %d: Already have a font saved.\n", Line());
            m_saved = true;
            m_savedFont = m_font;
            m_savedHighlightFont = m_highlightFont;
            break;
        case kRestoreFont:
            if (!m_saved) {
                Report(false, "Line %d: No font has been saved.\n", Line());
            } else {
                // The mark stays set, so RESTOREFONT can be repeated, and Dialog brings back the
                // same pair at the end.
                m_font = m_savedFont;
                m_highlightFont = m_savedHighlightFont;
            }
            break;
        case kFont:
            // In a dialog, FONT chooses the current font by one id; outside, the same keyword
            // defines a font through DefineFont.
            m_font = FontId();
            break;
        case kHighlightFont:
            m_highlightFont = FontId();
            break;
        case kImage:
        case kText:
        case kButton:
        case kTextButton:
        case kListBox:
        case kEditField:
        case kComboBox:
        case kHorzSlider:
        case kVertSlider:
        case kFrame:
        case kListControl:
            Control(keyword, dialog);
            break;
        default:
            Report(false, "Unable to recognize token %s on line %d.", token.c_str(), Line());
            break;
        }
    }
}

void KGuiScriptReader::SubBlock(i32& hAlign, i32& vAlign)
{
    std::string token;
    while (Next(token)) {
        const int keyword = KGuiDialogStore::KeywordIndex(token);
        if (keyword == kEnd)
            return;
        // Another word is reported and skipped, and reading goes on until END.
        if (isAlignment(keyword))
            align(keyword, hAlign, vAlign);
        else
            Report(false, "Line %d: Expecting End.\n", Line());
    }
}

bool KGuiScriptReader::ControlText(KGuiControlTemplate& control)
{
    if (Next(control.text))
        return true;
    Report(false, "Line %d: Unexpected end of file while getting control text.\n", Line());
    return false;
}

// Starts the control from the current fonts and button frames, so later statements do not change
// controls already read. Then come the id, the operands fixed by the type, and the options up to
// the control's END.
void KGuiScriptReader::Control(int keyword, KGuiDialogTemplate& dialog)
{
    KGuiControlTemplate c;
    c.place = Place();
    c.font = m_font;
    c.highlightFont = m_highlightFont;
    c.buttonFrame = m_buttonFrames.frame;
    c.frameInsetX = m_buttonFrames.insetX;
    c.frameInsetY = m_buttonFrames.insetY;
    c.frameHAlign = m_buttonFrames.hAlign;
    c.frameVAlign = m_buttonFrames.vAlign;
    auto rectangle = [&] {
        c.x1 = Number();
        c.y1 = Number();
        c.x2 = Number();
        c.y2 = Number();
    };
    // Keywords and control types are numbered separately (LISTBOX is keyword 21 but type 4), so
    // they are translated one by one. The default stands for LISTCONTROL, the one other keyword
    // that DialogStatements passes.
    switch (keyword) {
    case kImage: c.type = KGUI_CONTROL_IMAGE; break;
    case kText: c.type = KGUI_CONTROL_TEXT; break;
    case kButton: c.type = KGUI_CONTROL_BUTTON; break;
    case kTextButton: c.type = KGUI_CONTROL_TEXTBUTTON; break;
    case kListBox: c.type = KGUI_CONTROL_LISTBOX; break;
    case kEditField: c.type = KGUI_CONTROL_EDITFIELD; break;
    case kComboBox: c.type = KGUI_CONTROL_COMBOBOX; break;
    case kHorzSlider: c.type = KGUI_CONTROL_HORZSLIDER; break;
    case kVertSlider: c.type = KGUI_CONTROL_VERTSLIDER; break;
    case kFrame: c.type = KGUI_CONTROL_FRAME; break;
    default: c.type = KGUI_CONTROL_LISTCONTROL; break;
    }
    // The text of a text button is centred unless an option says otherwise, so this must come
    // before ControlOptions.
    if (c.type == KGUI_CONTROL_TEXTBUTTON)
        c.hAlign = c.vAlign = 1;
    if (c.type == KGUI_CONTROL_TEXTBUTTON || c.type == KGUI_CONTROL_LISTCONTROL) {
        if (m_normalFont == -1 || m_highlightFont == -1)
            Report(false, "Line %d: Default Normal and Default Highlight fonts required.\n", Line());
        // A list control starts with the default normal font, while a text button keeps the
        // current one. Either is still built, with -1, when a default is missing.
        if (c.type == KGUI_CONTROL_LISTCONTROL)
            c.font = m_normalFont;
    }
    c.id = ControlId();
    switch (c.type) {
    case KGUI_CONTROL_IMAGE:
    case KGUI_CONTROL_TEXT:
    case KGUI_CONTROL_BUTTON:
    case KGUI_CONTROL_TEXTBUTTON:
        rectangle();
        ControlText(c);
        break;
    case KGUI_CONTROL_LISTBOX:
    case KGUI_CONTROL_LISTCONTROL:
        rectangle();
        break;
    case KGUI_CONTROL_EDITFIELD:
        rectangle();
        c.maxChars = Number();
        break;
    case KGUI_CONTROL_COMBOBOX:
        rectangle();
        c.listHeight = Number();
        c.maxChars = Number();
        break;
    case KGUI_CONTROL_HORZSLIDER:
    case KGUI_CONTROL_VERTSLIDER:
        rectangle();
        // The range and position follow the text. If the script ends before the text, they stay 0.
        if (ControlText(c)) {
            c.rangeMin = Number();
            c.rangeMax = Number();
            c.position = Number();
        }
        break;
    case KGUI_CONTROL_FRAME:
        // The frame id stands before the rectangle here, and it replaces the BUTTONFRAMES frame
        // copied above.
        c.buttonFrame = FrameId();
        rectangle();
        break;
    }
    ControlOptions(c.type, c);
    dialog.controls.push_back(std::move(c));
}

// Which options are valid depends on the type: sliders take HIDDEN and TRANSPARENT, a frame takes
// none. An option that does not fit is reported, and so are its operands, since they are then read
// as options themselves.
void KGuiScriptReader::ControlOptions(int type, KGuiControlTemplate& c)
{
    const bool image = type == KGUI_CONTROL_IMAGE, text = type == KGUI_CONTROL_TEXT, button = type == KGUI_CONTROL_BUTTON,
               textButton = type == KGUI_CONTROL_TEXTBUTTON, listBox = type == KGUI_CONTROL_LISTBOX,
               edit = type == KGUI_CONTROL_EDITFIELD, combo = type == KGUI_CONTROL_COMBOBOX,
               listControl = type == KGUI_CONTROL_LISTCONTROL, frame = type == KGUI_CONTROL_FRAME;
    std::string token;
    while (Next(token)) {
        const int k = KGuiDialogStore::KeywordIndex(token);
        if (k == kEnd)
            return;
        bool taken = true;
        if (k == kHidden && !frame) {
            c.hidden = 1;
        } else if (k == kTransparent && !frame && !combo) {
            // The flag is toggled: naming it once sets it, naming it twice clears it again.
            // CHECKBOX below works the same way.
            c.flags ^= KGUI_CONTROL_TRANSPARENT;
        } else if (isAlignment(k) && (image || text || textButton || listBox || combo)) {
            align(k, c.hAlign, c.vAlign);
        } else if (k == kBorder && (textButton || listControl)) {
            c.border = 1;
        } else if ((k == kCheckBox || k == kDefault) && (button || textButton)) {
            if (k == kCheckBox)
                c.flags ^= KGUI_CONTROL_CHECKBOX;
            else
                c.isDefault = 1;
        } else if (k == kBackground && textButton) {
            Next(c.background);
        } else if (k == kFont && (text || edit)) {
            c.font = FontId();
        } else if (k == kFont && (textButton || listControl || listBox || combo)) {
            // These types need two ids, normal and then highlight; the branch above reads one for
            // text and edit fields.
            c.font = FontId();
            c.highlightFont = FontId();
        } else if (k == kFrame && (text || listBox || edit || combo)) {
            c.buttonFrame = FrameId();
        } else if (k == kFrame && (textButton || listControl)) {
            // This longer form has insets and a sub-block with its own END, so the control needs a
            // second END after it. The branch above reads the id alone.
            c.buttonFrame = FrameId();
            c.frameInsetX = Number();
            c.frameInsetY = Number();
            SubBlock(c.frameHAlign, c.frameVAlign);
        } else if (k == kStrings && (listBox || combo)) {
            Strings(c);
        } else if (k == kOutputCharacter && edit) {
            std::string character;
            Next(character);
            // Just the first byte counts: "*" gives 42. The cast keeps bytes above 127 from
            // turning negative on the way.
            c.passwordChar = character.empty() ? 0 : static_cast<u8>(character[0]);
        } else {
            taken = false;
        }
        if (!taken)
            Report(false, "Line %d: Expecting End.\n", Line());
    }
}

void KGuiScriptReader::Strings(KGuiControlTemplate& c)
{
    std::string item;
    // Until STRINGSEND, each token is an item, even END or another keyword.
    while (Next(item) && !equalsIgnoringCase(item, "STRINGSEND"))
        c.strings.push_back(item);
}

void KGuiDialogStore::LoadScript(const char* path)
{
    // Create must have run first; without a store the script is not read.
    if (!s_store)
        return;
    const std::string name = path ? path : "";
    KGuiIncludeChain chain;
    // Stored in confined form so that IsOpen recognises an #INCLUDE that leads back to this
    // script. If the name cannot be confined, it is stored as given.
    chain.open.push_back(host::confineToFolder(name).value_or(name));
    KGuiScriptReader(*s_store, name, chain).Read();
}
