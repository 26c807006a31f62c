// The players' readme ("readme.txt", opened from the Help menu) as plain
// text, made from the project's README.md so that the two say the same.
#pragma once

#include <string>
#include <string_view>

namespace forge {

// The players' part of the README: everything before "## For developers",
// less the sections for maintainers ("## Where things are", "## Not built
// yet"). Headings become underlined titles, code blocks are indented, the
// backticks of inline code go, and tables become aligned columns. Lines end
// with CR LF, as a text file of the game's kind does.
std::string readmeText(std::string_view markdown);

}  // namespace forge
