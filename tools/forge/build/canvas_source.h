// Pictures drawn from lines of an image source (gui_source.h): the block
//   canvas NAME W H
//     ...drawing lines...
//   end
// starts from a transparent picture and draws each line over what is
// there, in order. Colours are "#RRGGBB" or "#RRGGBBAA" (AA the alpha,
// 00 clear to FF solid); numbers may be arithmetic without blanks, such
// as "120+8*2-3/2" (* and / before + and -). The
// drawing lines:
//   fill COLOUR                             the whole picture
//   rect X Y W H COLOUR                     a filled rectangle
//   clear X Y W H                           a transparent rectangle
//   outline X Y W H THICKNESS COLOUR        a border inside the rectangle
//   round X Y W H RADIUS COLOUR             a rectangle with round corners
//   gradient X Y W H FROM TO [across]       top to bottom (left to right)
//   shade X Y W H PERCENT                   brighter (above 100) or darker
//   bevel X Y W H DEPTH raised|sunk         lit and shadowed edges
//   speckle X Y W H SEED SHARE A B          dots of B over A, B's share 0..1
//   circle CX CY RADIUS COLOUR              a disc
//   ring CX CY RADIUS THICKNESS COLOUR      a circle's band, inwards
//   line X0 Y0 X1 Y1 THICKNESS COLOUR       a stroke with round ends
//   triangle X0 Y0 X1 Y1 X2 Y2 COLOUR
//   text FONT X Y left|centre|right TEXT    Y is the top of the line; '|'
//                                           breaks lines; UTF-8 Latin-1
//   use MACRO [ARG...]                      the lines of a macro
// and outside canvases:
//   font NAME FACE SIZE COLOUR [shadow DX DY COLOUR] [sharp]
//       letters of an installed font (font_source.h), smooth unless sharp
//   define MACRO
//     ...drawing lines, "$1" to "$9" standing for the arguments...
//   end
// An argument of "use" in double quotes may hold blanks; a macro passes such
// an argument on to another macro in quotes ("$1").
#pragma once

#include "tools/forge/build/font_source.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/writers/picture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace forge {

class Canvas {
public:
    Canvas();
    ~Canvas();

    // Takes a "font" or "define" line (reading a macro's lines up to its
    // "end"); false for any other line.
    bool readDefinition(SourceCursor& cursor);
    // The picture of a "canvas NAME W H" block, the cursor on its first
    // line; the cursor ends on the block's "end".
    Picture draw(SourceCursor& cursor);

private:
    struct Font;
    void run(Picture& picture, const SourceLine& line, int depth);
    void drawText(Picture& picture, const SourceLine& line);

    std::map<std::string, std::unique_ptr<Font>> fonts_;
    std::map<std::string, std::vector<SourceLine>> macros_;
};

}  // namespace forge
