/*
 * Turns a packed library file into registered lists of animations and samples, and answers lookups
 * by full name, loading the library on demand. LoadResourceLibrary runs readHead, then
 * readStreams, then build; the first two can refuse the file, and build changes the shared tables
 * once both have succeeded. A refusal is remembered in refusedLibraries and either shown in a box
 * or, between BeginLevelLibraries and EndLevelLibraries, logged and kept for the level.
 * FindAnimation also feeds the counts by library from which EndLevelLibraries tells a few missing
 * animations from a wrong file.
 */
#include "engine/sprite_library.h"

#include "engine/ascii_case.h"
#include "engine/data_names.h"
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/packed_stream.h"
#include "engine/pool_room.h"
#include "engine/rle_image.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A library's frames take one contiguous run here, and animations point straight at the entries,
// so a filled entry must not move.
AnimFrame FrameTable[kFrameTableCapacity];
// Entries below this number are taken. readHead admits a library only when its frames still fit,
// so this stays within the capacity and the unsigned subtraction there cannot wrap.
u32 FrameTableCount = 0;

namespace {

const u8 kSignature[8] = {'A', 'N', 'I', 'M', 'L', 'I', 'B', 0xFF};
constexpr u32 kImageSlack = 8192;  // zero bytes after the images stream
constexpr u32 kLevelSoundCount = 48;

// The order matters: it is the order of the size pairs in the head, and readStreams unpacks in the
// same order without seeking in between.
enum Stream { AnimationNames, SoundNames, Animations, Frames, Images, Samples, StreamCount };

struct StreamSize {
    u32 packed;
    u32 unpacked;
};

// One library file being read: its counts, its streams and the text of the
// first fault found. It is read whole and checked before anything is
// registered, so that a refused library leaves the tables as they were.
struct LibraryReader {
    LibraryReader(FileHandle* f, const std::string& name) : file(f), fileName(name) {}

    FileHandle* file;
    // A reference to the caller's string, which must outlive the reader.
    const std::string& fileName;
    u32 frames = 0;      // F
    u32 animations = 0;  // A
    u32 sounds = 0;      // S
    StreamSize sizes[StreamCount] = {};
    std::string fault;

    std::optional<WorkBuffer> animationNames, soundNames, animationRecords, frameRecords, samples;
    u8* images = nullptr;  // in the pool, followed by kImageSlack zero bytes
    std::vector<std::pair<u32, u32>> sampleSpans;  // offset and size of each sample's data

    // Tells whether a stream is to be read. The animation, frame and image streams hang on the
    // animation count, so a library with frames but no animations has none of them read, and build
    // fills its frames with blanks.
    bool present(int s) const
    {
        switch (s) {
        case AnimationNames:
        case SoundNames: return sizes[s].unpacked != 0;
        case Samples: return sounds > 0;
        default: return animations > 0;
        }
    }

    bool refuse(const std::string& why)
    {
        fault = why;
        return false;
    }

    bool unpack(int s, u8* destination)
    {
        UnpackResult result = UnpackStream(file, sizes[s].packed, destination, sizes[s].unpacked);
        if (result == UnpackResult::Ok)
            return true;
        return refuse(result == UnpackResult::ReadError ? "a stream is cut short" : "a stream does not unpack");
    }

    // A working buffer for a stream, unpacked when the stream is present.
    bool unpackWorking(int s, std::optional<WorkBuffer>& buffer)
    {
        // The buffer is created even for an absent stream, with size 0, so that later code can
        // dereference the optional without a test.
        buffer.emplace(present(s) ? sizes[s].unpacked : 0, WorkBuffer::ToFill);
        return !present(s) || unpack(s, buffer->data());
    }

    bool readHead();
    bool readStreams(u8 pool);
    bool readSampleEntries();
    void build(const char* name, u8 pool);
};

std::string storedName(const u8* slot)
{
    // A slot of 64 bytes without a terminator gives a name of 63 characters; the read does not run
    // into the next slot.
    return std::string(reinterpret_cast<const char*>(slot), strnlen(reinterpret_cast<const char*>(slot), kLibraryNameSize - 1));
}

AnimFrame blankFrame()
{
    AnimFrame frame{};
    frame.image = EmptyRleImage();
    return frame;
}

// Fills the frame in place: one built aside and copied over is written in
// small pieces and read back whole, which stalls each copy.
void decodeFrame(const u8* stored, AnimFrame& frame)
{
    // Clearing first leaves image, mask and sample null; resolveImage and build fill them in
    // afterwards.
    frame = AnimFrame{};
    frame.width = loadU16(stored + 0);
    frame.height = loadU16(stored + 2);
    Point16* points[4] = {&frame.ref1, &frame.origin, &frame.ref3, &frame.ref4};
    for (int i = 0; i < 4; ++i)
        *points[i] = {loadI16(stored + 4 + 4 * i), loadI16(stored + 6 + 4 * i)};
    frame.soundFlags = loadU32(stored + 32);
    // The list of level sounds ends at the first 0; a number past the
    // level's 48 sounds ends it as well.
    bool ended = false;
    // Once ended is set it stays set: stored 5, 60, 7, 0, 0 becomes 5, 0, 0, 0, 0, because 60 is
    // past 48 and the 7 after it is dropped too.
    for (int i = 0; i < 5; ++i) {
        u8 n = stored[36 + i];
        ended = ended || n == 0 || n > kLevelSoundCount;
        frame.randomSounds[i] = ended ? 0 : n;
    }
    frame.soundChance = stored[41];
    std::memcpy(frame.reserved, stored + 42, sizeof frame.reserved);
}

// Whether each image's rows were found sound, by image number, so that an
// image that several frames show is walked once.
class ImageChecks {
public:
    explicit ImageChecks(u32 images) : state_(images, Unknown) {}

    // The verdict can be shared because one image number leads to the same pixels and the same
    // available size within a library. Numbers past the table are legal and are simply checked
    // again at each use.
    bool valid(u32 imageNumber, const u8* pixels, u64 available)
    {
        if (imageNumber >= state_.size())
            return RleImageIsValid(pixels, available);
        if (state_[imageNumber] == Unknown)
            state_[imageNumber] = RleImageIsValid(pixels, available) ? Valid : Damaged;
        return state_[imageNumber] == Valid;
    }

private:
    enum : u8 { Unknown, Valid, Damaged };
    std::vector<u8> state_;
};

// Points the frame at its image in the images block, or blanks it when the
// image is missing, damaged or of another size than the frame.
void resolveImage(AnimFrame& frame, u32 imageNumber, const u8* images, u32 imagesSize, const std::string& fileName,
                  u32 frameNumber, ImageChecks& checks)
{
    // Blanking replaces the size, image and mask but keeps the points and sound fields already
    // decoded, so the frame still plays its sounds.
    auto blank = [&](const char* why) {
        logPrintf("Resource %s: frame %u %s; it is drawn empty", fileName.c_str(), frameNumber, why);
        AnimFrame empty = blankFrame();
        frame.width = frame.height = 0;
        frame.image = empty.image;
        frame.mask = nullptr;
    };
    // The block begins with a table of 32-bit offsets, one for each image. Image 2 has its offset
    // at byte 8 and needs 12 bytes of table. The sum is done in 64 bits so that number 0xFFFFFFFF
    // does not wrap to 0 and pass.
    if ((u64(imageNumber) + 1) * 4 > imagesSize)
        return blank("names a missing image");
    u64 offset = loadU32(images + 4ull * imageNumber);
    if (offset + kRleHeaderSize > imagesSize)
        return blank("names a missing image");
    // From here on, offsets and the available size count from the pixel data, past the header.
    const u8* pixels = images + offset + kRleHeaderSize;
    u64 available = imagesSize - offset - kRleHeaderSize;
    if (RleWidth(pixels) != frame.width || RleHeight(pixels) != frame.height)
        return blank("differs in size from its image");
    if (frame.width > kMaxFrameSide || frame.height > kMaxFrameSide)
        return blank("is too large");
    if (!checks.valid(imageNumber, pixels, available))
        return blank("has a damaged image");
    frame.image = pixels;
    frame.mask = nullptr;
    if (RleFlags(pixels) & kRleHasMask) {
        // The mask has one bit per pixel, rounded up to whole 32-bit words: a 10 x 10 frame has
        // 100 bits, so 4 words or 16 bytes. A mask that runs past the block is dropped while the
        // image is kept.
        u64 maskBytes = (u64(frame.width) * frame.height + 31) / 32 * 4;
        u64 maskOffset = RleMaskOffset(pixels);
        if (maskOffset + maskBytes <= available)
            frame.mask = pixels + maskOffset;
        else
            logPrintf("Resource %s: frame %u has a damaged mask; it has none", fileName.c_str(), frameNumber);
    }
}

bool LibraryReader::readHead()
{
    u8 head[kLibraryHeadSize];
    if (!ReadSoft(file, head, 14))
        return refuse("the file is cut short");
    winUpdate();
    // Testing the signature before reading the rest lets a short file of another kind be reported
    // by its signature and not as cut short.
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0)
        return refuse("the signature is wrong");
    if (!ReadSoft(file, head + 14, kLibraryHeadSize - 14))
        return refuse("the file is cut short");
    frames = loadU16(head + 16);
    animations = loadU16(head + 18);
    sounds = head[20];
    u64 packedTotal = 0;
    for (int s = 0; s < StreamCount; ++s) {
        // The size pairs start at byte 21, eight bytes apart: stream 2 has its packed size at 37
        // and its unpacked size at 41. Six pairs end at byte 69, the size of the head.
        sizes[s] = {loadU32(head + 21 + 8 * s), loadU32(head + 25 + 8 * s)};
        if (present(s))
            packedTotal += sizes[s].packed;
        else if (sizes[s].packed != 0)
            return refuse("a stream that is not read has bytes");
    }
    const u64 F = frames, A = animations, S = sounds;
    // The head has been read in full, so the file holds at least that many bytes and the
    // difference does not go below zero.
    if (packedTotal > fileSize(file) - u64(kLibraryHeadSize))
        return refuse("its streams are longer than the file");
    if (F > kFrameTableCapacity - FrameTableCount)
        return refuse("its frames do not fit the frame table");
    if (ResourceLibraries.count >= ResourceLibraryTable::kCapacity)
        return refuse("too many libraries are loaded");
    // These minimum sizes let build index names and records by number without further tests.
    // Longer streams are accepted and their tail is ignored.
    if ((A && sizes[AnimationNames].unpacked < A * kLibraryNameSize) ||
        (S && sizes[SoundNames].unpacked < S * kLibraryNameSize))
        return refuse("names are missing");
    if (A && (sizes[Animations].unpacked < A * kStoredAnimationSize || sizes[Frames].unpacked < F * kStoredFrameSize))
        return refuse("the animation or frame records are short");
    // Adds up what goes into the pool, then the unpacked size of the streams, so the images count
    // twice. 64-bit sums keep large sizes from wrapping to a small need.
    u64 need = u64(sizes[Images].unpacked) + kImageSlack + 2 * sizeof(NameList) + (A + S) * sizeof(NameListEntry) +
               A * sizeof(Animation) + F * sizeof(AnimFrame*);
    for (int s = 0; s < StreamCount; ++s)
        need += sizes[s].unpacked;
    if (!PoolHasRoom(need))
        return refuse("it is too large for the memory left");
    return true;
}

bool LibraryReader::readSampleEntries()
{
    const u32 size = sizes[Samples].unpacked;
    for (u64 at = 0; sampleSpans.size() < sounds;) {
        // An entry's length includes its own four bytes: 104 at offset 0 gives the span (4, 100)
        // and the next entry at 104. A length below 4 would wrap in the subtraction, and a length
        // field past the end reads as 0, so both are refused here.
        u32 length = at + 4 <= size ? loadU32(samples->data() + at) : 0;
        if (length < 4 || at + length > size)
            return refuse("a sample entry is damaged");
        sampleSpans.emplace_back(static_cast<u32>(at + 4), length - 4);
        at += length;
    }
    return true;
}

bool LibraryReader::readStreams(u8 pool)
{
    if (!unpackWorking(AnimationNames, animationNames) || !unpackWorking(SoundNames, soundNames) ||
        !unpackWorking(Animations, animationRecords) || !unpackWorking(Frames, frameRecords))
        return false;
    // build hands out frame pointers to the animations one after another by these counts. A sum
    // above the frame count would run past the pointer array.
    u64 framesOwned = 0;
    for (u32 i = 0; i < animations; ++i)
        framesOwned += loadU16(animationRecords->data() + i * kStoredAnimationSize + 4);
    if (framesOwned > frames)
        return refuse("its animations own more frames than it has");

    // The images go straight into their pool block, which is given back
    // unless the rest of the file is sound too.
    const u32 imagesBlock = present(Images) ? sizes[Images].unpacked + kImageSlack : 0;
    if (imagesBlock) {
        images = static_cast<u8*>(memPoolReserve(pool, imagesBlock));
        std::memset(images + sizes[Images].unpacked, 0, kImageSlack);
    }
    // The chain stops at the first failure, so the samples are not unpacked after damaged images,
    // and fault keeps the first reason.
    bool read = (!imagesBlock || unpack(Images, images)) && unpackWorking(Samples, samples) && readSampleEntries();
    // The reservation is closed on both paths, with 0 bytes on failure, before build allocates
    // from the same pool.
    if (imagesBlock)
        memPoolCommit(pool, read ? imagesBlock : 0);
    return read;
}

// Registers a library that has passed the checks. There is no way to refuse from here on: room in
// the frame table, the library table and the pool was tested in readHead.
void LibraryReader::build(const char* name, u8 pool)
{
    NameList* animationList = NameList::Create(pool, animations);
    NameList* soundList = NameList::Create(pool, sounds);
    ResourceLibraries.Add(name, animationList, soundList);

    std::vector<AudSample*> handles(sounds);
    for (u32 i = 0; i < sounds; ++i) {
        handles[i] = sndLoadSample(samples->data() + sampleSpans[i].first, sampleSpans[i].second);
        soundList->Add(storedName(soundNames->data() + i * kLibraryNameSize).c_str(), handles[i]);
    }

    AnimFrame* first = FrameTable + FrameTableCount;
    // Frames mostly show images of numbers below the frame count.
    ImageChecks checks(animations ? frames : 0);
    for (u32 k = 0; k < frames; ++k) {
        // Without animations the frame records were not unpacked. The frames still take their
        // places in the table, as blanks.
        if (!animations) {
            first[k] = blankFrame();
            continue;
        }
        const u8* stored = frameRecords->data() + k * kStoredFrameSize;
        AnimFrame& frame = first[k];
        decodeFrame(stored, frame);
        resolveImage(frame, loadU32(stored + 20), images, sizes[Images].unpacked, fileName, k, checks);
        // -1 means no sample and is silent. Another number out of range is logged, and the frame's
        // sample stays null.
        i32 sample = loadI32(stored + 28);
        if (sample >= 0 && u32(sample) < sounds)
            frame.sample = handles[sample];
        else if (sample != -1)
            logPrintf("Resource %s: frame %u names sample %d, which it does not have", fileName.c_str(), k, sample);
    }
    FrameTableCount += frames;

    if (!animations)
        return;
    auto* records = static_cast<Animation*>(memPoolAlloc(pool, animations * sizeof(Animation)));
    auto* pointers = static_cast<AnimFrame**>(memPoolAlloc(pool, (frames ? frames : 1) * sizeof(AnimFrame*)));
    for (u32 k = 0; k < frames; ++k)
        pointers[k] = first + k;
    // Animations own consecutive runs of the pointer array in stored order: with counts 3 and 2,
    // the second starts at pointers[3]. Frames left over belong to no animation.
    AnimFrame** next = pointers;
    for (u32 i = 0; i < animations; ++i) {
        const u8* stored = animationRecords->data() + i * kStoredAnimationSize;
        Animation& animation = records[i];
        animation.frameCount = loadU16(stored + 4);
        animation.speed = stored[6];
        // Bit 7 is the running-backwards state, so it is dropped and a loaded animation starts
        // forwards.
        animation.loopMode = stored[7] & 0x7F;
        animation.frames = next;
        next += animation.frameCount;
        animationList->AddAnimation(storedName(animationNames->data() + i * kLibraryNameSize).c_str(), &animation);
    }
}

// The libraries that did not load, by path (or file name when there was no
// file): each is reported once and not read again.
std::vector<std::string> refusedLibraries;
// While a level loads, refusals are logged and the first kept for the
// level's one message.
bool collectingForLevel = false;
std::string firstLevelRefusal;
// The level's asks of each library that loaded, by library name: a library
// that holds none of the animations asked of it is another file.
struct Asked {
    std::string library;
    u32 found = 0, missing = 0;
    std::string firstMissing;
};
std::vector<Asked> levelAsks;

// Adds one ask to the library's entry, creating it at the first ask. Names that differ in case
// share an entry, and the name of the first missing animation is kept for the message.
void countAsk(const std::string& library, const char* fullName, bool found)
{
    auto entry = std::find_if(levelAsks.begin(), levelAsks.end(),
                              [&](const Asked& a) { return equalsIgnoringCase(a.library, library); });
    if (entry == levelAsks.end())
        entry = levelAsks.insert(levelAsks.end(), Asked{library});
    if (found) {
        ++entry->found;
    } else if (entry->missing++ == 0) {
        entry->firstMissing = fullName;
    }
}

bool refused(const std::string& key)
{
    return std::find(refusedLibraries.begin(), refusedLibraries.end(), key) != refusedLibraries.end();
}

// A library refused before is refused again without a word, but still
// counts against the level that needs it.
i32 refusedAgain(const std::string& fileName)
{
    // The first refusal of the level is kept; later ones do not replace it.
    if (collectingForLevel && firstLevelRefusal.empty())
        firstLevelRefusal = "its sprite and sound library " + fileName + " is missing or damaged";
    return 1;
}

// Reports a library that does not load: an information box, or while a
// level loads a log line.
void refuse(const std::string& key, const std::string& fileName, const char* format)
{
    // The key is the path, or the bare file name when no file was found. Since the file name is
    // looked up only while the file cannot be found, a file that turns up later is still tried.
    refusedLibraries.push_back(key);
    if (collectingForLevel) {
        LogLoadFailure(format, fileName.c_str());
        refusedAgain(fileName);
    } else {
        ShowLoadFailure(format, fileName.c_str());
    }
}

}  // namespace

i32 LoadResourceLibrary(const char* name, i32 pool)
{
    // A loaded library returns here, so its pool stays the one given by the first caller.
    if (ResourceLibraries.Find(name))
        return 0;
    std::string fileName = std::string(name) + ".res";
    std::string path;
    // A name too long for the tables is treated like a file that does not exist.
    if (std::strlen(name) >= kNameSize || FindDataFile(fileName, path) == 0) {
        if (refused(fileName))
            return refusedAgain(fileName);
        refuse(fileName, fileName, "Could not find file %s.");
        return 1;
    }
    if (refused(path))
        return refusedAgain(fileName);
    FileHandle* file = fileOpen(path.c_str());
    if (!file) {
        refuse(path, fileName, "Could not open file %s.");
        return 1;
    }
    LibraryReader reader(file, fileName);
    bool loaded = reader.readHead() && reader.readStreams(static_cast<u8>(pool));
    // build works from memory alone, so the file is closed on success and failure alike before the
    // tables change.
    fileClose(file);
    if (loaded)
        reader.build(name, static_cast<u8>(pool));
    if (!loaded) {
        logPrintf("Resource %s: %s", fileName.c_str(), reader.fault.c_str());
        refuse(path, fileName, "Resource %s is invalid.");
        return 1;
    }
    return 0;
}

void BeginLevelLibraries()
{
    // A nested Begin must not discard what the level has gathered so far.
    if (!collectingForLevel) {
        firstLevelRefusal.clear();
        levelAsks.clear();
    }
    collectingForLevel = true;
}

LevelLibraryReport EndLevelLibraries()
{
    collectingForLevel = false;
    LevelLibraryReport report;
    // The refusal is moved out, leaving an empty string for the next level.
    report.fault = std::exchange(firstLevelRefusal, std::string());
    u32 missing = 0;
    for (const Asked& asked : levelAsks) {
        if (asked.missing == 0)
            continue;
        const std::string library = asked.library.empty() ? "" : asked.library + ".res";
        // One animation found is enough to accept the library. A refused library takes precedence
        // over this fault, and asks without a library name cannot cause it.
        if (asked.found == 0 && !library.empty() && report.fault.empty())
            report.fault = "its sprite and sound library " + library +
                           " holds none of the animations asked of it, as " + asked.firstMissing;
        if (missing == 0)
            report.missing = library.empty() ? "its animation " + asked.firstMissing + " names no library"
                                             : "its sprite and sound library " + library + " has no animation " +
                                                   asked.firstMissing;
        missing += asked.missing;
    }
    // The message names the first missing animation, so the rest are one fewer: 4 missing gives
    // "and 3 more".
    if (missing > 1)
        report.missing += " (and " + std::to_string(missing - 1) + " more animations are missing)";
    levelAsks.clear();
    return report;
}

void ForgetRefusedLibraries()
{
    refusedLibraries.clear();
}

Animation* FindAnimation(const char* fullName, i32 pool)
{
    std::string library, item;
    Animation* animation = nullptr;
    if (SplitFullName(fullName, library, item)) {
        // The library's own refusal said it: its animations are not
        // reported one by one.
        if (LoadResourceLibrary(library.c_str(), pool) != 0)
            return nullptr;
        if (NameList* list = ResourceLibraries.FindAnimations(library.c_str()))
            animation = static_cast<Animation*>(list->Find(item.c_str()));
    }
    // Both outcomes are counted, since EndLevelLibraries needs the found ones to judge the
    // library.
    if (collectingForLevel)
        countAsk(library, fullName, animation != nullptr);
    if (!animation && !collectingForLevel)
        ShowLoadFailure("Animation %s not found.", fullName);
    else if (!animation)
        LogLoadFailure("Animation %s not found.", fullName);
    return animation;
}

AudSample* FindSound(const char* fullName, i32 pool)
{
    std::string library, item;
    if (!SplitFullName(fullName, library, item)) {
        ShowLoadFailure("Sound %s not found.", fullName);
        return nullptr;
    }
    // The result is not needed: a refused library is not registered, and a null list gives a null
    // sample.
    LoadResourceLibrary(library.c_str(), pool);
    NameList* list = ResourceLibraries.FindSounds(library.c_str());
    return list ? static_cast<AudSample*>(list->Find(item.c_str())) : nullptr;
}
