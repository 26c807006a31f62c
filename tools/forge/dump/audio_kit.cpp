// forge dump of the audio kit's forms: ".am" songs, "AI  " instrument banks
// and "AS  " samples, as the kit's own loaders read them.
#include "platform/music_format.h"
#include "tools/forge/registry.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// The type sits at bytes 8 to 11 of the head, so a head shorter than 12 bytes matches no form. All
// four characters count, which is why the types below are padded with blanks, as in "AM  ".
bool formIs(const std::string& head, const char* type)
{
    return head.size() >= 12 && head.compare(8, 4, type) == 0;
}

// A file that cannot be opened gives an empty string and no error here; the loader that gets the
// bytes then decides the result.
std::string readAll(const std::string& path)
{
    // Binary mode matters: text mode would translate line ends on Windows and damage the form.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream only points into `bytes`, so the string has to outlive the stream, unchanged. The
// dump functions below keep the string, the stream and the source in one scope, declared in that
// order.
AudMemStream streamOf(const std::string& bytes)
{
    return {{'M', 'E', 'M', 'O'}, 20, static_cast<u32>(bytes.size()), 0, reinterpret_cast<const u8*>(bytes.data())};
}

// Writes the first `count` points as [tick, value] pairs; further slots of the array are left out.
void dumpEnvelope(forge::JsonWriter& json, const char* name, const AudEnvelope& e)
{
    json.key(name).beginObject();
    json.field("flags", e.flags).field("sustain", e.sustain).field("loopStart", e.loopStart);
    json.field("loopEnd", e.loopEnd).field("fade", e.fade);
    json.key("points").beginArray();
    for (int i = 0; i < e.count; ++i)
        json.beginArray().value(e.points[i].tick).value(e.points[i].value).endArray();
    json.endArray().endObject();
}

// Shared by instruments, which hold their block by value, and samples, which may have none.
void dumpEnvelopeBlock(forge::JsonWriter& json, const AudEnvelopeBlock& b)
{
    json.key("envelopes").beginObject();
    json.field("vibratoWaveform", b.vibratoWaveform).field("vibratoDepth", b.vibratoDepth);
    json.field("vibratoRate", b.vibratoRate).field("tremoloWaveform", b.tremoloWaveform);
    json.field("tremoloDepth", b.tremoloDepth).field("tremoloRate", b.tremoloRate);
    dumpEnvelope(json, "volume", b.volume);
    dumpEnvelope(json, "pitch", b.pitch);
    dumpEnvelope(json, "pan", b.pan);
    json.endObject();
}

// Describes the sample without its sound data. Loop fields appear only with SAMPLE_LOOP and
// "envelopes" only where the sample has a block, so a missing key means that the sample has no
// such part.
void dumpSample(forge::JsonWriter& json, const AudSample& s)
{
    json.beginObject();
    json.field("name", s.name).field("length", s.length).field("bits", (s.flags & SAMPLE_16BIT) ? 16 : 8);
    json.field("stereo", (s.flags & SAMPLE_STEREO) != 0).field("baseRate", s.baseRate);
    json.field("volume", s.volume).field("pan", s.pan).field("flags", s.flags).field("flags2", s.flags2);
    // SAMPLE_BIDI chooses the loop's direction and is looked at only inside this test; the raw
    // "flags" above still show it on a sample without a loop.
    if (s.flags & SAMPLE_LOOP)
        json.field("loopStart", s.loopStart).field("loopEnd", s.loopEnd)
            .field("loop", (s.flags & SAMPLE_BIDI) ? "back-and-forth" : "forward")
            .field("loopHeld", (s.flags & SAMPLE_LOOP_HELD) != 0);
    if (s.envelope)
        dumpEnvelopeBlock(json, *s.envelope);
    json.endObject();
}

// Serves songs and banks alike, since both load into an AudModule. Empty slots are skipped and
// "index" keeps the slot number: with slots 0 and 5 filled, the array has two items, with indexes
// 0 and 5.
void dumpInstruments(forge::JsonWriter& json, const AudModule& m)
{
    json.key("instruments").beginArray();
    for (int i = 0; i < 256; ++i) {
        const AudInstrument* inst = m.instruments[i];
        if (!inst)
            continue;
        json.beginObject().field("index", i).field("name", inst->name);
        json.field("bank", inst->bank).field("program", inst->program);
        json.numbers("keyMap", inst->keyMap, 120);
        dumpEnvelopeBlock(json, inst->envelope);
        json.key("samples").beginArray();
        for (u32 k = 0; k < inst->sampleCount; ++k)
            dumpSample(json, inst->samples[k]);
        json.endArray().endObject();
    }
    json.endArray();
}

int fail(const std::string& path, int code)
{
    std::fprintf(stderr, "forge: %s: %s\n", path.c_str(), audResultText(code));
    return 1;
}

// The JSON is written whatever the loader returned, so a refused song still shows what the module
// holds, with the loader's message in "result". The exit code comes from the same `code` at the
// end.
int dumpSong(const std::string& path, forge::JsonWriter& json)
{
    std::string bytes = readAll(path);
    AudMemStream stream = streamOf(bytes);
    AudMemorySource source(stream);
    AudModule m;
    audInitModule(m);
    int code = audLoadSongAM(m, source);
    const AudSongHeader& h = m.header;
    json.beginObject().field("format", "am-song").field("result", code == AUD_OK ? "ok" : audResultText(code));
    json.field("title", h.title).field("text", h.text);
    json.field("kind", (h.flags & SONG_PATTERNS) ? "patterns" : "event streams");
    json.field("periods", (h.flags & SONG_AMIGA) ? "amiga" : "linear");
    json.field("channels", h.channels).field("speed", h.speed).field("tempo", h.tempo);
    json.field("minPeriod", h.minPeriod).field("maxPeriod", h.maxPeriod).field("masterVolume", h.masterVolume);
    // Capped at 64 pans: a header with 80 channels still reports 80 in "channels" but writes 64
    // values here.
    json.numbers("pans", h.pans, std::min<size_t>(h.channels, 64));
    // `lastOrder` is an index, not a count: 3 writes four orders, and 0 writes one.
    json.numbers("orders", m.orders, m.lastOrder + 1u);
    json.key("patterns").beginArray();
    for (int i = 0; i < 256; ++i) {
        const AudPattern& p = m.patterns[i];
        if (!p.data)
            continue;
        json.beginObject().field("number", i).field("bytes", p.size);
        // The first byte of a pattern holds its row count less one, so 63 means 64 rows. Event
        // streams get no "rows", and the size test keeps the read inside the data.
        if ((h.flags & SONG_PATTERNS) && p.size > 0)
            json.field("rows", p.data[0] + 1);
        json.endObject();
    }
    json.endArray();
    dumpInstruments(json, m);
    json.endObject();
    // Cleared only after the last write, because `h` and the patterns refer into the module.
    audClearModule(m);
    return code == AUD_OK ? 0 : fail(path, code);
}

// Follows the same steps as dumpSong, with a module that receives just the bank's instruments.
int dumpBank(const std::string& path, forge::JsonWriter& json)
{
    std::string bytes = readAll(path);
    AudMemStream stream = streamOf(bytes);
    AudMemorySource source(stream);
    AudModule m;
    audInitModule(m);
    int code = audLoadInstrumentAI(m, -1, source);
    json.beginObject().field("format", "ai-bank").field("result", code == AUD_OK ? "ok" : audResultText(code));
    dumpInstruments(json, m);
    json.endObject();
    audClearModule(m);
    return code == AUD_OK ? 0 : fail(path, code);
}

// This loader returns a pointer and no result code, so a failure shows as a missing "sample" key
// and a fixed message on standard error.
int dumpSampleFile(const std::string& path, forge::JsonWriter& json)
{
    std::string bytes = readAll(path);
    AudMemStream stream = streamOf(bytes);
    AudMemorySource source(stream);
    AudSample* s = audLoadSampleAS(source);
    json.beginObject().field("format", "as-sample");
    if (s) {
        json.key("sample");
        dumpSample(json, *s);
    }
    json.endObject();
    audDeleteSample(s);
    if (!s) {
        std::fprintf(stderr, "forge: %s: no sample converts\n", path.c_str());
        return 1;
    }
    return 0;
}

// The three tests compare the same four bytes with different types, so at most one of them accepts
// a given head.
const forge::RegisterDumper song({"am-song", [](const std::string&, const std::string& h) { return formIs(h, "AM  "); },
                                  dumpSong});
const forge::RegisterDumper bank({"ai-bank", [](const std::string&, const std::string& h) { return formIs(h, "AI  "); },
                                  dumpBank});
const forge::RegisterDumper sample({"as-sample",
                                    [](const std::string&, const std::string& h) { return formIs(h, "AS  "); },
                                    dumpSampleFile});

}  // namespace
