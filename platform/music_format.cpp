// Loaders of the kit's RIFF forms. Every size, count and index comes from an
// untrusted file: each chunk is read inside its own byte budget and skipped
// to its end by its size, and every field is checked before it is used.
#include "platform/music_format.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

// Reads songs, instruments and samples from nested RIFF chunks into an AudModule or a lone
// AudSample. The three public loaders check a 12-byte header, put a Bounded window over the rest
// and hand it to walkChunks, whose visitors pick the chunks they know and pass over the others.
// Nested windows read through their parents, so the byte budgets of the outer levels shrink along
// with the inner one. Samples from either route end in kitConvertSample, which clamps the fields,
// loads the data and decodes it in place. Pattern and sample data come from the replaceable memory
// functions, while records and envelopes use new and delete.
static_assert(std::endian::native == std::endian::little, "sample data is kept little-endian");

namespace {

// A request for 0 bytes still gets a block, since calloc may answer null for it and loadPattern
// would take that null for a lack of memory.
void* defaultAlloc(u32 size) { return std::calloc(1, size ? size : 1); }
void* defaultRealloc(void* block, u32 size) { return std::realloc(block, size ? size : 1); }
void defaultFree(void* block) { std::free(block); }

struct AudMemoryFuncs {
    void* (*alloc)(u32 size);
    void* (*realloc)(void* block, u32 size);
    void (*free)(void* block);
};
AudMemoryFuncs memoryFuncs = {defaultAlloc, defaultRealloc, defaultFree};

u16 le16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 le32(const u8* p) { return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24); }

// Stops at the first zero or after n bytes and then writes the terminator, so out needs room for n
// + 1 characters.
void copyText(char* out, const u8* in, size_t n)
{
    size_t i = 0;
    for (; i < n && in[i]; ++i)
        out[i] = static_cast<char>(in[i]);
    out[i] = 0;
}

// A window of at most `limit` bytes onto another source.
class Bounded : public AudSource {
public:
    Bounded(AudSource& parent, u64 limit) : parent_(parent), left_(limit) {}

    u32 read(void* buffer, u32 size, u32 count) override
    {
        if (size == 0)
            return 0;
        // Whole items are counted, so with 7 bytes left and a size of 2 at most 3 items are read
        // and 1 byte stays in the budget.
        u64 fit = left_ / size;
        u32 want = static_cast<u32>(std::min<u64>(count, fit));
        u32 got = parent_.read(buffer, size, want);
        left_ -= static_cast<u64>(got) * size;
        return got;
    }

    // Goes all the way or fails: a count beyond the budget moves nothing, and the budget drops
    // after the parent has really skipped.
    bool skip(u32 count) override
    {
        if (count > left_)
            return false;
        if (!parent_.skip(count))
            return false;
        left_ -= count;
        return true;
    }

    bool bytes(void* buffer, u32 count) { return read(buffer, 1, count) == count; }
    bool skipRest()
    {
        while (left_ > 0) {
            // The budget is 64-bit but skip takes a u32, so a long rest is passed in steps of at
            // most 0x40000000 bytes.
            u32 n = static_cast<u32>(std::min<u64>(left_, 0x40000000));
            if (!skip(n))
                return false;
        }
        return true;
    }
    u64 left() const { return left_; }
    // What is left of the chunk that the source really holds.
    u64 remaining() override { return std::min(left_, parent_.remaining()); }

private:
    AudSource& parent_;
    u64 left_;
};

bool readU8(Bounded& in, u8& v) { return in.bytes(&v, 1); }
bool readU32(Bounded& in, u32& v)
{
    u8 b[4];
    if (!in.bytes(b, 4))
        return false;
    v = le32(b);
    return true;
}

void parseEnvelope(const u8* p, AudEnvelope& e)
{
    e.flags = p[0];
    e.count = std::min<u8>(p[2], kEnvelopePoints);
    // The last valid point index bounds the sustain and loop fields. With 5 points last is 4, so a
    // loop from 7 to 9 becomes 4 to 4; with no points the indexes all become 0. loopEnd has to be
    // settled first because loopStart is held at or below it.
    u8 last = e.count ? static_cast<u8>(e.count - 1) : 0;
    e.sustain = std::min(p[3], last);
    e.loopEnd = std::min(p[5], last);
    e.loopStart = std::min(p[4], e.loopEnd);
    for (int i = 0; i < kEnvelopePoints; ++i) {
        e.points[i].tick = le16(p + 6 + 4 * i);
        e.points[i].value = static_cast<i16>(le16(p + 8 + 4 * i));
    }
    e.fade = le16(p + 46);
}

// Takes 158 bytes: the vibrato and tremolo settings, then three envelopes of 48 bytes each at 14,
// 62 and 110.
void parseEnvelopeBlock(const u8* p, AudEnvelopeBlock& b)
{
    b.vibratoWaveform = p[0];
    b.vibratoDepth = le16(p + 3);
    b.vibratoRate = le16(p + 5);
    b.tremoloWaveform = p[7];
    b.tremoloDepth = le16(p + 10);
    b.tremoloRate = le16(p + 12);
    parseEnvelope(p + 14, b.volume);
    parseEnvelope(p + 62, b.pitch);
    parseEnvelope(p + 110, b.pan);
}

// A sample without its data is an empty one: nothing may read past it.
void freeSampleParts(AudSample& s)
{
    if (s.data)
        memoryFuncs.free(s.data);
    delete s.envelope;
    // Clearing the pointers lets this run twice on one record, as happens when loadSampChunk has
    // cleaned up after a failure and deleteInstrument later visits the same sample.
    s.data = nullptr;
    s.envelope = nullptr;
    s.length = s.elements = s.loopStart = s.loopEnd = 0;
    s.flags &= static_cast<u16>(~(SAMPLE_LOOP | SAMPLE_BIDI));
}

void deleteInstrument(AudInstrument* inst)
{
    if (!inst)
        return;
    for (u32 i = 0; i < inst->sampleCount; ++i)
        freeSampleParts(inst->samples[i]);
    delete[] inst->samples;
    delete inst;
}

// One "SAMP" chunk into rec: 0, 11 or 16.
int loadSampChunk(AudSample& rec, Bounded& in)
{
    u32 h;
    if (!readU32(in, h))
        return AUD_DAMAGED;
    // The header gives its own length. A shorter one leaves the missing fields zero, and the
    // surplus of a longer one is skipped so that reading goes on at the envelope or the data.
    u8 head[kSampleHeaderBytes] = {};
    u32 take = std::min(h, kSampleHeaderBytes);
    if (!in.bytes(head, take))
        return AUD_DAMAGED;
    if (h > take && !in.skip(h - take))
        return AUD_DAMAGED;
    // Overwriting loses no memory: an earlier SAMP chunk of the same form can only have failed,
    // and its parts were freed then.
    rec = {};
    copyText(rec.name, head, 32);
    rec.pan = le16(head + 32);
    rec.volume = le16(head + 34);
    rec.flags = le16(head + 36);
    rec.flags2 = le16(head + 38);
    rec.length = le32(head + 40);
    rec.loopStart = le32(head + 44);
    rec.loopEnd = le32(head + 48);
    rec.baseRate = le32(head + 52);
    // The word serves as a yes or no; the envelope block itself sits between the header and the
    // sample data.
    bool hasEnvelope = le32(head + 56) != 0;
    if (hasEnvelope) {
        u8 block[kEnvelopeBlockBytes];
        if (!in.bytes(block, sizeof block)) {
            freeSampleParts(rec);
            return AUD_DAMAGED;
        }
        rec.envelope = new AudEnvelopeBlock{};
        parseEnvelopeBlock(block, *rec.envelope);
    }
    int code = kitConvertSample(rec, in, in.remaining());
    if (code != AUD_OK)
        freeSampleParts(rec);
    return code;
}

constexpr int kNoSampChunk = -1;

// Walks the chunks of a form: each chunk's id and a window over its body go
// to visit, which answers AUD_OK to go on, kStopWalk to end the walk with
// AUD_OK, or a failure that ends it. What visit leaves of a body, and the pad
// byte of an odd size, are skipped.
constexpr int kStopWalk = -2;

template <class Visit>
int walkChunks(Bounded& form, Visit visit)
{
    // Fewer than 8 bytes cannot hold a chunk header, so a short remainder ends the walk without an
    // error.
    while (form.left() >= 8) {
        u8 ch[8];
        if (!form.bytes(ch, 8))
            return AUD_UNSUPPORTED_FORMAT;
        u32 size = le32(ch + 4);
        if (size > form.left())
            return AUD_DAMAGED;
        Bounded body(form, size);
        int code = visit(ch, body);
        if (code == kStopWalk)
            return AUD_OK;
        if (code != AUD_OK)
            return code;
        // The walk relies on this to land on the next header whatever visit consumed. A body of 5
        // bytes takes up 6 with its pad byte, though a pad missing at the very end of the form is
        // accepted.
        if (!body.skipRest())
            return AUD_DAMAGED;
        if ((size & 1) && form.left() > 0 && !form.skip(1))
            return AUD_DAMAGED;
    }
    return AUD_OK;
}

// The chunks of an "AS  " form (after its 12-byte header) into rec. Returns
// 0 when a "SAMP" chunk converted, else the last failure, or kNoSampChunk.
int loadSampleChunks(AudSample& rec, Bounded& form)
{
    int result = kNoSampChunk;
    int code = walkChunks(form, [&](const u8* id, Bounded& body) -> int {
        if (std::memcmp(id, "SAMP", 4) != 0)
            return AUD_OK;
        result = loadSampChunk(rec, body);
        // A SAMP chunk that fails does not end the walk, so a later one in the form can still
        // supply the sample. The failure is kept in result in case none does.
        return result == AUD_OK ? kStopWalk : AUD_OK;
    });
    return code != AUD_OK ? code : result;
}

// A nested RIFF form whose 12-byte header is read here: its type and a window
// over its chunks, or false when the header is short or runs past `in`.
bool openForm(Bounded& in, char type[4], u64& body)
{
    u8 head[12];
    if (!in.bytes(head, 12))
        return false;
    std::memcpy(type, head + 8, 4);
    u32 size = le32(head + 4);
    // The RIFF size counts the 4 type bytes already read, so a size of 100 leaves a body of 96. A
    // size below 4 gives an empty body instead of wrapping around.
    body = size >= 4 ? size - 4 : 0;
    return body <= in.left();
}

int loadInstrumentChunk(AudModule& m, int number, Bounded& in)
{
    u32 s;
    u8 bank, program;
    // The length s covers the bank and program bytes too, hence the minimum of 2 and the s - 2
    // used for the body.
    if (!readU32(in, s) || s < 2 || !readU8(in, bank) || !readU8(in, program))
        return AUD_DAMAGED;
    u8 body[kInstrumentBodyBytes] = {};
    u32 take = std::min(s - 2, kInstrumentBodyBytes);
    if (!in.bytes(body, take))
        return AUD_DAMAGED;
    if (s - 2 > take && !in.skip(s - 2 - take))
        return AUD_DAMAGED;
    // A number other than -1 overrides the slot named in the file: 200 gives bank 1 and program
    // 72, which becomes index 200 again below.
    if (number != -1) {
        bank = static_cast<u8>((number >> 7) & 1);
        program = static_cast<u8>(number & 127);
    }
    if (bank > 1 || program > 127)
        return AUD_OK;  // no such slot: the instrument is left out
    u16 count = le16(body + 318);
    // Each sample needs at least a 12-byte form header, so 100 samples call for 1200 bytes.
    // Checking this first keeps the array allocation in proportion to the data that is really
    // there.
    if (static_cast<u64>(count) * 12 > in.remaining())
        return AUD_DAMAGED;

    auto inst = std::make_unique<AudInstrument>();
    *inst = {};
    copyText(inst->name, body, 32);
    inst->bank = bank;
    inst->program = program;
    std::memcpy(inst->keyMap, body + 32, 120);
    parseEnvelopeBlock(body + 160, inst->envelope);
    inst->samples = new AudSample[count]();
    inst->sampleCount = count;
    int code = AUD_OK;
    for (u32 i = 0; i < count && code == AUD_OK; ++i) {
        char type[4];
        u64 size;
        if (!openForm(in, type, size)) {
            code = AUD_DAMAGED;
            break;
        }
        Bounded form(in, size);
        if (std::memcmp(type, "AS  ", 4) == 0) {
            int r = loadSampleChunks(inst->samples[i], form);
            // A form without a SAMP chunk is no failure; its sample stays empty and keeps its
            // place, so the indexes of the later samples do not shift.
            if (r != AUD_OK && r != kNoSampChunk)
                code = r;
        }
        // loadSampleChunks stops at the first good SAMP chunk, so the rest of the form must be
        // passed before the next header can be read.
        if (code == AUD_OK && !form.skipRest())
            code = AUD_DAMAGED;
        if (code == AUD_OK && (size & 1) && in.left() > 0 && !in.skip(1))
            code = AUD_DAMAGED;
    }
    int index = bank * 128 + program;
    // The old instrument is freed with its samples and envelopes, so nothing may still point into
    // it, a playing channel included. The new one takes the slot even when a sample failed;
    // samples not reached are zeroed, and the error is still returned.
    deleteInstrument(m.instruments[index]);
    m.instruments[index] = inst.release();
    return code;
}

// The chunks of an "AI  " form (after its header).
int loadBankChunks(AudModule& m, int number, Bounded& form)
{
    return walkChunks(form, [&](const u8* id, Bounded& body) -> int {
        return std::memcmp(id, "INST", 4) == 0 ? loadInstrumentChunk(m, number, body) : AUD_OK;
    });
}

int loadInit(AudModule& m, Bounded& in)
{
    u8 f[73];
    if (!in.bytes(f, sizeof f))
        return AUD_DAMAGED;
    AudSongHeader& h = m.header;
    copyText(h.title, f, 32);
    copyText(h.text, f + 32, 32);
    h.flags = f[64];
    h.channels = f[65];
    h.speed = f[66];
    h.tempo = f[67];
    h.minPeriod = le16(f + 68);
    h.maxPeriod = le16(f + 70);
    h.masterVolume = std::min<u8>(f[72], 127);
    // At most 64 pan bytes are kept. With 80 channels the other 16 bytes are skipped, and with
    // fewer than 64 the unused entries stay zero.
    u32 pans = std::min<u32>(h.channels, 64);
    std::memset(h.pans, 0, sizeof h.pans);
    if (!in.bytes(h.pans, pans))
        return AUD_DAMAGED;
    if (h.channels > pans && !in.skip(h.channels - pans))
        return AUD_DAMAGED;
    return AUD_OK;
}

int loadOrders(AudModule& m, Bounded& in)
{
    u8 last;
    if (!readU8(in, last))
        return AUD_DAMAGED;
    u8 orders[256] = {};
    // The first byte is the last index, not a count, so 255 reads 256 entries and just fills the
    // array. Reading into a local copy leaves the module's orders as they were if the chunk is
    // short.
    if (!in.bytes(orders, last + 1u))
        return AUD_DAMAGED;
    m.lastOrder = last;
    std::memcpy(m.orders, orders, sizeof orders);
    return AUD_OK;
}

int loadPattern(AudModule& m, Bounded& in)
{
    u8 number;
    u32 n;
    // The length is held against what the source really has before memory is requested, so a large
    // claimed size fails without an allocation.
    if (!readU8(in, number) || !readU32(in, n) || n > in.remaining())
        return AUD_DAMAGED;
    u8* data = static_cast<u8*>(memoryFuncs.alloc(n));
    if (!data)
        return AUD_NO_PATTERN_MEMORY;
    if (!in.bytes(data, n)) {
        memoryFuncs.free(data);
        return AUD_DAMAGED;
    }
    // The old pattern is released only after the new data has been read in full, so a failure
    // leaves the slot as it was. When a number occurs twice, the later chunk wins.
    AudPattern& slot = m.patterns[number];
    if (slot.data)
        memoryFuncs.free(slot.data);
    slot = {data, n};
    return AUD_OK;
}

}  // namespace

// The three functions are taken as a set; if one is null, the defaults return. Blocks already
// handed out are later freed by whichever set is then in force, so change it only while no pattern
// or sample data is held.
void audSetMemoryFuncs(void* (*alloc)(u32), void* (*realloc)(void*, u32), void (*free)(void*))
{
    if (alloc && realloc && free)
        memoryFuncs = {alloc, realloc, free};
    else
        memoryFuncs = {defaultAlloc, defaultRealloc, defaultFree};
}

u32 AudMemorySource::read(void* buffer, u32 size, u32 count)
{
    if (size == 0 || stream_.position >= stream_.dataSize)
        return 0;
    // Dividing the bytes left by the size rounds down to whole items, which also keeps items *
    // size within the data and free of overflow.
    u32 items = std::min(count, (stream_.dataSize - stream_.position) / size);
    std::memcpy(buffer, stream_.data + stream_.position, static_cast<size_t>(items) * size);
    stream_.position += items * size;
    return items;
}

u64 AudMemorySource::remaining()
{
    return stream_.dataSize - std::min(stream_.position, stream_.dataSize);
}

bool AudMemorySource::skip(u32 count)
{
    // Clamping the position first gives 0 bytes left at or past the end, where a plain unsigned
    // subtraction would wrap to a huge number.
    if (count > stream_.dataSize - std::min(stream_.position, stream_.dataSize))
        return false;
    stream_.position += count;
    return true;
}

void audInitModule(AudModule& m)
{
    // Pointers are wiped without being freed, so a module that holds patterns or instruments has
    // to go through audClearModule instead.
    std::memset(&m, 0, sizeof m);
    m.header.speed = 48;
    m.header.tempo = 120;
    m.header.maxPeriod = 0x7800;
    m.header.masterVolume = 127;
}

void audClearModule(AudModule& m)
{
    for (AudPattern& p : m.patterns)
        if (p.data)
            memoryFuncs.free(p.data);
    for (AudInstrument*& inst : m.instruments)
        deleteInstrument(inst);
    audInitModule(m);
}

// The source must stand at the form's header. Nothing is cleared first: chunks are laid over what
// the module holds, and after a failure the parts already loaded remain for the caller to clear.
int audLoadSongAM(AudModule& m, AudSource& source)
{
    u8 head[12];
    if (source.read(head, 1, 12) != 12 || std::memcmp(head + 8, "AM  ", 4) != 0)
        return AUD_UNSUPPORTED_FORMAT;
    u32 riffSize = le32(head + 4);
    Bounded form(source, riffSize >= 4 ? riffSize - 4 : 0);
    return walkChunks(form, [&](const u8* id, Bounded& body) -> int {
        if (std::memcmp(id, "INIT", 4) == 0)
            return loadInit(m, body);
        if (std::memcmp(id, "ORDR", 4) == 0)
            return loadOrders(m, body);
        if (std::memcmp(id, "PATT", 4) == 0 || std::memcmp(id, "STRM", 4) == 0)
            return loadPattern(m, body);
        // walkChunks has already taken the id and size of the nested form, so just the 4 type
        // bytes are left to read before its chunks begin. The -1 lets each instrument keep its own
        // bank and program.
        if (std::memcmp(id, "RIFF", 4) == 0 || std::memcmp(id, "LIST", 4) == 0) {
            char type[4];
            if (!body.bytes(type, 4))
                return AUD_DAMAGED;
            if (std::memcmp(type, "AI  ", 4) == 0)
                return loadBankChunks(m, -1, body);
        }
        return AUD_OK;
    });
}

// With a number other than -1, each INST chunk of the form goes to that same slot, so the last one
// loaded stays.
int audLoadInstrumentAI(AudModule& m, int number, AudSource& source)
{
    u8 head[12];
    if (source.read(head, 1, 12) != 12 || std::memcmp(head + 8, "AI  ", 4) != 0)
        return AUD_UNSUPPORTED_FORMAT;
    u32 riffSize = le32(head + 4);
    Bounded form(source, riffSize >= 4 ? riffSize - 4 : 0);
    return loadBankChunks(m, number, form);
}

AudSample* audLoadSampleAS(AudSource& source)
{
    u8 head[12];
    if (source.read(head, 1, 12) != 12 || std::memcmp(head + 8, "AS  ", 4) != 0)
        return nullptr;
    u32 riffSize = le32(head + 4);
    Bounded form(source, riffSize >= 4 ? riffSize - 4 : 0);
    auto sample = std::make_unique<AudSample>();
    *sample = {};
    // A form with no SAMP chunk also ends here, as kNoSampChunk is not AUD_OK. The unique_ptr then
    // deletes just the record, since loadSampChunk has released the data and envelope of a failed
    // sample.
    if (loadSampleChunks(*sample, form) != AUD_OK)
        return nullptr;
    return sample.release();
}

void audDeleteSample(AudSample* sample)
{
    if (!sample)
        return;
    freeSampleParts(*sample);
    delete sample;
}

int kitConvertSample(AudSample& s, AudSource& source, u64 available)
{
    bool stereo = s.flags & SAMPLE_STEREO;
    u32 tail = kSampleTail;
    if (s.flags2 & SAMPLE2_STREAM) {
        s.flags |= SAMPLE_LOOP;
        s.loopStart = 0;
        // A stream's length is replaced by its base rate: at 22050 the buffer loops over elements
        // 0 to 22050. In stereo the tail grows by another 22050 elements on top of kSampleTail.
        s.loopEnd = s.length = s.baseRate;
        if (stereo)
            tail = s.baseRate + kSampleTail;
    }
    u32 b = (s.flags & SAMPLE_16BIT) ? 2 : 1;
    if (!(s.flags & SAMPLE_LOOP))
        s.flags &= static_cast<u16>(~(SAMPLE_LOOP | SAMPLE_BIDI));
    s.volume = std::min<u16>(s.volume, 32767);
    s.pan &= 0x7FFF;
    // Order matters: the end is cut to the length, then the start to the end. For a length of
    // 1000, a loop from 1100 to 1200 becomes 1000 to 1000, which is empty and loses its loop
    // flags.
    s.loopEnd = std::min(s.loopEnd, s.length);
    s.loopStart = std::min(s.loopStart, s.loopEnd);
    if (s.loopEnd == s.loopStart)
        s.flags &= static_cast<u16>(~(SAMPLE_LOOP | SAMPLE_BIDI));
    // An empty sample counts as a success and keeps its null data pointer, so callers must not
    // take AUD_OK to mean there is data.
    if (s.length == 0)
        return AUD_OK;

    // The products are formed in 64 bits because a 32-bit length times 2 can overflow. The limit
    // on total then makes the narrowing cast for the allocator lossless.
    u64 dataBytes = static_cast<u64>(s.length) * b;
    if (dataBytes > available)
        return AUD_DAMAGED;
    u64 total = (static_cast<u64>(s.length) + tail) * b;
    if (total > 0xFFFFFFF0u)
        return AUD_NO_SAMPLE_MEMORY;
    u8* data = static_cast<u8*>(memoryFuncs.alloc(static_cast<u32>(total)));
    if (!data)
        return AUD_NO_SAMPLE_MEMORY;
    if (source.read(data, b, s.length) != s.length) {
        memoryFuncs.free(data);
        return AUD_DAMAGED;
    }
    s.data = data;
    s.elements = s.length + tail;

    if (s.flags & (SAMPLE_DELTA | SAMPLE_UNSIGNED | SAMPLE_STEREO)) {
        // Interleaved L0 R0 L1 R1 becomes L0 L1 R0 R1, which needs a copy because the halves
        // overlap the source. This has to come before the delta step, which runs through both
        // halves as one sequence.
        if (stereo && !(s.flags2 & SAMPLE2_CONVERTED)) {
            u32 frames = s.length / 2;
            std::unique_ptr<u8[]> copy(new u8[dataBytes]);
            std::memcpy(copy.get(), data, dataBytes);
            for (u32 i = 0; i < frames; ++i) {
                std::memcpy(data + i * b, copy.get() + (2 * i) * b, b);
                std::memcpy(data + (frames + i) * b, copy.get() + (2 * i + 1) * b, b);
            }
        }
        if (s.flags & SAMPLE_DELTA) {
            // Word deltas add up whole 16-bit values. Otherwise the sum runs over single bytes,
            // even in a 16-bit sample, and wraps at 256: 10, 5, 250 becomes 10, 15, 9.
            if (b == 2 && (s.flags & SAMPLE_WORD_DELTA)) {
                u16 acc = 0;
                for (u32 i = 0; i < s.length; ++i) {
                    u16 w = static_cast<u16>(le16(data + 2 * i) + acc);
                    acc = w;
                    data[2 * i] = static_cast<u8>(w);
                    data[2 * i + 1] = static_cast<u8>(w >> 8);
                }
            } else {
                u8 acc = 0;
                for (u64 i = 0; i < dataBytes; ++i) {
                    data[i] = static_cast<u8>(data[i] + acc);
                    acc = data[i];
                }
            }
        }
        // Adding 0x80 to the top byte moves the midpoint to zero: 0x80 becomes 0 and 0xFF becomes
        // 0x7F. It follows the delta step because it applies to finished values, not to
        // differences.
        if (s.flags & SAMPLE_UNSIGNED) {
            if (b == 2) {
                for (u32 i = 0; i < s.length; ++i)
                    data[2 * i + 1] = static_cast<u8>(data[2 * i + 1] + 0x80);
            } else {
                for (u32 i = 0; i < s.length; ++i)
                    data[i] = static_cast<u8>(data[i] + 0x80);
            }
        }
        // Clearing the flags and marking the sample converted keeps a second pass from decoding it
        // again. A stream keeps its flags and stays unmarked.
        if (!(s.flags2 & SAMPLE2_STREAM)) {
            s.flags &= static_cast<u16>(~(SAMPLE_DELTA | SAMPLE_UNSIGNED));
            s.flags2 |= SAMPLE2_CONVERTED;
        }
    }
    // The tail is cleared explicitly because a replaced allocator need not return zeroed memory.
    std::memset(data + dataBytes, 0, static_cast<size_t>(total - dataBytes));
    return AUD_OK;
}

const char* audResultText(int code)
{
    static const char* const texts[] = {
        "Music is still loaded", "Music is playing", "No music loaded", "No music is playing",
        "Output is active", "Output is not active", "Out of channels", "Out of instruments",
        "Out of memory", "Out of pattern memory", "Out of sample memory", "Device busy",
        "Could not write to device", "Unsupported device", "Unsupported format", "File is damaged",
        "Bad parameter",
    };
    // Codes start at 1 and the table at 0, so 16 gives "File is damaged". Code 0 and values
    // outside 1 to 17 get the fallback text.
    if (code >= 1 && code <= 17)
        return texts[code - 1];
    return "Unknown error";
}
