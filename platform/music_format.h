// The audio kit's own file forms: ".am" songs (RIFF form "AM  "), instrument
// banks ("AI  ") and samples ("AS  "), and the records the loaders fill. The
// records are native; the stored forms are read field by field.
#pragma once

#include "platform/types.h"

// Kit result codes (0 is success).
enum : int {
    AUD_OK = 0,
    AUD_MUSIC_LOADED = 1,
    AUD_MUSIC_PLAYING = 2,
    AUD_NO_MUSIC = 3,
    AUD_MUSIC_NOT_PLAYING = 4,
    AUD_OUTPUT_ACTIVE = 5,
    AUD_OUTPUT_INACTIVE = 6,
    AUD_NO_CHANNELS = 7,
    AUD_NO_INSTRUMENTS = 8,
    AUD_NO_MEMORY = 9,
    AUD_NO_PATTERN_MEMORY = 10,
    AUD_NO_SAMPLE_MEMORY = 11,
    AUD_DEVICE_BUSY = 12,
    AUD_WRITE_FAILED = 13,
    AUD_UNSUPPORTED_DEVICE = 14,
    AUD_UNSUPPORTED_FORMAT = 15,
    AUD_DAMAGED = 16,
    AUD_BAD_PARAMETER = 17,
};

// Sample flags.
enum : u16 {
    SAMPLE_DELTA = 0x1,
    SAMPLE_UNSIGNED = 0x2,
    SAMPLE_16BIT = 0x4,
    SAMPLE_LOOP = 0x8,
    SAMPLE_BIDI = 0x10,
    SAMPLE_WORD_DELTA = 0x20,  // also: a note takes the sample's default pan
    SAMPLE_STEREO = 0x40,
    SAMPLE_LOOP_HELD = 0x80,   // the loop holds after key off (clear: sustain loop)
};
enum : u16 { SAMPLE2_STREAM = 0x1, SAMPLE2_CONVERTED = 0x80 };

enum : u8 { ENV_ON = 0x1, ENV_SUSTAIN = 0x2, ENV_LOOP = 0x4 };
constexpr int kEnvelopePoints = 10;
constexpr u32 kEnvelopeBlockBytes = 158;
constexpr u32 kSampleHeaderBytes = 64;      // the stored record after its size field
constexpr u32 kInstrumentBodyBytes = 320;   // the stored record after the program byte
constexpr u32 kSampleTail = 31;             // zero elements kept after the data

struct AudEnvPoint {
    u16 tick;
    i16 value;
};

struct AudEnvelope {
    u8 flags;
    u8 count;        // 0..10
    u8 sustain;      // < count (or 0)
    u8 loopStart;
    u8 loopEnd;
    AudEnvPoint points[kEnvelopePoints];
    u16 fade;

    // Point i, where indexes at or past the last point give the last point.
    AudEnvPoint point(int i) const
    {
        if (count == 0)
            return {0, 0};
        return points[i < count ? i : count - 1];
    }
};

struct AudEnvelopeBlock {
    u8 vibratoWaveform;
    u16 vibratoDepth;
    u16 vibratoRate;
    u8 tremoloWaveform;
    u16 tremoloDepth;
    u16 tremoloRate;
    AudEnvelope volume, pitch, pan;
};

// A loaded sample. Data holds `length + tail` elements (signed 8 or 16 bits;
// for stereo the left half, then the right half), the tail zeroed.
struct AudSample {
    char name[33];
    u16 pan;        // 0..32767
    u16 volume;     // 0..32767
    u16 flags;
    u16 flags2;
    u32 length;     // elements, both channels counted for stereo
    u32 loopStart;
    u32 loopEnd;
    u32 baseRate;   // Hz of note 60
    AudEnvelopeBlock* envelope;
    void* data;
    u32 elements;   // allocated elements, length + tail
};

struct AudInstrument {
    char name[33];
    u8 bank;
    u8 program;
    u8 keyMap[120];
    AudEnvelopeBlock envelope;
    u16 sampleCount;
    AudSample* samples;   // sampleCount records
};

struct AudPattern {
    u8* data;
    u32 size;
};

// The song header of an "INIT" chunk, with the reset values where a song
// has none.
struct AudSongHeader {
    char title[33];
    char text[33];
    u8 flags;          // 1 Amiga periods, 2 pattern song
    u8 channels;
    u8 speed;
    u8 tempo;
    u16 minPeriod;
    u16 maxPeriod;
    u8 masterVolume;
    u8 pans[64];
};
enum : u8 { SONG_AMIGA = 0x1, SONG_PATTERNS = 0x2 };

// Everything a loaded song owns.
struct AudModule {
    AudSongHeader header;
    u8 lastOrder;
    u8 orders[256];
    AudPattern patterns[256];      // patterns or streams, by number
    AudInstrument* instruments[256];
};

// A stream the loaders read from: the kit's file callbacks or memory.
class AudSource {
public:
    virtual ~AudSource() = default;
    // Reads up to count items of size bytes; returns the whole items read.
    virtual u32 read(void* buffer, u32 size, u32 count) = 0;
    // Moves the position forward by count bytes; false when it cannot.
    virtual bool skip(u32 count) = 0;
    // The bytes it can still give, so that a size read from the data is
    // checked before memory is taken for it; kUnknownSize when it cannot tell.
    static constexpr u64 kUnknownSize = ~u64{0};
    virtual u64 remaining() { return kUnknownSize; }
};

// "MEMO" descriptor of a sample or song in memory.
struct AudMemStream {
    char tag[4];
    u32 descriptorSize;   // 20 in its stored form
    u32 dataSize;
    u32 position;
    const u8* data;
};

class AudMemorySource : public AudSource {
public:
    explicit AudMemorySource(AudMemStream& stream) : stream_(stream) {}
    u32 read(void* buffer, u32 size, u32 count) override;
    bool skip(u32 count) override;
    u64 remaining() override;

private:
    AudMemStream& stream_;
};

// Allocation of sample and pattern data goes through these (the kit hands
// them the program's pool); they default to the C library, as they do again
// when any of the three is null.
void audSetMemoryFuncs(void* (*alloc)(u32), void* (*realloc)(void*, u32), void (*free)(void*));

// A module: audInitModule sets it to its defaults and frees nothing, so it
// comes first; audClearModule frees what the module holds and sets it to
// its defaults again. The song and bank loaders read into the module as it
// stands and return 0 or a kit code; what was read before a failure stays
// in the module until it is cleared.
void audInitModule(AudModule& module);
void audClearModule(AudModule& module);
int audLoadSongAM(AudModule& module, AudSource& source);
int audLoadInstrumentAI(AudModule& module, int number, AudSource& source);

// A sample from an "AS  " file, or null when no "SAMP" chunk converts.
AudSample* audLoadSampleAS(AudSource& source);
void audDeleteSample(AudSample* sample);

// Reads and converts the data of a sample whose record is filled, from a
// chunk with `available` bytes left: 0, 11 or 16.
int kitConvertSample(AudSample& sample, AudSource& source, u64 available);

const char* audResultText(int code);
