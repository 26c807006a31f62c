/*
 * Turns a level description into four byte streams and packs them behind the shared header. The
 * info stream is a zeroed block patched at fixed offsets with the animated tiles appended, and the
 * event stream is purely sequential. Sections and maps are built together from the layers' tiles,
 * with one numbering shared by all layers. Streams can be altered between levelStreams and
 * packLevel, before compression and the checksum.
 */
#include "tools/forge/writers/level_writer.h"

#include "tools/forge/writers/header_file.h"

#include <map>
#include <stdexcept>

namespace forge {

namespace {

Bytes infoStream(const Level& level)
{
    // Fields that are not set below stay zero. The block must have its full size first, because
    // the fields are copied into place and the animated tiles go after its end.
    Bytes info(kInfoAnimatedTilesAt, 0);
    auto text = [&](size_t at, const std::string& s, size_t width) {
        Bytes field;
        putText(field, s, width);
        std::copy(field.begin(), field.end(), info.begin() + static_cast<std::ptrdiff_t>(at));
    };
    info[9] = level.startLight;
    info[10] = level.ambientLight;
    setU16(info, kInfoAnimatedCountAt, static_cast<u16>(level.animatedTiles.size()));
    info[13] = level.splitOrientation;
    text(51, level.tileSet, 32);
    text(83, level.bonusLevel, 32);
    text(115, level.nextLevel, 32);
    text(147, level.detourLevel, 32);
    text(179, level.music, 32);
    // The text blocks touch: 16 messages of 512 bytes end at 8403, where the sounds begin, and 48
    // sounds of 64 bytes end at 11475, where the layer flags begin.
    for (size_t i = 0; i < level.messages.size(); ++i)
        text(211 + 512 * i, level.messages[i], 512);
    for (size_t i = 0; i < level.sounds.size(); ++i)
        text(8403 + 64 * i, level.sounds[i], 64);
    for (size_t l = 0; l < level.layers.size(); ++l) {
        const LevelLayer& layer = level.layers[l];
        setU32(info, 11475 + 4 * l, layer.flags);
        info[kInfoLayerPresentAt + l] = layer.present ? 1 : 0;
        setU32(info, kInfoLayerWidthAt + 4 * l, layer.width);
        setU32(info, kInfoLayerHeightAt + 4 * l, layer.height);
        setU32(info, 11723 + 4 * l, static_cast<u32>(layer.speedX));
        setU32(info, 11755 + 4 * l, static_cast<u32>(layer.speedY));
    }
    std::copy(level.tint.begin(), level.tint.end(), info.begin() + 11880);
    setU16(info, kInfoFirstAnimatedAt, level.firstAnimatedTile);
    // Lists longer than their table are cut, so they cannot run into the next field; shorter ones
    // leave zeros. The 4096 bytes from 61037 end at 65133, and the 8192 after them end where the
    // animated tiles start.
    std::copy(level.flipCopy.begin(), level.flipCopy.begin() + std::min<size_t>(level.flipCopy.size(), 4096),
              info.begin() + 61037);
    std::copy(level.tileTypes.begin(), level.tileTypes.begin() + std::min<size_t>(level.tileTypes.size(), 8192),
              info.begin() + 65133);
    for (const LevelAnimatedTile& tile : level.animatedTiles) {
        putU16(info, tile.hold);
        putU16(info, tile.randomHold);
        putU16(info, tile.pingPongHold);
        putU8(info, tile.pingPong);
        putU8(info, tile.speed);
        putU8(info, static_cast<u8>(tile.frames.size()));
        // Writes 64 frame words whatever the count, which gives each record the same 137 bytes.
        for (size_t k = 0; k < 64; ++k)
            putU16(info, k < tile.frames.size() ? tile.frames[k] : 0);
    }
    return info;
}

Bytes eventStream(const Level& level)
{
    Bytes events;
    putU16(events, static_cast<u16>(level.baseNames.size()));
    for (const std::string& name : level.baseNames)
        putText(events, name, 64);
    for (const LevelEvent& event : level.events) {
        putU16(events, event.x);
        putU16(events, event.y);
        putU16(events, event.base);
        // Bit 31 announces the property block that follows the record; without properties the
        // value goes out unchanged.
        putU32(events, event.properties.empty() ? event.value : event.value | 0x80000000u);
        if (!event.properties.empty())
            putBytes(events, propertyBlock(event.properties));
    }
    return events;
}

}  // namespace

LevelStreams levelStreams(const Level& level)
{
    LevelStreams out{level.title, level.version, {}};
    out.streams[0] = infoStream(level);
    out.streams[1] = eventStream(level);
    // Section 0 is the empty section: the renderer draws nothing for it.
    std::map<std::array<u16, 4>, u16> numbers{{std::array<u16, 4>{}, 0}};
    Bytes& sections = out.streams[2];
    Bytes& maps = out.streams[3];
    // Writes the four zero words of section 0, matching the entry already in the number table.
    for (int k = 0; k < 4; ++k)
        putU16(sections, 0);
    for (const LevelLayer& layer : level.layers) {
        if (!layer.present)
            continue;
        for (u32 y = 0; y < layer.height; ++y)
            for (u32 x = 0; x < layer.width; x += 4) {
                // A row is cut into groups of four tiles, and words past its end stay 0. A layer
                // 10 tiles wide has 3 sections per row, the last with two tiles.
                std::array<u16, 4> section{};
                for (u32 k = 0; k < 4 && x + k < layer.width; ++k)
                    if (!layer.tiles.empty())
                        section[k] = layer.tiles.at(size_t(y) * layer.width + x + k);
                // The size is read before the insertion, so a new section gets the next free
                // number: the first non-empty one is 1. A known section keeps its number and adds
                // no words.
                auto [it, added] = numbers.try_emplace(section, static_cast<u16>(numbers.size()));
                if (added) {
                    // The size now includes the new section, so 65536 is still allowed: its number
                    // is 65535, the highest a u16 map word can hold.
                    if (numbers.size() > 65536)
                        throw std::runtime_error("a level holds at most 65536 different sections");
                    for (u16 word : section)
                        putU16(sections, word);
                }
                putU16(maps, it->second);
            }
    }
    return out;
}

Bytes packLevel(const LevelStreams& level)
{
    return packHeaderFile({'L', 'E', 'V', 'L', 0x00, 0xBA, 0xBE, 0x00}, level.title, level.version, level.streams);
}

}  // namespace forge
