#include "engine/sprite_library.h"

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

#include <cstring>
#include <string>
#include <vector>

AnimFrame FrameTable[kFrameTableCapacity];
u32 FrameTableCount = 0;

namespace {

const u8 kSignature[8] = {'A', 'N', 'I', 'M', 'L', 'I', 'B', 0xFF};
constexpr u32 kImageSlack = 8192;  // zero bytes after the images stream
constexpr u32 kLevelSoundCount = 48;

enum Stream { AnimationNames, SoundNames, Animations, Frames, Images, Samples, StreamCount };

struct StreamSize {
    u32 packed;
    u32 unpacked;
};

// One library file being read: its counts, its streams and the text of the
// first fault found.
struct LibraryReader {
    LibraryReader(FileHandle* f, const std::string& name) : file(f), fileName(name) {}

    FileHandle* file;
    const std::string& fileName;
    u32 frames = 0;      // F
    u32 animations = 0;  // A
    u32 sounds = 0;      // S
    StreamSize sizes[StreamCount] = {};
    std::string fault;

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
};

std::string storedName(const u8* slot)
{
    return std::string(reinterpret_cast<const char*>(slot), strnlen(reinterpret_cast<const char*>(slot), kLibraryNameSize - 1));
}

AnimFrame blankFrame()
{
    AnimFrame frame{};
    frame.image = EmptyRleImage();
    return frame;
}

AnimFrame decodeFrame(const u8* stored)
{
    AnimFrame frame{};
    frame.width = loadU16(stored + 0);
    frame.height = loadU16(stored + 2);
    Point16* points[4] = {&frame.ref1, &frame.origin, &frame.ref3, &frame.ref4};
    for (int i = 0; i < 4; ++i)
        *points[i] = {loadI16(stored + 4 + 4 * i), loadI16(stored + 6 + 4 * i)};
    frame.soundFlags = loadU32(stored + 32);
    // The list of level sounds ends at the first 0; a number past the
    // level's 48 sounds ends it as well.
    bool ended = false;
    for (int i = 0; i < 5; ++i) {
        u8 n = stored[36 + i];
        ended = ended || n == 0 || n > kLevelSoundCount;
        frame.randomSounds[i] = ended ? 0 : n;
    }
    frame.soundChance = stored[41];
    std::memcpy(frame.reserved, stored + 42, sizeof frame.reserved);
    return frame;
}

// Points the frame at its image in the images block, or blanks it when the
// image is missing, damaged or of another size than the frame.
void resolveImage(AnimFrame& frame, u32 imageNumber, const u8* images, u32 imagesSize, const std::string& fileName,
                  u32 frameNumber)
{
    auto blank = [&](const char* why) {
        logPrintf("Resource %s: frame %u %s; it is drawn empty", fileName.c_str(), frameNumber, why);
        AnimFrame empty = blankFrame();
        frame.width = frame.height = 0;
        frame.image = empty.image;
        frame.mask = nullptr;
    };
    if ((u64(imageNumber) + 1) * 4 > imagesSize)
        return blank("names a missing image");
    u64 offset = loadU32(images + 4ull * imageNumber);
    if (offset + kRleHeaderSize > imagesSize)
        return blank("names a missing image");
    const u8* pixels = images + offset + kRleHeaderSize;
    u64 available = imagesSize - offset - kRleHeaderSize;
    if (RleWidth(pixels) != frame.width || RleHeight(pixels) != frame.height)
        return blank("differs in size from its image");
    if (frame.width > kMaxFrameSide || frame.height > kMaxFrameSide)
        return blank("is too large");
    if (!RleImageIsValid(pixels, available))
        return blank("has a damaged image");
    frame.image = pixels;
    frame.mask = nullptr;
    if (RleFlags(pixels) & kRleHasMask) {
        u64 maskBytes = (u64(frame.width) * frame.height + 31) / 32 * 4;
        u64 maskOffset = RleMaskOffset(pixels);
        if (maskOffset + maskBytes <= available)
            frame.mask = pixels + maskOffset;
        else
            logPrintf("Resource %s: frame %u has a damaged mask; it has none", fileName.c_str(), frameNumber);
    }
}

bool readLibrary(LibraryReader& in, const char* name, u8 pool)
{
    u8 head[kLibraryHeadSize];
    if (!ReadSoft(in.file, head, 14))
        return in.refuse("the file is cut short");
    winUpdate();
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0)
        return in.refuse("the signature is wrong");
    if (!ReadSoft(in.file, head + 14, kLibraryHeadSize - 14))
        return in.refuse("the file is cut short");
    in.frames = loadU16(head + 16);
    in.animations = loadU16(head + 18);
    in.sounds = head[20];
    u64 packedTotal = 0;
    for (int s = 0; s < StreamCount; ++s) {
        in.sizes[s] = {loadU32(head + 21 + 8 * s), loadU32(head + 25 + 8 * s)};
        if (in.present(s))
            packedTotal += in.sizes[s].packed;
        else if (in.sizes[s].packed != 0)
            return in.refuse("a stream that is not read has bytes");
    }
    const u32 F = in.frames, A = in.animations, S = in.sounds;
    if (packedTotal > fileSize(in.file) - u64(kLibraryHeadSize))
        return in.refuse("its streams are longer than the file");
    if (F > kFrameTableCapacity - FrameTableCount)
        return in.refuse("its frames do not fit the frame table");
    if (ResourceLibraries.count >= ResourceLibraryTable::kCapacity)
        return in.refuse("too many libraries are loaded");
    if ((A && in.sizes[AnimationNames].unpacked < u64(A) * kLibraryNameSize) ||
        (S && in.sizes[SoundNames].unpacked < u64(S) * kLibraryNameSize))
        return in.refuse("names are missing");
    if (A && (in.sizes[Animations].unpacked < u64(A) * kStoredAnimationSize ||
              in.sizes[Frames].unpacked < u64(F) * kStoredFrameSize))
        return in.refuse("the animation or frame records are short");
    u64 poolNeed = u64(in.sizes[Images].unpacked) + kImageSlack + 2 * sizeof(NameList) +
                   (u64(A) + S) * sizeof(NameListEntry) + u64(A) * sizeof(Animation) + u64(F) * sizeof(AnimFrame*);
    u64 workNeed = 0;
    for (int s = 0; s < StreamCount; ++s)
        workNeed += in.sizes[s].unpacked;
    if (!PoolHasRoom(poolNeed + workNeed))
        return in.refuse("it is too large for the memory left");

    // Names, records and frames into working buffers.
    WorkBuffer animationNames(in.present(AnimationNames) ? in.sizes[AnimationNames].unpacked : 0);
    WorkBuffer soundNames(in.present(SoundNames) ? in.sizes[SoundNames].unpacked : 0);
    WorkBuffer animationRecords(A ? in.sizes[Animations].unpacked : 0);
    WorkBuffer frameRecords(A ? in.sizes[Frames].unpacked : 0);
    const std::pair<int, WorkBuffer*> early[] = {
        {AnimationNames, &animationNames}, {SoundNames, &soundNames}, {Animations, &animationRecords}, {Frames, &frameRecords}};
    for (const auto& [s, buffer] : early)
        if (in.present(s) && !in.unpack(s, buffer->data()))
            return false;

    u64 framesOwned = 0;
    for (u32 i = 0; i < A; ++i)
        framesOwned += loadU16(animationRecords.data() + i * kStoredAnimationSize + 4);
    if (framesOwned > F)
        return in.refuse("its animations own more frames than it has");

    // Images straight into their pool block, given back unless all is well.
    u8* images = nullptr;
    const u32 imagesSize = in.sizes[Images].unpacked;
    if (A) {
        images = static_cast<u8*>(memPoolReserve(pool, imagesSize + kImageSlack));
        std::memset(images, 0, imagesSize + kImageSlack);
        if (!in.unpack(Images, images)) {
            memPoolCommit(pool, 0);
            return false;
        }
    }
    WorkBuffer samples(S ? in.sizes[Samples].unpacked : 0);
    bool samplesRead = !S || in.unpack(Samples, samples.data());
    std::vector<std::pair<u32, u32>> sampleSpans;  // offset, size of each sample's data
    for (u64 at = 0; samplesRead && sampleSpans.size() < S;) {
        const u32 samplesSize = in.sizes[Samples].unpacked;
        u32 length = at + 4 <= samplesSize ? loadU32(samples.data() + at) : 0;
        if (length < 4 || at + length > samplesSize) {
            samplesRead = in.refuse("a sample entry is damaged");
            break;
        }
        sampleSpans.emplace_back(static_cast<u32>(at + 4), length - 4);
        at += length;
    }
    if (!samplesRead) {
        if (A)
            memPoolCommit(pool, 0);
        return false;
    }
    if (A)
        memPoolCommit(pool, imagesSize + kImageSlack);

    // Everything is read: register the library and build its records.
    NameList* animationList = NameList::Create(pool, A);
    NameList* soundList = NameList::Create(pool, S);
    ResourceLibraries.Add(name, animationList, soundList);

    std::vector<AudSample*> handles(S);
    for (u32 i = 0; i < S; ++i) {
        handles[i] = sndLoadSample(samples.data() + sampleSpans[i].first, sampleSpans[i].second);
        soundList->Add(storedName(soundNames.data() + i * kLibraryNameSize).c_str(), handles[i]);
    }

    AnimFrame* first = FrameTable + FrameTableCount;
    for (u32 k = 0; k < F; ++k) {
        if (!A) {
            first[k] = blankFrame();
            continue;
        }
        const u8* stored = frameRecords.data() + k * kStoredFrameSize;
        AnimFrame frame = decodeFrame(stored);
        resolveImage(frame, loadU32(stored + 20), images, imagesSize, in.fileName, k);
        i32 sample = loadI32(stored + 28);
        if (sample >= 0 && u32(sample) < S)
            frame.sample = handles[sample];
        else if (sample != -1)
            logPrintf("Resource %s: frame %u names sample %d, which it does not have", in.fileName.c_str(), k, sample);
        first[k] = frame;
    }

    if (A) {
        auto* records = static_cast<Animation*>(memPoolAlloc(pool, A * sizeof(Animation)));
        auto* pointers = static_cast<AnimFrame**>(memPoolAlloc(pool, (F ? F : 1) * sizeof(AnimFrame*)));
        for (u32 k = 0; k < F; ++k)
            pointers[k] = first + k;
        AnimFrame** next = pointers;
        for (u32 i = 0; i < A; ++i) {
            const u8* stored = animationRecords.data() + i * kStoredAnimationSize;
            Animation& animation = records[i];
            animation.frameCount = loadU16(stored + 4);
            animation.speed = stored[6];
            animation.loopMode = stored[7] & 0x7F;
            animation.frames = next;
            next += animation.frameCount;
            animationList->AddAnimation(storedName(animationNames.data() + i * kLibraryNameSize).c_str(), &animation);
        }
    }
    FrameTableCount += F;
    return true;
}

}  // namespace

i32 LoadResourceLibrary(const char* name, i32 pool)
{
    if (ResourceLibraries.Find(name))
        return 0;
    std::string fileName = std::string(name) + ".res";
    std::string path;
    if (std::strlen(name) >= kNameSize || FindDataFile(fileName, path) == 0) {
        ShowLoadFailure("Could not find file %s.", fileName.c_str());
        return 1;
    }
    FileHandle* file = fileOpen(path.c_str());
    if (!file) {
        ShowLoadFailure("Could not open file %s.", fileName.c_str());
        return 1;
    }
    LibraryReader reader(file, fileName);
    bool loaded = readLibrary(reader, name, static_cast<u8>(pool));
    fileClose(file);
    if (!loaded) {
        logPrintf("Resource %s: %s", fileName.c_str(), reader.fault.c_str());
        ShowLoadFailure("Resource %s is invalid.", fileName.c_str());
        return 1;
    }
    return 0;
}

Animation* FindAnimation(const char* fullName, i32 pool)
{
    std::string library, item;
    Animation* animation = nullptr;
    if (SplitFullName(fullName, library, item)) {
        LoadResourceLibrary(library.c_str(), pool);
        if (NameList* list = ResourceLibraries.FindAnimations(library.c_str()))
            animation = static_cast<Animation*>(list->Find(item.c_str()));
    }
    if (!animation)
        ShowLoadFailure("Animation %s not found.", fullName);
    return animation;
}

AudSample* FindSound(const char* fullName, i32 pool)
{
    std::string library, item;
    if (!SplitFullName(fullName, library, item)) {
        ShowLoadFailure("Sound %s not found.", fullName);
        return nullptr;
    }
    LoadResourceLibrary(library.c_str(), pool);
    NameList* list = ResourceLibraries.FindSounds(library.c_str());
    return list ? static_cast<AudSample*>(list->Find(item.c_str())) : nullptr;
}
