/*
 * Feeds scripts to the dialog store and checks what it keeps: symbols, fonts, frames, dialog
 * templates and the exact text of its reports. Load writes a script to a file, empties the report
 * list and has the store read it; the tests then look into the store, a single static object that
 * the fixture makes and destroys. Symbols stay from one Load to the next and a name keeps its
 * first value, so the tests that run a table of scripts make a new store for each. Reports carry
 * file and line, so the line breaks in the script strings matter.
 */
#include "framework/bitmap_font.h"
#include "framework/dialog_store.h"
#include "framework/frame.h"
#include "framework/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

using Strings = std::vector<std::string>;

TEST(SymbolTable, FindsEveryNameByItsChainAndKeepsTheFirstValue)
{
    EXPECT_EQ(KGSymbolTable::Bucket("A"), 65u);
    // The hash so far is multiplied by 8 before the next byte is added: 66 + 520 = 586, which is
    // bucket 72.
    EXPECT_EQ(KGSymbolTable::Bucket("AB"), (66u + 8 * 65) % 257);
    // As a signed byte 0xff is -1, or 4294967295 as u32, which 257 divides: bucket 0. Read as
    // unsigned it would land in bucket 255.
    EXPECT_EQ(KGSymbolTable::Bucket("\xff"), static_cast<u32>(-1) % 257);  // bytes are signed

    KGSymbolTable table;
    // Enough names that chains hold several, defined out of order.
    for (int i = 999; i >= 0; --i)
        table.Define(std::string("n").append(std::to_string(i * 7919 % 1000)), i);
    // 7919 shares no factor with 1000, so i * 7919 % 1000 takes each value from 0 to 999 once:
    // 1000 different names in 257 buckets, about four to a chain. For example, i = 1 defines n919.
    EXPECT_EQ(table.Count(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        const i32 entry = table.Find("n" + std::to_string(i * 7919 % 1000));
        ASSERT_GE(entry, 0) << i;
        EXPECT_EQ(table.Value(entry), i);
    }
    // Near misses of defined names: one past the last, another case, a prefix, the empty name and
    // a leading zero.
    for (const char* missing : {"n1000", "N1", "n", "", "n01"})
        EXPECT_EQ(table.Find(missing), -1) << missing;
    // A second Define returns the entry that is there and leaves its value, which for n5 is 395,
    // since 395 * 7919 = 3128005.
    const i32 first = table.Find("n5");
    EXPECT_EQ(table.Define("n5", -40), first);
    EXPECT_NE(table.Value(first), -40);
    // There are 1000 entries, so 5000 is past the end, and Value answers 0.
    EXPECT_EQ(table.Value(5000), 0);
}

class DialogScript : public framework_testing::GuiTest {
protected:
    DialogScript()
    {
        // A store left over from another test would bring its symbols along, so none may exist
        // yet.
        EXPECT_EQ(KGuiDialogStore::Get(), nullptr);
        KGuiDialogStore::Create();
    }
    ~DialogScript() override { KGuiDialogStore::Destroy(); }

    // The file is written under a name with forward slashes, but the store gets the name as given,
    // so a test can check that backslashes work too. The reports are emptied just before reading,
    // the store is not.
    void Load(const std::string& text, const char* name = "menu.ini")
    {
        std::string file = name;
        std::replace(file.begin(), file.end(), '\\', '/');
        testing_support::writeFile(ProgramFile(file), text);
        manager.reports.clear();
        KGuiDialogStore::LoadScript(name);
    }
    KGuiDialogStore& Store() { return *KGuiDialogStore::Get(); }
    // Gives -999 for a name that is not defined, because 0 and -1 are values a test may expect.
    i32 Symbol(const char* name)
    {
        const i32 entry = Store().m_symbols.Find(name);
        return entry < 0 ? -999 : Store().m_symbols.Value(entry);
    }
    const Strings& Reports() const { return manager.reports; }
};

// The head of a script: its names, two fonts and a frame.
const char* kHead = R"(// ids
ENUM fonts { NORMAL = 1, LIT };
ENUM dialogs { MAIN = 1000, OPTIONS };
#DEFINE EDGE 7
#DEFINE OK 10000
FONT NORMAL font:Afont 2 3
FONT LIT "lit:Alit" 1 0
FRAME EDGE font:Afont 5 6 7 8
DEFAULTFONT NORMAL
DEFAULTNORMALFONT NORMAL
DEFAULTHIGHLIGHTFONT LIT
)";

TEST_F(DialogScript, ReadsNamesFontsFramesAndEveryKindOfControl)
{
    // kHead makes NORMAL 1, LIT 2, MAIN 1000 and OPTIONS 1001; the checks use these numbers in
    // place of the names.
    Load(std::string(kHead) + R"(
DIALOG MAIN 10 20 BACKGROUND menu:Aback SIZE 640 480 TRANSPARENT
BEGIN
  IMAGE 1 0 0 0 0 menu:Alogo HIDDEN TRANSPARENT ALIGNRIGHT END
  TEXT 2 5 6 -1 30 "Hello, world" FONT LIT ALIGNCENTERX ALIGNBOTTOM FRAME EDGE END
  BUTTON OK 1 2 3 4 menu:Adone CHECKBOX DEFAULT TRANSPARENT END
  TEXTBUTTON 4 0 0 100 20 "Play" BACKGROUND menu:Aface BORDER FONT LIT NORMAL
      FRAME EDGE 3 4 ALIGNLEFT ALIGNTOP END CHECKBOX CHECKBOX END
  LISTBOX 5 0 0 200 100 FONT NORMAL LIT ALIGNCENTERX STRINGS one "two, three" four StringsEnd END
  EDITFIELD 6 0 0 200 20 12 OUTPUTCHARACTER *secret FONT LIT END
  COMBOBOX 7 0 0 200 20 80 5 STRINGS a b STRINGSEND END
  HORZSLIDER 8 0 0 100 10 menu:Ithumb 0 100 40 END
  VERTSLIDER 9 0 0 10 100 menu:Ithumb -5 5 1 HIDDEN END
  BUTTONFRAMES EDGE 2 3 ALIGNRIGHT END
  FRAME 11 EDGE 1 1 50 50 END
  BUTTONFRAMESOFF
  LISTCONTROL 12 0 0 300 200 BORDER END
END
)");
    EXPECT_EQ(Reports(), Strings{});
    EXPECT_EQ(Symbol("LIT"), 2);
    EXPECT_EQ(Symbol("OPTIONS"), 1001);
    EXPECT_EQ(Symbol("OK"), 10000);

    KGfxFont* normal = KGuiDialogStore::FindFont(1);
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(normal->IsKindOf(RUNTIME_CLASS(KGfxBitmapFont)));
    EXPECT_EQ(normal->GetSpacing(), 2);
    // The script's 3 is added to a base of 1, while the glyph spacing is taken as written.
    EXPECT_EQ(normal->GetLineSpacing(), 1 + 3);
    ASSERT_NE(KGuiDialogStore::FindFont(2), nullptr);
    EXPECT_EQ(KGuiDialogStore::FindFont(2)->Name(), "lit:Alit");
    EXPECT_EQ(KGuiDialogStore::FindFont(3), nullptr);
    // Frames are kept as pairs of id and object. The four numbers of FRAME are the inset, 5 and 6,
    // and then the border, 7 and 8.
    ASSERT_EQ(Store().m_frames.size(), 1u);
    auto* frame = static_cast<KGfxImageFrame*>(Store().m_frames[0].second.get());
    EXPECT_EQ(Store().m_frames[0].first, 7);
    EXPECT_EQ(frame->GetInset(), (KGfxSize{5, 6}));
    KGfxSize border;
    frame->GetBorder(border);
    EXPECT_EQ(border, (KGfxSize{7, 8}));

    const KGuiDialogTemplate* d = KGuiDialogStore::FindDialog(1000);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->background, "menu:Aback");
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, 20);
    EXPECT_EQ(d->width, 640);
    EXPECT_EQ(d->height, 480);
    EXPECT_EQ(d->defaultFont, 1);
    EXPECT_EQ(d->transparent, 1);
    // The dialog holds thirteen statements, but BUTTONFRAMES and BUTTONFRAMESOFF only change what
    // later controls take over and make none themselves.
    ASSERT_EQ(d->controls.size(), 11u);
    const auto& c = d->controls;

    // Alignments are stored as 0 for left or top, 1 for centre and 2 for right or bottom.
    EXPECT_EQ(c[0].type, KGUI_CONTROL_IMAGE);
    EXPECT_EQ(c[0].text, "menu:Alogo");
    EXPECT_EQ(c[0].hidden, 1);
    EXPECT_EQ(c[0].flags, KGUI_CONTROL_TRANSPARENT);
    EXPECT_EQ(c[0].hAlign, 2);

    // In a TEXT the FRAME option takes only the frame's name, so the single END closes the
    // control.
    EXPECT_EQ(c[1].type, KGUI_CONTROL_TEXT);
    EXPECT_EQ(c[1].x2, -1);
    EXPECT_EQ(c[1].text, "Hello, world");
    EXPECT_EQ(c[1].font, 2);
    EXPECT_EQ(c[1].highlightFont, 2);  // the current highlight font
    EXPECT_EQ(c[1].hAlign, 1);
    EXPECT_EQ(c[1].vAlign, 2);
    EXPECT_EQ(c[1].buttonFrame, 7);

    EXPECT_EQ(c[2].id, 10000);
    EXPECT_EQ((std::array{c[2].x1, c[2].y1, c[2].x2, c[2].y2}), (std::array{1, 2, 3, 4}));
    EXPECT_EQ(c[2].flags, KGUI_CONTROL_CHECKBOX | KGUI_CONTROL_TRANSPARENT);
    EXPECT_EQ(c[2].isDefault, 1);

    // In a TEXTBUTTON the FRAME option has an END of its own. ALIGNLEFT and ALIGNTOP stand before
    // it and go to the frame, so the text stays centred; the two CHECKBOX words after it belong to
    // the button again.
    EXPECT_EQ(c[3].type, KGUI_CONTROL_TEXTBUTTON);
    EXPECT_EQ(c[3].background, "menu:Aface");
    EXPECT_EQ(c[3].border, 1);
    EXPECT_EQ(c[3].font, 2);
    EXPECT_EQ(c[3].highlightFont, 1);
    EXPECT_EQ(c[3].hAlign, 1);  // text buttons start centred
    EXPECT_EQ(c[3].vAlign, 1);
    EXPECT_EQ(c[3].buttonFrame, 7);
    EXPECT_EQ(c[3].frameInsetX, 3);
    EXPECT_EQ(c[3].frameInsetY, 4);
    EXPECT_EQ(c[3].frameHAlign, 0);
    EXPECT_EQ(c[3].frameVAlign, 0);
    EXPECT_EQ(c[3].flags, 0u);  // CHECKBOX twice toggles back

    // The quoted entry stays one string in spite of its comma and space, and StringsEnd closes the
    // list although it is in mixed case.
    EXPECT_EQ(c[4].type, KGUI_CONTROL_LISTBOX);
    EXPECT_EQ(c[4].strings, (Strings{"one", "two, three", "four"}));
    EXPECT_EQ(c[4].hAlign, 1);

    // OUTPUTCHARACTER keeps just the first character of *secret.
    EXPECT_EQ(c[5].type, KGUI_CONTROL_EDITFIELD);
    EXPECT_EQ(c[5].maxChars, 12);
    EXPECT_EQ(c[5].passwordChar, '*');
    EXPECT_EQ(c[5].font, 2);

    // The two numbers after the rectangle are the height of the list and then the most characters.
    EXPECT_EQ(c[6].type, KGUI_CONTROL_COMBOBOX);
    EXPECT_EQ(c[6].listHeight, 80);
    EXPECT_EQ(c[6].maxChars, 5);
    EXPECT_EQ(c[6].strings, (Strings{"a", "b"}));

    EXPECT_EQ(c[7].type, KGUI_CONTROL_HORZSLIDER);
    EXPECT_EQ(c[7].text, "menu:Ithumb");
    EXPECT_EQ((std::array{c[7].rangeMin, c[7].rangeMax, c[7].position}), (std::array{0, 100, 40}));
    EXPECT_EQ(c[8].type, KGUI_CONTROL_VERTSLIDER);
    EXPECT_EQ((std::array{c[8].rangeMin, c[8].rangeMax, c[8].position}), (std::array{-5, 5, 1}));
    EXPECT_EQ(c[8].hidden, 1);

    // The statement gives only id, frame and rectangle; the insets and the right alignment were
    // set by BUTTONFRAMES before it.
    EXPECT_EQ(c[9].type, KGUI_CONTROL_FRAME);
    EXPECT_EQ(c[9].id, 11);
    EXPECT_EQ(c[9].buttonFrame, 7);
    EXPECT_EQ(c[9].frameInsetX, 2);  // from BUTTONFRAMES
    EXPECT_EQ(c[9].frameHAlign, 2);
    EXPECT_EQ(c[9].x2, 50);

    EXPECT_EQ(c[10].type, KGUI_CONTROL_LISTCONTROL);
    EXPECT_EQ(c[10].font, 1);  // the default normal font
    EXPECT_EQ(c[10].border, 1);
    EXPECT_EQ(c[10].buttonFrame, -1);  // BUTTONFRAMESOFF
    EXPECT_EQ(c[10].frameHAlign, 1);
}

TEST_F(DialogScript, DialogsKeepTheirOrderFontsAndDefaults)
{
    Load(std::string(kHead) + R"(
DIALOG OPTIONS 0 0 SIZE 10 20 BEGIN TEXT 1 0 0 0 0 first END END
DIALOG MAIN 1 1 BEGIN
  SAVEFONT FONT LIT HIGHLIGHTFONT NORMAL
  TEXT 1 0 0 0 0 inside END
END
DIALOG MAIN 2 2 BEGIN
  TEXT 1 0 0 0 0 after END
  FONT LIT
END
DIALOG 1002 3 3 BEGIN TEXT 1 0 0 0 0 last END
)");
    // The templates are sorted by id, and equal ids keep the order of the script: -1, 1000 at (1,
    // 1), 1000 at (2, 2), 1001. Index 2 is therefore the second MAIN, and index 0 the dialog that
    // was read last.
    ASSERT_EQ(Store().m_dialogs.size(), 4u);  // 1002 is no name: its dialog has id -1
    EXPECT_EQ(Reports(), Strings{"menu.ini: Line 22: Dialog name 1002 has not been defined yet.\n"});
    const KGuiDialogTemplate* main = KGuiDialogStore::FindDialog(1000);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->x, 1);  // the first of the two
    EXPECT_EQ(main->width, 0);  // no SIZE: no size
    EXPECT_EQ(main->controls[0].font, 2);
    EXPECT_EQ(main->controls[0].highlightFont, 1);
    // SAVEFONT's fonts are back after its dialog; a FONT without it stays.
    EXPECT_EQ(Store().m_dialogs[2].controls[0].font, 1);
    EXPECT_EQ(Store().m_dialogs[2].controls[0].highlightFont, 2);
    EXPECT_EQ(Store().m_dialogs[0].id, -1);
    // The FONT LIT that ends the second MAIN was not preceded by SAVEFONT, so it is still current
    // here and becomes this dialog's default in place of NORMAL.
    EXPECT_EQ(Store().m_dialogs[0].defaultFont, 2);
    EXPECT_EQ(Store().m_dialogs[0].controls[0].text, "last");  // stored without its END
    EXPECT_EQ(KGuiDialogStore::FindDialog(1001)->height, 20);
    EXPECT_EQ(KGuiDialogStore::FindDialog(1003), nullptr);
}

TEST_F(DialogScript, ReportsEachProblemWithFileAndLineAndReadsOn)
{
    struct Case {
        std::string script;
        Strings reports;
        const char* name;  // a symbol to look at, and its value
        i32 value;
    };
    const Case cases[] = {
        {"#DEFINE A 5\n#DEFINE A 7\n", {"menu.ini: Line 2: A is already defined.\n"}, "A", 5},
        {"ENUM e { X, Y = 10, Z };", {}, "Z", 11},
        {"#DEFINE B 4\nENUM e { X = B, Y };", {}, "Y", 5},
        {"ENUM e X };", {"menu.ini: Line 1: Expecting opening {.\n"}, "X", 0},
        {"ENUM e { X, Y", {"menu.ini: Line 1: End of file reached before closing } of enum.\n"}, "Y", 1},
        {"ENUM e { X = -3, Y = Q, Z };",
         {"menu.ini: Line 1: Unable to find enum value name -3.\n", "menu.ini: Line 1: Unable to find enum value name Q.\n"}, "Z", -1},
        {"#DEFINE N 1x\n", {"menu.ini: Line 1:  Expecting number, found [1x].\n"}, "N", 1},
        {"LEFT\r\n\r\nRGBCOLOR", {"menu.ini: Unable to recognize token LEFT on line 1.", "menu.ini: Unable to recognize token RGBCOLOR on line 3."}, nullptr, 0},
        {"DEFAULTFONT\n", {"menu.ini: Line 2: Unexpected end of file while getting font ID.\n"}, nullptr, 0},
        {"DEFAULTFONT NOPE", {"menu.ini: Line 1: Unable to find font ID name NOPE.\n"}, nullptr, 0},
        {"#DEFINE M -1\nDEFAULTFONT M", {"menu.ini: Line 2: Unable to find font ID info M.\n"}, nullptr, 0},
        {"#DEFINE F 4\nFONT F font:Anone 1 0", {"menu.ini: Line 2: Unable to load font font:Anone.\n"}, nullptr, 0},
        {"#DEFINE F 4\nFRAME F font:Anone 1 1 1 1", {"menu.ini: Line 2: Unable to find frame animation font:Anone.\n"}, nullptr, 0},
        {"#DEFINE F 4\nFONT F", {"menu.ini: Line 2: Unexpected end of file while getting font name.\n"}, nullptr, 0},
        {"#DEFINE D 1\nDIALOG D 0 0 BEGIN END", {"menu.ini: Line 2: DefaultFont directive must be specified first.\n"}, nullptr, 0},
        {"DIALOG", {"menu.ini: Line 1: DefaultFont directive must be specified first.\n", "menu.ini: Line 1: Expecting dialog name.\n"}, nullptr, 0},
    };
    for (const Case& c : cases) {
        Load(c.script);
        EXPECT_EQ(Reports(), c.reports) << c.script;
        if (c.name) {
            EXPECT_EQ(Symbol(c.name), c.value) << c.script;
        }
        // X, Y and F come up in several scripts and would be reported as already defined if the
        // store were kept.
        KGuiDialogStore::Destroy();
        KGuiDialogStore::Create();
    }
}

TEST_F(DialogScript, ReportsWrongStatementsInsideDialogs)
{
    struct Case {
        const char* body;
        Strings reports;
        i32 id;  // of the first control
    };
    // A faulty control is still stored: 1a gives id 1, and a TEXTBUTTON with nothing after it
    // gives id -1. An id of -2 stands for no control at all. #DEFINE is no statement inside a
    // dialog, so each of its three tokens is reported. An IMAGE that lacks its fourth coordinate
    // gets no report for that, only for the missing text.
    const Case cases[] = {
        {"TEXT 12 0 0 0 0 t END", {}, 12},
        {"TEXT 1a 0 0 0 0 t END", {"menu.ini: Line 2: Unable to find control ID name 1a.\n"}, 1},
        {"#DEFINE X 3", {"menu.ini: Unable to recognize token #DEFINE on line 2.", "menu.ini: Unable to recognize token X on line 2.",
                         "menu.ini: Unable to recognize token 3 on line 2."}, -2},
        {"COMBOBOX 4 0 0 9 9 9 9 TRANSPARENT LEFT END", {"menu.ini: Line 2: Expecting End.\n", "menu.ini: Line 2: Expecting End.\n"}, 4},
        {"RESTOREFONT SAVEFONT SAVEFONT", {"menu.ini: Line 2: No font has been saved.\n", "menu.ini: Line 2: Already have a font saved.\n"}, -2},
        {"BUTTONFRAMES EDGE 1 1 ALIGNTOP HIDDEN END", {"menu.ini: Line 2: Expecting End.\n"}, -2},
        {"IMAGE 5 0 0 0", {"menu.ini: Line 2: Unexpected end of file while getting control text.\n"}, 5},
        {"TEXTBUTTON", {"menu.ini: Line 2: Unexpected end of file while getting control ID.\n",
                        "menu.ini: Line 2: Unexpected end of file while getting control text.\n"}, -1},
    };
    for (const Case& c : cases) {
        // The dialog is called 0, which is no defined name, and there is no default font, so two
        // reports come before those of the body.
        Load("#DEFINE EDGE 7\nDIALOG 0 0 0 BEGIN " + std::string(c.body));
        Strings expected = {"menu.ini: Line 2: DefaultFont directive must be specified first.\n",
                            "menu.ini: Line 2: Dialog name 0 has not been defined yet.\n"};
        expected.insert(expected.end(), c.reports.begin(), c.reports.end());
        // A text button also needs both default fonts. That is reported before its id and text are
        // read, so the line goes in right after the first two.
        if (std::string(c.body).starts_with("TEXTBUTTON"))
            expected.insert(expected.begin() + 2, "menu.ini: Line 2: Default Normal and Default Highlight fonts required.\n");
        EXPECT_EQ(Reports(), expected) << c.body;
        // None of the bodies closes the dialog; once BEGIN has been read, the end of the file is
        // enough to store it.
        ASSERT_EQ(Store().m_dialogs.size(), 1u) << c.body;
        const auto& controls = Store().m_dialogs[0].controls;
        EXPECT_EQ(controls.empty() ? -2 : controls[0].id, c.id) << c.body;
        KGuiDialogStore::Destroy();
        KGuiDialogStore::Create();
    }
    // A dialog that ends before BEGIN is dropped.
    Load("#DEFINE D 1\nDEFAULTFONT D\nDIALOG D 0 0 SIZE 1 1");
    EXPECT_TRUE(Store().m_dialogs.empty());
}

TEST_F(DialogScript, IncludesFilesBesideTheScriptWithinBounds)
{
    std::filesystem::create_directories(ProgramFile("sub"));
    testing_support::writeFile(ProgramFile("sub/names.ini"), "#DEFINE INNER 3\n#INCLUDE more.ini\n");
    testing_support::writeFile(ProgramFile("sub/more.ini"), "#DEFINE DEEPER 4\n");
    testing_support::writeFile(ProgramFile("sub/self.ini"), "#INCLUDE self.ini\n");
    // names.ini is looked for beside top.ini in sub, and more.ini beside names.ini, not in the
    // program folder.
    Load("#INCLUDE names.ini\n", "sub/top.ini");
    EXPECT_EQ(Reports(), Strings{});
    EXPECT_EQ(Symbol("INNER"), 3);
    EXPECT_EQ(Symbol("DEEPER"), 4);

    // Nine files deep is read, the tenth is not.
    for (int i = 1; i <= 9; ++i)
        testing_support::writeFile(ProgramFile("sub/d" + std::to_string(i) + ".ini"),
                                   "#DEFINE D" + std::to_string(i) + " " + std::to_string(i) + "\n#INCLUDE d" +
                                       std::to_string(i + 1) + ".ini\n");
    Load("#INCLUDE d1.ini", "sub\\top.ini");
    // top.ini counts as the first file, so d8.ini is the ninth and its #INCLUDE of d9.ini is
    // refused. The report names the file that holds the statement, with a forward slash although
    // the script was loaded with a backslash.
    EXPECT_EQ(Reports(), Strings{"sub/d8.ini: Line 2: #INCLUDE d9.ini is nested too deeply.\n"});
    EXPECT_EQ(Symbol("D8"), 8);
    EXPECT_EQ(Symbol("D9"), -999);

    Load("#INCLUDE ..\\..\\outside.ini\n#INCLUDE " + std::string(240, 'x') + "\n#INCLUDE gone.ini");
    // The first two are refused for their path and reported with the line of the statement. A file
    // that cannot be opened is reported under its own name and without a line.
    EXPECT_EQ(Reports(), (Strings{"menu.ini: Line 1: #INCLUDE ..\\..\\outside.ini lies outside the game's folder.\n",
                                  "menu.ini: Line 2: The path of #INCLUDE " + std::string(240, 'x') + " is too long.\n",
                                  "gone.ini: Could not open gone.ini.  Program Aborting."}));
}

TEST_F(DialogScript, RefusesAFileAlreadyBeingReadAndBoundsTheIncludes)
{
    // A file that includes itself, under any spelling of its name, or one
    // that is included again by a file it includes, is read once.
    std::filesystem::create_directories(ProgramFile("sub"));
    // The spellings differ by letter case, by a leading ./ and by a detour through the parent
    // folder, and must still be recognised as one file.
    testing_support::writeFile(ProgramFile("sub/self.ini"),
                               "#DEFINE SELF 1\n#INCLUDE self.ini\n#INCLUDE \"./SELF.INI\"\n#INCLUDE \"../sub/self.ini\"\n");
    testing_support::writeFile(ProgramFile("sub/a.ini"), "#INCLUDE b.ini\n");
    testing_support::writeFile(ProgramFile("sub/b.ini"), "#INCLUDE a.ini\n#INCLUDE \"../menu.ini\"\n");
    Load("#INCLUDE \"sub/self.ini\"\n#INCLUDE \"sub/a.ini\"\n");
    // The check covers the whole chain of files being read, not just the current one: b.ini may
    // include neither a.ini, which included it, nor menu.ini at the top.
    EXPECT_EQ(Reports(), (Strings{"sub/self.ini: Line 2: #INCLUDE self.ini is a file already being read.\n",
                                  "sub/self.ini: Line 3: #INCLUDE ./SELF.INI is a file already being read.\n",
                                  "sub/self.ini: Line 4: #INCLUDE ../sub/self.ini is a file already being read.\n",
                                  "sub/b.ini: Line 1: #INCLUDE a.ini is a file already being read.\n",
                                  "sub/b.ini: Line 2: #INCLUDE ../menu.ini is a file already being read.\n"}));
    // The reports above also show that the file was read once, as a second reading would have
    // reported SELF as already defined.
    EXPECT_EQ(Symbol("SELF"), 1);

    // A file read again after it is done is no loop, but files that include
    // others many times over would be read without end: one script reads a
    // bounded number of files.
    testing_support::writeFile(ProgramFile("leaf.ini"), "// nothing but a comment\n");
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "#INCLUDE leaf.ini\n";
    Load(many);
    const int limit = KGuiDialogStore::kMaxIncludes;
    ASSERT_EQ(Reports().size(), size_t{100} - limit);
    EXPECT_EQ(Reports()[0], "menu.ini: Line " + std::to_string(limit + 1) + ": #INCLUDE leaf.ini is one more than the " +
                                std::to_string(limit) + " files a script may include.\n");
}

}  // namespace
