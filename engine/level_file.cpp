/*
 * Reads a packed level file into the global level tables and reports the outcome as a code, 0 for
 * success. LoadLevel opens the file, ReadLevelFile clears the tables before the read and again
 * after a failure, and readLevel runs the stages: header, info block, then the event, section and
 * map streams. Those streams are unpacked and checked before the tables are built, so the builders
 * index by stored numbers without testing them again. The unpacked blocks stay in pool 0, because
 * property lists, sections and maps are used in place inside them.
 */
#include "engine/level_file.h"

#include "engine/animated_tiles.h"
#include "engine/base_object.h"
#include "engine/data_names.h"
#include "engine/display.h"
#include "engine/level_data.h"
#include "engine/level_header.h"
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/loader_hooks.h"
#include "engine/packed_stream.h"
#include "engine/pool_room.h"
#include "engine/sprite_library.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <cstring>
#include <string>

namespace {

const u8 kSignature[7] = {'L', 'E', 'V', 'L', 0x00, 0xBA, 0xBE};
// Three u16 fields (x, y, base) and one u32 value: 2 + 2 + 2 + 4 bytes.
constexpr u32 kEventRecordSize = 10;
constexpr u32 kBaseNameSize = 64;
// Set in a record's value when a property block follows it; placeEvents strips the bit before
// storing the value in the cell.
constexpr u32 kEventHasBlock = 0x80000000u;

// Indexes into the header's stream table. readStreams loops from EventStream to MapStream, so
// these must stay consecutive.
enum { InfoStream, EventStream, SectionStream, MapStream };

i32 unpackCode(UnpackResult result)
{
    switch (result) {
    case UnpackResult::Ok: return 0;
    case UnpackResult::ReadError: return kFileCorrupt;
    case UnpackResult::DataError: return kCrcError;
    default: return kDecompressionError;
    }
}

// Starts timing when constructed; assigning {} constructs a new one and so restarts the clock for
// the next phase.
struct Stopwatch {
    u32 start = winGetTimeMs();
    int elapsed() const { return static_cast<int>(winGetTimeMs() - start); }
};

// One stored event record and the property block that may follow it.
struct EventRecord {
    // x and y are a playfield cell in tiles, base an index into the name list at the start of the
    // stream.
    u32 x, y, base, value;
    u8* block;       // null without a block
    u32 blockBytes;  // bytes of the block in the stream
};

// Walks the event records after the base-object names. The records were
// checked by eventsAreValid before any walk that uses them.
class EventWalker {
public:
    // An empty stream has no names and no records.
    EventWalker(u8* stream, u32 size, u32 names)
        : stream_(stream), size_(size), at_(size ? 2 + u64(kBaseNameSize) * names : 0)
    {
    }

    // The next record; false at the end of the stream, and also at a damaged
    // record, which sets `damaged`.
    bool next(EventRecord& record, bool& damaged)
    {
        // The flag separates the two ways of returning false: it is raised once a record has begun
        // and lowered again only when the whole record has passed.
        damaged = false;
        const u64 left = size_ - at_;
        // A single leftover byte counts as a normal end, not as damage.
        if (left < 2)
            return false;  // the column can no longer be read
        damaged = true;
        if (left < kEventRecordSize)
            return false;
        const u8* p = stream_ + at_;
        record = {loadU16(p), loadU16(p + 2), loadU16(p + 4), loadU32(p + 6), nullptr, 0};
        at_ += kEventRecordSize;
        if (record.value & kEventHasBlock) {
            if (size_ - at_ < 4)
                return false;
            // The stored size includes its own four bytes, so the block starts at the size word. A
            // size of 0 means that the size word stands alone, and the walker still has to step
            // over 4 bytes.
            u32 blockSize = loadU32(stream_ + at_);
            record.blockBytes = blockSize ? blockSize : 4;
            // The bounds test comes first, so that PropertyBlockIsValid is only handed a block
            // lying inside the stream.
            if (record.blockBytes > size_ - at_ || (blockSize && !PropertyBlockIsValid(stream_ + at_, blockSize)))
                return false;
            record.block = stream_ + at_;
            at_ += record.blockBytes;
        }
        damaged = false;
        return true;
    }

private:
    // Not owned. Records hand out pointers into it, so the stream must outlive whatever keeps a
    // record's block.
    u8* stream_;
    u32 size_;
    u64 at_;
};

u32 baseNameCount(const u8* events, u32 size) { return size >= 2 ? loadU16(events) : 0; }

// Establishes what placeEvents relies on: the names fit, each record lies inside the playfield and
// its base index is below the name count. It needs the info block already read, since the
// playfield's size comes from there. An empty stream is a level without events, but a single byte
// can't even hold the name count.
bool eventsAreValid(u8* events, u32 size)
{
    if (size == 0)
        return true;
    if (size == 1)
        return false;
    const u32 names = baseNameCount(events, size);
    // Three names need 2 + 3 * 64 = 194 bytes.
    if (2 + u64(kBaseNameSize) * names > size)
        return false;
    EventWalker walker(events, size, names);
    EventRecord record;
    bool damaged;
    while (walker.next(record, damaged))
        if (record.x >= LevelInfoBlock.layerWidth(kPlayfieldLayer) ||
            record.y >= LevelInfoBlock.layerHeight(kPlayfieldLayer) || record.base >= names)
            return false;
    // The loop ends alike at a clean end and at a damaged record; only the flag tells which it
    // was.
    return !damaged;
}

// Bytes of the maps of all present layers.
u64 mapBytes()
{
    // Works from the info block because the Layer tables are not filled until SetupLayers runs. A
    // layer 10 wide and 5 high takes 3 sections a row, so 5 * 3 * 2 = 30 bytes.
    u64 total = 0;
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (LevelInfoBlock.layerPresent(layer))
            total += u64(LevelInfoBlock.layerHeight(layer)) * ((u64(LevelInfoBlock.layerWidth(layer)) + 3) / 4) * 2;
    return total;
}

// The playfield is mandatory because the event map takes its size from it. Layers that are not
// present may hold a size of zero.
bool layersAreValid()
{
    const LevelInfo& info = LevelInfoBlock;
    if (!info.layerPresent(kPlayfieldLayer))
        return false;
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (info.layerPresent(layer) && (info.layerWidth(layer) == 0 || info.layerHeight(layer) == 0))
            return false;
    return true;
}

bool sectionsAreValid(const u16* sections, u32 bytes)
{
    for (u32 i = 0; i < bytes / 2; ++i)
        if (sections[i] >= kTileWordCount)
            return false;
    return true;
}

bool mapsAreValid(const u16* maps, u32 sectionCount)
{
    // Checks just the words that linkLayerMaps will hand out; readStreams has made sure that the
    // stream holds at least this many. Surplus words at the end are ignored.
    const u64 words = mapBytes() / 2;
    for (u64 i = 0; i < words; ++i)
        if (maps[i] >= sectionCount)
            return false;
    return true;
}

// Inserts a water point before the first one further right; equal columns
// keep file order.
bool addWaterPoint(i32 x, i32 y)
{
    if (WaterPointCount >= kMaxWaterPoints)
        return false;
    i32 at = 0;
    // Going past equal columns is what keeps file order: adding column 3 to points at 3 and 8
    // stops at index 1, and the 8 moves to index 2.
    while (at < WaterPointCount && WaterPointX[at] <= x)
        ++at;
    // Shifts from the end backwards, so that each point is copied before its place is overwritten.
    for (i32 i = WaterPointCount; i > at; --i) {
        WaterPointX[i] = WaterPointX[i - 1];
        WaterPointY[i] = WaterPointY[i - 1];
    }
    WaterPointX[at] = x;
    WaterPointY[at] = y;
    ++WaterPointCount;
    return true;
}

// Callers don't free these blocks one by one; they go when UnloadLevel empties pool 0. A size of 0
// yields null.
u8* poolBlock(u32 size) { return size ? static_cast<u8*>(memPoolAlloc(0, size)) : nullptr; }

// A block that a stream is unpacked into whole.
u8* streamBlock(u32 size) { return size ? static_cast<u8*>(memPoolAllocToFill(0, size)) : nullptr; }

// The streams after the info block, unpacked into sub-pool 0 and checked.
struct UnpackedStreams {
    u8* events = nullptr;
    u32 eventsSize = 0;
    u16* sections = nullptr;
    u32 sectionBytes = 0;
    u16* maps = nullptr;
    // Kept here because the map time is logged later, by linkLayerMaps.
    int mapTime = 0;
};

i32 readHeader(FileHandle* file, const char* name, u32 size, LevelHeader& header)
{
    u8 head[kLevelHeaderSize];
    if (!ReadSoft(file, head, 8))
        return kPrematureEnd;
    winUpdate();
    // Compares seven of the eight bytes read, so a file of another kind is turned down before the
    // rest of the header is asked for.
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0)
        return kHeaderCorrupt;
    if (!ReadSoft(file, head + 8, kLevelHeaderSize - 8))
        return kPrematureEnd;
    header = ParseLevelHeader(head);
    if (header.version != kLevelVersion) {
        // The high byte is the major version in decimal and the low byte the minor in two hex
        // digits: 0x0102 prints as 1.02.
        logPrintf("LEVEL: Level \"%s\" has version %u.%02x, not compatible with newest version %u.%02x", name,
                  header.version >> 8, header.version & 0xFF, kLevelVersion >> 8, kLevelVersion & 0xFF);
        return kIncorrectVersion;
    }
    std::string title = std::string(platformHooks.appInfo && platformHooks.appInfo->name ? platformHooks.appInfo->name : "") + " - " +
                        header.title;
    winSetTitle(title.c_str());
    if (i32 code = CheckFileLengthAndCrc(file, size, header))
        return code;
    // readInfo unpacks straight into LevelInfoBlock, so an info stream larger than the block must
    // be refused here.
    if (!StreamsFitFile(header, size) || header.streams[InfoStream].unpacked > LevelInfo::kSize)
        return kFileCorrupt;
    return 0;
}

i32 readInfo(FileHandle* file, const LevelHeader& header)
{
    LevelInfo& info = LevelInfoBlock;
    const auto& stream = header.streams[InfoStream];
    // A stream shorter than the block leaves the tail at the zeros that ResetLevelData wrote.
    if (i32 code = unpackCode(UnpackStream(file, stream.packed, info.bytes, stream.unpacked)))
        return code;
    // Must come before any text of the block is used as a C string, as readLevel does with the
    // sound names.
    info.TerminateTexts();
    if (!layersAreValid() || !AnimatedTileRecordsAreValid())
        return kFileCorrupt;
    // Target and alternate both start from the level's ambient light, with the switch on.
    LevelLight = {info.startLight(), info.ambientLight(), info.ambientLight(), 1};
    SplitOrientation = info.splitOrientation();
    return 0;
}

// Whether the pool has room for the streams and for the tables built from them.
bool roomForLevel(const LevelHeader& header)
{
    const LevelInfo& info = LevelInfoBlock;
    const auto& streams = header.streams;
    // Adds up the three unpacked streams, the event cells with their row pointers, and 4096 bytes
    // for each animated tile. The loop below adds the row pointers of the present layers; the maps
    // themselves are already counted as part of their stream.
    u64 need = u64(streams[EventStream].unpacked) + streams[SectionStream].unpacked + streams[MapStream].unpacked +
               u64(info.layerWidth(kPlayfieldLayer)) * info.layerHeight(kPlayfieldLayer) * sizeof(EventCell) +
               u64(info.layerHeight(kPlayfieldLayer)) * sizeof(EventCell*) + info.animatedTileCount() * 4096ull;
    for (int layer = 0; layer < kLayerCount; ++layer)
        if (info.layerPresent(layer))
            need += u64(info.layerHeight(layer)) * sizeof(u16*);
    return PoolHasRoom(need);
}

i32 readStreams(FileHandle* file, const LevelHeader& header, UnpackedStreams& out)
{
    const auto& streams = header.streams;
    // Tests the claimed sizes of the three streams before memory is taken for the first of them.
    for (int s = EventStream; s <= MapStream; ++s)
        if (!UnpackedSizePossible(streams[s].packed, streams[s].unpacked))
            return kDecompressionError;
    // A map stream shorter than the layers require would let linkLayerMaps point rows past its
    // end.
    if (!roomForLevel(header) || mapBytes() > streams[MapStream].unpacked)
        return kFileCorrupt;
    // No file offset is passed, so the streams have to be unpacked in the order in which they are
    // stored.
    auto unpack = [&](int s, void* destination) {
        return unpackCode(UnpackStream(file, streams[s].packed, destination, streams[s].unpacked));
    };

    Stopwatch phase;
    out.eventsSize = streams[EventStream].unpacked;
    out.events = streamBlock(out.eventsSize);
    if (i32 code = unpack(EventStream, out.events))
        return code;
    if (!eventsAreValid(out.events, out.eventsSize))
        return kFileCorrupt;
    logPrintf("Time for unpacking events: %d msec", phase.elapsed());

    phase = {};
    out.sectionBytes = streams[SectionStream].unpacked;
    out.sections = reinterpret_cast<u16*>(streamBlock(out.sectionBytes));
    if (i32 code = unpack(SectionStream, out.sections))
        return code;
    if (!sectionsAreValid(out.sections, out.sectionBytes))
        return kFileCorrupt;
    logPrintf("Time for unpacking layer sections: %d msec", phase.elapsed());

    phase = {};
    out.maps = reinterpret_cast<u16*>(streamBlock(streams[MapStream].unpacked));
    if (i32 code = unpack(MapStream, out.maps))
        return code;
    // A section is four u16 words, 8 bytes: 80 bytes hold 10 sections, and map entries may then
    // run from 0 to 9.
    if (!mapsAreValid(out.maps, out.sectionBytes / 8))
        return kFileCorrupt;
    out.mapTime = phase.elapsed();
    return 0;
}

// Takes one block for the cells and one for the row pointers, so EventMap[r][c] works while the
// cells stay contiguous. With 100 columns, row 2 starts at cell 200.
void buildEventMap(u32 eventsSize)
{
    const u32 columns = LevelInfoBlock.layerWidth(kPlayfieldLayer);
    const u32 rows = LevelInfoBlock.layerHeight(kPlayfieldLayer);
    const u64 cells = u64(columns) * rows;
    auto** cellRows = reinterpret_cast<EventCell**>(poolBlock(rows * static_cast<u32>(sizeof(EventCell*))));
    auto* first = reinterpret_cast<EventCell*>(poolBlock(static_cast<u32>(cells * sizeof(EventCell))));
    for (u32 r = 0; r < rows; ++r)
        cellRows[r] = first + u64(r) * columns;
    EventMap = cellRows;
    EventMapWidth = columns;
    EventMapHeight = rows;
    // The logged figure counts a fixed 12 bytes a cell and 4 a row instead of sizeof, so it can
    // differ from the memory really taken.
    logPrintf("Event map size: %u", static_cast<u32>(cells * 12 + rows * 4ull + eventsSize));
}

// Stays set after a failed load, when the level tables are already cleared, so that LoadLevel can
// still name the file in its message.
std::string damagedBaseObjectFile;

// Resolves the base-object names and puts every event record in its cell;
// kFileCorrupt when the level has more water points than the table holds,
// kBaseObjectsDamaged when a base-object file it names does not read.
i32 placeEvents(u8* events, u32 eventsSize)
{
    Stopwatch phase;
    const u32 names = baseNameCount(events, eventsSize);
    auto** bases = static_cast<BaseObject**>(memMalloc(names * static_cast<u32>(sizeof(BaseObject*))));
    for (u32 i = 0; i < names; ++i) {
        // Name i starts at 2 + 64 * i, so name 2 is at byte 130. The terminator is written into
        // the stream itself, which cuts a name that fills its whole field to 63 characters.
        char* fullName = reinterpret_cast<char*>(events + 2 + kBaseNameSize * i);
        fullName[kBaseNameSize - 1] = 0;
        std::string file, item;
        bool damaged = false;
        // Only a damaged file stops the load. A name that doesn't split, or a file that fails
        // without being damaged, goes on to FindBaseObject, and a null result there makes the walk
        // below remove the events that use it.
        if (SplitFullName(fullName, file, item) && !LoadBaseObjects(file.c_str(), &damaged) && damaged) {
            damagedBaseObjectFile = file + ".bres";
            memFree(bases);
            return kBaseObjectsDamaged;
        }
        bases[i] = FindBaseObject(fullName);
    }
    logPrintf("Time for loading %d base objects: %d msec", static_cast<int>(names), phase.elapsed());

    phase = {};
    WaterPointCount = 0;
    // Water counts as visible until some water point carries property 0, either on the event or on
    // its base object.
    WaterVisible = 1;
    i32 waterRow = 0;
    bool tooMuchWater = false;
    EventWalker walker(events, eventsSize, names);
    EventRecord record;
    bool damaged;
    while (walker.next(record, damaged)) {
        ++LevelEventCount;
        // Indexed without a test because eventsAreValid has checked x, y and base. When two
        // records name the same cell, the later one replaces value and base.
        EventCell& cell = EventMap[record.y][record.x];
        if (record.block)
            cell.properties.Attach(record.block, record.blockBytes);
        cell.value = record.value & ~kEventHasBlock;
        cell.base = bases[record.base];
        // The record still counts in LevelEventCount, but the cell is left with a null base and a
        // value of 0, and it adds no water point.
        if (!cell.base) {
            logPrintf("Removing event at position (%d, %d).", static_cast<int>(record.x), static_cast<int>(record.y));
            cell.value = 0;
            continue;
        }
        if (cell.base->kind != kKindWaterPoint)
            continue;
        if (cell.properties.Find(0) || cell.base->properties.Find(0))
            WaterVisible = 0;
        // Once the table has overflowed, no further points are tried, but the walk goes on and the
        // failure is returned at the end, after the base array is freed.
        tooMuchWater = tooMuchWater || !addWaterPoint(static_cast<i32>(record.x), static_cast<i32>(record.y));
        // Rows grow downwards, so this keeps the lowest water point, which sets the level's water
        // line.
        if (static_cast<i32>(record.y) > waterRow)
            waterRow = static_cast<i32>(record.y);
    }
    loaderHooks.preloadObjectResources();
    memFree(bases);
    logPrintf("Time for loading %d events: %d msec", static_cast<int>(LevelEventCount), phase.elapsed());
    // Shifting by 21 multiplies by 32 pixels a tile and then by 65536 for 16.16: row 10 becomes
    // 320 pixels, stored as 20971520.
    WaterLine = WaterLineRest = WaterPointCount ? static_cast<i32>(static_cast<u32>(waterRow) << 21) : kNoWater;
    return tooMuchWater ? kFileCorrupt : 0;
}

// Needs SetupLayers to have run, both for the sizes and because that call sets the row pointers to
// null.
void linkLayerMaps(const UnpackedStreams& streams)
{
    TileSections = streams.sections;
    TileSectionsBytes = streams.sectionBytes;
    TileSectionCount = streams.sectionBytes / 8;
    // The maps of the present layers follow each other without gaps in layer order. A first map of
    // 5 rows with 3 sections each puts the next one 15 words further on.
    const u16* cursor = streams.maps;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (!LayerPresent[layer])
            continue;
        const u32 height = LayerHeight[layer];
        const u32 perRow = LayerSectionsPerRow[layer];
        auto** rows = reinterpret_cast<const u16**>(poolBlock(height * static_cast<u32>(sizeof(u16*))));
        for (u32 r = 0; r < height; ++r)
            rows[r] = cursor + u64(r) * perRow;
        LayerMaps[layer] = cursor;
        LayerRows[layer] = rows;
        cursor += u64(height) * perRow;
        winUpdate();
    }
    logPrintf("Time for unpacking layer maps: %d msec", streams.mapTime);
}

i32 readLevel(FileHandle* file, const char* name, u32 size)
{
    Stopwatch phase;
    LevelHeader header;
    if (i32 code = readHeader(file, name, size, header))
        return code;
    // Every stream is read and checked before anything else is loaded.
    if (i32 code = readInfo(file, header))
        return code;
    logPrintf("Time for reading level file header: %d msec", phase.elapsed());
    UnpackedStreams streams;
    if (i32 code = readStreams(file, header, streams))
        return code;

    // The file is sound: load what it names and fill the level's tables.
    phase = {};
    for (int i = 0; i < kLevelSoundCount; ++i) {
        // An unused sound slot has an empty name and gets a null sample.
        const char* sound = LevelInfoBlock.soundName(i);
        LevelSounds[i] = sound[0] ? FindSound(sound, 0) : nullptr;
    }
    logPrintf("Time for loading level sounds: %d msec", phase.elapsed());
    // The order from here on is fixed: the event map must exist before placeEvents fills it, and
    // the layer maps are linked after SetupLayers has cleared their pointers.
    SetupLayers();
    buildEventMap(streams.eventsSize);
    if (i32 code = placeEvents(streams.events, streams.eventsSize))
        return code;
    trainTrackHooks.build();
    linkLayerMaps(streams);
    phase = {};
    ExpandAnimatedTiles();
    logPrintf("Time for reading tiles: %d msec", phase.elapsed());
    return 0;
}

}  // namespace

const std::string& DamagedBaseObjectFile() { return damagedBaseObjectFile; }

// The first reset forgets tables without freeing them, so a level that is still loaded has to go
// through UnloadLevel beforehand. After a failure the tables again describe no level, while blocks
// already taken from pool 0 stay there until the pool is freed.
i32 ReadLevelFile(FileHandle* file, const char* name, u32 size)
{
    damagedBaseObjectFile.clear();
    ResetLevelData();
    loaderHooks.resetLevelCounters();
    i32 code = readLevel(file, name, size);
    if (code)
        ResetLevelData();
    return code;
}

// A path, when given, decides which file is opened; the name then serves only for the messages.
i32 LoadLevel(const char* name, const char* path)
{
    Stopwatch total;
    std::string fileName = WithExtension(name, ".lvl");
    logPrintf("Loading Level %s", fileName.c_str());
    FileHandle* file = fileOpen(path ? path : fileName.c_str());
    // Stands as the result when the file can't be opened.
    i32 code = kFileNotFound;
    if (file) {
        code = ReadLevelFile(file, fileName.c_str(), fileSize(file));
        fileClose(file);
    }
    if (code == kBaseObjectsDamaged)
        LogLoadFailure("Warning! LoadLevel(%s): %s: %s", name, PackedFileErrorText(code), damagedBaseObjectFile.c_str());
    else if (code)
        LogLoadFailure("Warning! LoadLevel(%s): %s", name, PackedFileErrorText(code));
    else
        logPrintf("Total loading time: %d msec", total.elapsed());
    return code;
}
