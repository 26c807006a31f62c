// The menu bar as the platform builds it and the menu strip draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct MenuNode {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    std::string text;          // '&' marks the access letter, drawn underlined
    std::uint32_t id = 0;      // command id of an item
    bool greyed = false;
    bool checked = false;
    bool radio = false;        // a tick drawn as a bullet
    std::vector<MenuNode> children;  // the items of a popup
};

// The bar: its top-level popups (and items) from left to right. A change
// bumps the revision so that the strip knows to lay itself out again.
struct MenuBar {
    std::vector<MenuNode> items;
    bool attached = false;     // shown above the game's frame
    std::uint32_t revision = 0;
};

}  // namespace host
