// Seeds for fuzz_dialog_script: a script with every statement, one that
// includes itself, and one written with CR LF line ends.
#include <fstream>
#include <string>

namespace {

// Keeps one script as text and writes it into the folder given as first argument, once as it
// stands and once with its line ends converted, so both seeds always hold the same statements. A
// third, separate seed covers the include.
const char* kScript = R"(// names
ENUM Fonts { F1 = 1, F2 };
ENUM Ids { A, B = 10, C };
#DEFINE D 9000
#DEFINE E 7
FONT F1 font:Afont 1 0
FRAME E panel:Apanel 4 4 4 4
DEFAULTFONT F1
DEFAULTNORMALFONT F1
DEFAULTHIGHLIGHTFONT F2
DIALOG D 1 2 BACKGROUND x:Aback SIZE 3 4 TRANSPARENT
BEGIN
  SAVEFONT FONT F2 HIGHLIGHTFONT F1 RESTOREFONT
  BUTTONFRAMES E 1 2 ALIGNRIGHT ALIGNBOTTOM END
  IMAGE A 0 0 0 0 x:Ai HIDDEN TRANSPARENT ALIGNCENTERX END
  TEXT B 0 0 -1 -1 "some text" FONT F1 FRAME E END
  BUTTON 12 0 0 0 0 x:Ab CHECKBOX DEFAULT END
  TEXTBUTTON C 0 0 9 9 go BACKGROUND x:Af BORDER FONT F1 F2 FRAME E 1 1 ALIGNTOP END END
  LISTBOX 13 0 0 9 9 STRINGS one "two, three" STRINGSEND END
  EDITFIELD 14 0 0 9 9 20 OUTPUTCHARACTER * END
  COMBOBOX 15 0 0 9 9 40 1 STRINGS a b STRINGSEND END
  HORZSLIDER 16 0 0 9 9 x:It 0 10 5 END
  VERTSLIDER 17 0 0 9 9 x:It 0 10 5 HIDDEN END
  BUTTONFRAMESOFF
  FRAME 18 E 0 0 9 9 END
  LISTCONTROL 19 0 0 9 9 BORDER END
END
)";

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    std::ofstream(dir + "/script", std::ios::binary) << kScript;
    // The include names menu.ini, not self, so the script includes itself only when it is read
    // under that name.
    std::ofstream(dir + "/self", std::ios::binary) << "#INCLUDE menu.ini\n#DEFINE X 1\n";
    std::string crlf;
    // Each LF becomes CR LF and other characters are copied, so "END\n" grows from four bytes to
    // five.
    for (const char* c = kScript; *c; ++c)
        crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    // Binary mode keeps a platform's text translation from adding a second CR.
    std::ofstream(dir + "/crlf", std::ios::binary) << crlf;
    return 0;
}
