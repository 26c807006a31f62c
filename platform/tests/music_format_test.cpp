/*
 * Checks the song, sample and instrument loaders against files built in memory. The forge writers
 * produce a valid file, a test may then overwrite bytes at computed offsets or cut the end off,
 * and the kit's loader reads the result through a memory stream. What is checked is the result
 * code and the loaded structures: converted sample data, fields held in range, and what is left
 * behind after a load that fails. The offsets depend on the chunk layout the writers emit, so a
 * change of layout there has to be followed here.
 */
#include "platform/tests/music_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <cstring>

using namespace music_test;

namespace {

// The caller owns the returned sample; the tests wrap it in SamplePtr, so it goes back through
// audDeleteSample rather than plain delete.
AudSample* loadSample(const std::string& bytes)
{
    AudMemStream stream = memoryStream(bytes);
    AudMemorySource source(stream);
    return audLoadSampleAS(source);
}

struct SampleDeleter {
    void operator()(AudSample* s) const { audDeleteSample(s); }
};
using SamplePtr = std::unique_ptr<AudSample, SampleDeleter>;

// Sample data is an untyped pointer, so the caller has to choose between these two views by the
// SAMPLE_16BIT flag.
const i8* bytes8(const AudSample& s) { return static_cast<const i8*>(s.data); }
const i16* words(const AudSample& s) { return static_cast<const i16*>(s.data); }

// Overwrites four bytes in place, low byte first: 20 becomes 14 00 00 00 in hex. The string must
// already reach at + 4, since nothing here grows it.
void setLe32(std::string& s, size_t at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

}  // namespace

TEST(MusicFormat, SongRoundTrip)
{
    // The text already has two rows and minRows is 2, so tinySong pads nothing and the packed
    // pattern holds just these rows.
    forge::AmSong song = tinySong("C-5 01 40 F06 | --- .. .. ...\n"
                                  "--- .. .. ... | E-5 01 .. 4A3\n",
                                  2, 3, 2);
    song.title = "Round trip";
    song.orders = {0, 254, 0};
    song.pans = {16, 240};
    song.instruments[0].envelope.vibratoDepth = 12;
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);

    const AudModule& m = p.module;
    EXPECT_STREQ(m.header.title, "Round trip");
    EXPECT_EQ(m.header.flags, SONG_PATTERNS);
    EXPECT_EQ(m.header.channels, 2);
    EXPECT_EQ(m.header.speed, 3);
    EXPECT_EQ(m.header.tempo, 125);
    EXPECT_EQ(m.header.pans[1], 240);
    EXPECT_EQ(m.lastOrder, 2);
    EXPECT_EQ(m.orders[1], 254);
    ASSERT_NE(m.patterns[0].data, nullptr);
    // Comparing with the packer's own output shows that the loader keeps the pattern packed. The
    // literal bytes below pin the packing itself, which this comparison could not notice changing.
    std::vector<u8> packed = forge::packPattern(song.patterns[0]);
    ASSERT_EQ(m.patterns[0].size, packed.size());
    EXPECT_EQ(std::memcmp(m.patterns[0].data, packed.data(), packed.size()), 0);
    // Row 0: channel 0 with effect, note and volume: 0xE0, F06, instrument 1 note C-5 (61), volume 0x40.
    const u8 expected[] = {1, 0xE0, 0x06, 0x0F, 1, 61, 0x40, 0};
    EXPECT_EQ(std::memcmp(m.patterns[0].data, expected, sizeof expected), 0);

    const AudInstrument* inst = m.instruments[0];
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->envelope.vibratoDepth, 12);
    EXPECT_EQ(inst->envelope.volume.count, 2);
    ASSERT_EQ(inst->sampleCount, 1);
    const AudSample& s = inst->samples[0];
    EXPECT_EQ(s.length, 512u);
    EXPECT_EQ(s.loopEnd, 512u);
    EXPECT_EQ(s.baseRate, 16744u);
    // length counts the playable elements, while elements also counts the zero tail, whose first
    // element is the one at index 512.
    EXPECT_EQ(s.elements, 512u + kSampleTail);
    EXPECT_EQ(bytes8(s)[512], 0);
    EXPECT_EQ(p.engine->song.musicChannels, 2);
}

// Three data bytes make an odd chunk, so a pad byte follows. If the loader counted it, the length
// would not be 3, and if it failed to skip it, the 16-bit sample behind would be read one byte
// off.
TEST(MusicFormat, OddChunksAndSeveralSamples)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    forge::AmInstrument& inst = song.instruments[0];
    forge::AmSample odd;
    odd.name = "odd";
    odd.data = {1, 2, 3};   // an odd chunk, padded
    forge::AmSample wide = forge::toneSample(forge::Wave::saw, true);
    inst.samples = {odd, wide, odd};
    inst.keyMap.fill(1);
    // Number 2 in bank 1 lands in slot 1 * 128 + 2 = 130.
    song.instruments.push_back(forge::instrumentOf(130 - 128, odd, "second"));
    song.instruments.back().bank = 1;
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    const AudInstrument* a = p.module.instruments[0];
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->sampleCount, 3);
    EXPECT_STREQ(a->samples[0].name, "odd");
    EXPECT_EQ(a->samples[0].length, 3u);
    EXPECT_EQ(a->samples[1].length, 512u);
    EXPECT_TRUE(a->samples[1].flags & SAMPLE_16BIT);
    EXPECT_EQ(a->samples[2].length, 3u);
    ASSERT_NE(p.module.instruments[130], nullptr);
    EXPECT_STREQ(p.module.instruments[130]->name, "second");
}

TEST(MusicFormat, SampleConversion)
{
    struct Case {
        const char* name;
        u16 flags;
        std::vector<u8> stored;
        std::vector<i16> expect;   // elements after conversion
    };
    // Deltas add up from zero: 10, 5, 0xFB (-5), 0 gives 10, 15, 10, 10. Unsigned values move down
    // by half the range, so 0x80 becomes 0. The word deltas are 0x0100 twice, giving 256 and 512,
    // while the byte deltas run 1, 2, 3, 4 and pair up as 0x0201 and 0x0403. Interleaved stereo
    // ends as the left half followed by the right half.
    const Case cases[] = {
        {"8-bit deltas", SAMPLE_DELTA, {10, 5, 0xFB, 0}, {10, 15, 10, 10}},
        {"unsigned 8-bit", SAMPLE_UNSIGNED, {0x80, 0xFF, 0x00}, {0, 127, -128}},
        {"16-bit word deltas", SAMPLE_16BIT | SAMPLE_DELTA | SAMPLE_WORD_DELTA, {0x00, 0x01, 0x00, 0x01}, {256, 512}},
        // Without the word flag both bytes of each element run as one byte-delta stream.
        {"16-bit byte deltas", SAMPLE_16BIT | SAMPLE_DELTA, {1, 1, 1, 1}, {0x0201, 0x0403}},
        {"unsigned 16-bit", SAMPLE_16BIT | SAMPLE_UNSIGNED, {0x00, 0x80, 0xFF, 0xFF}, {0, 32767}},
        {"stereo 8-bit split", SAMPLE_STEREO, {0, 10, 1, 11, 2, 12, 3, 13}, {0, 1, 2, 3, 10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forge::AmSample smp;
        smp.flags = c.flags;
        smp.data = c.stored;
        SamplePtr s(loadSample(forge::writeSampleAS(smp)));
        ASSERT_NE(s, nullptr);
        // The coding flags must be gone once the data is converted, since they describe the stored
        // bytes and not the ones in memory.
        EXPECT_EQ(s->flags & (SAMPLE_DELTA | SAMPLE_UNSIGNED), 0);
        EXPECT_TRUE(s->flags2 & SAMPLE2_CONVERTED);
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ((s->flags & SAMPLE_16BIT) ? words(*s)[i] : bytes8(*s)[i], c.expect[i]) << i;
    }
}

TEST(MusicFormat, SampleFieldsAreHeldInRange)
{
    struct Case {
        const char* name;
        u16 flags;
        u32 loopStart, loopEnd;
        u16 volume;
        u16 wantFlags;
        u32 wantStart, wantEnd;
    };
    // The data has 8 elements, so a loop end of 100 drops to 8. A start of 7 with an end of 3 is
    // pulled back to 3, which leaves an empty loop, and an empty loop loses both loop flags.
    const Case cases[] = {
        {"loop end past the data", SAMPLE_LOOP, 2, 100, 100, SAMPLE_LOOP, 2, 8},
        {"loop start past loop end", SAMPLE_LOOP | SAMPLE_BIDI, 7, 3, 100, 0, 3, 3},
        {"equal loop points do not loop", SAMPLE_LOOP, 4, 4, 100, 0, 4, 4},
        {"bidirectional without loop", SAMPLE_BIDI, 0, 4, 100, 0, 0, 4},
        {"volume above the top", 0, 0, 0, 40000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forge::AmSample smp;
        smp.flags = c.flags;
        smp.loopStart = c.loopStart;
        smp.loopEnd = c.loopEnd;
        smp.volume = c.volume;
        smp.data.assign(8, 1);
        SamplePtr s(loadSample(forge::writeSampleAS(smp)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->flags & (SAMPLE_LOOP | SAMPLE_BIDI), c.wantFlags);
        EXPECT_EQ(s->loopStart, c.wantStart);
        EXPECT_EQ(s->loopEnd, c.wantEnd);
        EXPECT_LE(s->volume, 32767);
    }
}

// The writer is given a valid two-point envelope and the index bytes are then overwritten, so the
// out-of-range values reach the loader exactly as a file would hold them.
TEST(MusicFormat, EnvelopeIndexesAreHeldToTheStoredPoints)
{
    forge::AmSample smp;
    smp.data.assign(4, 1);
    forge::AmEnvelopeBlock block;
    block.volume.flags = ENV_ON | ENV_SUSTAIN | ENV_LOOP;
    block.volume.points = {{0, 100}, {4, 200}};
    smp.envelope = block;
    std::string bytes = forge::writeSampleAS(smp);
    // The volume envelope starts 14 bytes into the block, which follows the
    // 12-byte form header, the 8-byte chunk header and the 4 + 64 header bytes.
    size_t env = 12 + 8 + 4 + 64 + 14;
    bytes[env + 2] = 99;   // point count
    bytes[env + 3] = 50;   // sustain point
    bytes[env + 4] = 60;   // loop start
    bytes[env + 5] = 40;   // loop end
    SamplePtr s(loadSample(bytes));
    ASSERT_NE(s, nullptr);
    // The count of 99 is held to 10, and the sustain point and loop end then drop to 9, the last
    // index below that count.
    const AudEnvelope& e = s->envelope->volume;
    EXPECT_EQ(e.count, 10);
    EXPECT_EQ(e.sustain, 9);
    EXPECT_EQ(e.loopEnd, 9);
    EXPECT_LE(e.loopStart, e.loopEnd);
}

TEST(MusicFormat, DamagedFilesFailCleanly)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    const std::string good = forge::writeSongAM(song);
    // Offsets: the form header (12), then "INIT" (8 + 74), then "ORDR" (8 + 2, padded).
    const size_t init = 12, ordr = init + 8 + 74, patt = ordr + 8 + 2;
    struct Case {
        const char* name;
        std::string bytes;
        int code;
    };
    // Works on a copy, so each case differs from the good file by its own change alone.
    auto edit = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    // The code depends on where reading stops. A wrong form type at byte 8, or a file that ends
    // inside a form or chunk header, is an unsupported format. A size that disagrees with the data
    // behind it, such as an INIT of 20 bytes instead of 74, is damage.
    const Case cases[] = {
        {"not a song", edit([](std::string& b) { b[8] = 'X'; }), AUD_UNSUPPORTED_FORMAT},
        {"short header", good.substr(0, 10), AUD_UNSUPPORTED_FORMAT},
        {"cut inside a chunk header", good.substr(0, patt + 4), AUD_UNSUPPORTED_FORMAT},
        {"chunk runs past the form", edit([&](std::string& b) { setLe32(b, patt + 4, 0x7FFFFFF0); }), AUD_DAMAGED},
        {"short INIT", edit([&](std::string& b) { setLe32(b, init + 4, 20); }), AUD_DAMAGED},
        {"pattern longer than its chunk", edit([&](std::string& b) { setLe32(b, patt + 9, 100000); }), AUD_DAMAGED},
        {"cut inside the sample data", good.substr(0, good.size() - 40), AUD_DAMAGED},
        {"RIFF size below 4", edit([](std::string& b) { setLe32(b, 4, 2); }), AUD_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Player for each case keeps a half-loaded module from reaching the next one; its
        // destructor clears whatever the failed load left.
        Player p;
        EXPECT_EQ(p.load(c.bytes), c.code);
    }
}

namespace {

// Kept at file scope because countingAlloc receives a size and no context pointer.
u32 largestRequest = 0;

void* countingAlloc(u32 size)
{
    largestRequest = std::max(largestRequest, size);
    // A request for zero bytes still asks for one, so that a null result can mean failure alone.
    return std::calloc(1, size ? size : 1);
}

}  // namespace

TEST(MusicFormat, SizesBeyondTheFileTakeNoMemory)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    std::string bytes = forge::writeSongAM(song);
    const size_t patt = 12 + 8 + 74 + 8 + 2;
    // Every size claims more than the file holds: the form, the pattern
    // chunk and the pattern itself, and the file ends in the pattern.
    setLe32(bytes, 4, 0x7FFFFFF0);
    // The claimed sizes nest, the pattern within the chunk and the chunk within the form, so they
    // agree with one another. What contradicts them is the real file length of 104 + 40 = 144
    // bytes, which is also the largest request allowed.
    setLe32(bytes, patt + 4, 0x7FFFFF00);
    setLe32(bytes, patt + 9, 0x7FFF0000);
    bytes.resize(patt + 40);
    largestRequest = 0;
    audSetMemoryFuncs(countingAlloc, [](void* block, u32 size) { return std::realloc(block, size ? size : 1); },
                      [](void* block) { std::free(block); });
    {
        // The inner scope destroys the Player while the counting functions are still installed, so
        // blocks taken from them are released through them.
        Player p;
        EXPECT_EQ(p.load(bytes), AUD_DAMAGED);
    }
    audSetMemoryFuncs(nullptr, nullptr, nullptr);
    EXPECT_LE(largestRequest, bytes.size());
}

TEST(MusicFormat, HostileInstrumentsAreRefused)
{
    forge::AmInstrument inst = forge::instrumentOf(3, forge::toneSample(forge::Wave::square), "lead");
    std::string bank = forge::writeBankAI({inst});
    const size_t inst0 = 12;   // "INST" chunk; its payload starts at inst0 + 8
    struct Case {
        const char* name;
        size_t at;
        std::vector<u8> bytes;
        int code;
        bool loaded;
    };
    // A failed load may still leave an instrument: a length of 0x40000000 is reported as damage,
    // yet slot 3 is filled. A bank without a slot is the opposite case, skipped with AUD_OK.
    const Case cases[] = {
        {"body size below 2", inst0 + 8, {1, 0, 0, 0}, AUD_DAMAGED, false},
        {"bank 2 has no slot", inst0 + 12, {2}, AUD_OK, false},
        {"sample count beyond the chunk", inst0 + 14 + 318, {0xFF, 0xFF}, AUD_DAMAGED, false},
        // The sample's length field (form 12 + chunk 8 + size 4 + 40 bytes in).
        {"sample length past its data", inst0 + 14 + 320 + 12 + 8 + 4 + 40, {0, 0, 0, 0x40}, AUD_DAMAGED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = bank;
        for (size_t i = 0; i < c.bytes.size(); ++i)
            b[c.at + i] = static_cast<char>(c.bytes[i]);
        AudModule m;
        audInitModule(m);
        AudMemStream stream = memoryStream(b);
        AudMemorySource source(stream);
        // With -1 the number stored in the file decides the slot, here 3.
        EXPECT_EQ(audLoadInstrumentAI(m, -1, source), c.code);
        EXPECT_EQ(m.instruments[3] != nullptr, c.loaded);
        audClearModule(m);
    }

    // A sample that fails part way is kept empty: nothing reads past it.
    const size_t head = inst0 + 14 + 320 + 12 + 8 + 4;
    // The cuts fall inside the 64-byte sample header, 136 bytes beyond it, and 8 bytes before the
    // end of the file.
    for (size_t cut : {head + 60, head + 200, bank.size() - 8}) {
        SCOPED_TRACE(cut);
        std::string b = bank;
        setLe32(b, head + 56, 1);  // an envelope block that the file cuts short
        b.resize(cut);
        AudModule m;
        audInitModule(m);
        AudMemStream stream = memoryStream(b);
        AudMemorySource source(stream);
        EXPECT_NE(audLoadInstrumentAI(m, -1, source), AUD_OK);
        // Either outcome is accepted, no instrument or one with an empty sample. In the second
        // case length, loop end and data must all be cleared together, or a voice could still read
        // by the old sizes.
        if (AudInstrument* loaded = m.instruments[3]) {
            ASSERT_EQ(loaded->sampleCount, 1u);
            EXPECT_EQ(loaded->samples[0].length, 0u);
            EXPECT_EQ(loaded->samples[0].data, nullptr);
            EXPECT_EQ(loaded->samples[0].loopEnd, 0u);
        }
        audClearModule(m);
    }
}

// 0x80 | 5 is 133, slot 5 of the second bank. The file's own number, 3, must then stay unused.
TEST(MusicFormat, InstrumentNumberOverridesTheFile)
{
    std::string bank = forge::writeBankAI({forge::instrumentOf(3, forge::toneSample(forge::Wave::saw), "saw")});
    AudModule m;
    audInitModule(m);
    AudMemStream stream = memoryStream(bank);
    AudMemorySource source(stream);
    ASSERT_EQ(audLoadInstrumentAI(m, 0x80 | 5, source), AUD_OK);
    EXPECT_EQ(m.instruments[3], nullptr);
    ASSERT_NE(m.instruments[128 + 5], nullptr);
    EXPECT_STREQ(m.instruments[133]->name, "saw");
    audClearModule(m);
}

// The codes are written as numbers to pin their values; 0 and 18 lie just outside the known range
// on either side.
TEST(MusicFormat, ResultTexts)
{
    EXPECT_STREQ(audResultText(1), "Music is still loaded");
    EXPECT_STREQ(audResultText(12), "Device busy");
    EXPECT_STREQ(audResultText(15), "Unsupported format");
    EXPECT_STREQ(audResultText(16), "File is damaged");
    EXPECT_STREQ(audResultText(17), "Bad parameter");
    EXPECT_STREQ(audResultText(0), "Unknown error");
    EXPECT_STREQ(audResultText(18), "Unknown error");
}
