/*
 * Turns songs, instruments and samples held as plain structs into RIFF byte strings, and builds
 * such structs from a text notation and computed waves. The put functions append little-endian
 * fields, and chunk and form wrap a finished payload with its size, so payloads are built first
 * and wrapped last. The writers nest: a song form holds a bank form, whose instrument chunks hold
 * complete sample forms. parseSongText fills an AmSong for writeSongAM, while the stream functions
 * append events to a caller's buffer, which writeSongAM copies unchanged into a STRM chunk.
 */
#include "tools/forge/writers/am_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace forge {

namespace {

void put8(std::string& s, u32 v) { s.push_back(static_cast<char>(v & 0xFF)); }
void put16(std::string& s, u32 v)
{
    put8(s, v);
    put8(s, v >> 8);
}
void put32(std::string& s, u32 v)
{
    put16(s, v);
    put16(s, v >> 16);
}
void putText(std::string& s, const std::string& text, size_t width)
{
    std::string t = text.substr(0, width);
    t.resize(width, '\0');
    s += t;
}

// The stored size leaves out the id, the size field and the pad byte that keeps the next chunk at
// an even offset. A payload of 5 bytes is stored with size 5 and takes 14 bytes in all.
std::string chunk(const char* id, const std::string& payload)
{
    std::string s(id, 4);
    put32(s, static_cast<u32>(payload.size()));
    s += payload;
    if (payload.size() & 1)
        s.push_back('\0');
    return s;
}

// The size counts the four bytes of the type as well as the chunks, so a form without chunks has
// size 4.
std::string form(const char* type, const std::string& chunks)
{
    std::string s = "RIFF";
    put32(s, static_cast<u32>(chunks.size() + 4));
    s.append(type, 4);
    return s + chunks;
}

// Every slot is written whatever the number of points, which keeps the envelope at a fixed length.
// Points past kEnvelopePoints are dropped, while the sustain and loop indices go out as given.
void putEnvelope(std::string& s, const AmEnvelope& e)
{
    size_t count = std::min<size_t>(e.points.size(), kEnvelopePoints);
    put8(s, e.flags);
    put8(s, 0);
    put8(s, static_cast<u32>(count));
    put8(s, e.sustain);
    put8(s, e.loopStart);
    put8(s, e.loopEnd);
    for (size_t i = 0; i < kEnvelopePoints; ++i) {
        // The slots after the last point repeat it, so the envelope rests there.
        AudEnvPoint p = count == 0 ? AudEnvPoint{0, 0} : e.points[std::min(i, count - 1)];
        put16(s, p.tick);
        put16(s, static_cast<u16>(p.value));
    }
    put16(s, e.fade);
}

void putEnvelopeBlock(std::string& s, const AmEnvelopeBlock& b)
{
    put8(s, b.vibratoWaveform);
    put16(s, 0);
    put16(s, b.vibratoDepth);
    put16(s, b.vibratoRate);
    put8(s, b.tremoloWaveform);
    put16(s, 0);
    put16(s, b.tremoloDepth);
    put16(s, b.tremoloRate);
    putEnvelope(s, b.volume);
    putEnvelope(s, b.pitch);
    putEnvelope(s, b.pan);
}

std::string instChunk(const AmInstrument& inst)
{
    std::string s;
    put32(s, 2 + kInstrumentBodyBytes);
    put8(s, inst.bank);
    put8(s, inst.program);
    putText(s, inst.name, 32);
    s.append(reinterpret_cast<const char*>(inst.keyMap.data()), 120);
    s.append(8, '\0');
    putEnvelopeBlock(s, inst.envelope);
    put16(s, static_cast<u32>(inst.samples.size()));
    for (const AmSample& smp : inst.samples)
        s += writeSampleAS(smp);
    return chunk("INST", s);
}

}  // namespace

// A cell becomes a head byte, with the channel in its low five bits and a flag for each part
// present, and then those parts in the order effect, note, volume. Channel 2 with instrument 1,
// note byte 61 and volume 0x40 gives 62 01 3D 40. A zero byte closes each row.
std::vector<u8> packPattern(const AmPattern& p)
{
    std::vector<u8> out;
    // The count is stored less one so that 256 rows fit in a byte: 64 rows give 63.
    out.push_back(static_cast<u8>(p.rows.empty() ? 0 : p.rows.size() - 1));
    for (const auto& row : p.rows) {
        for (const AmCell& c : row) {
            u8 b = static_cast<u8>(c.channel & 31);
            if (c.effect)
                b |= 0x80;
            if (c.note)
                b |= 0x40;
            if (c.volume)
                b |= 0x20;
            // Without a flag the head byte would be the bare channel number, and for channel 0
            // that is the zero that ends a row.
            if (b == (c.channel & 31))
                continue;   // an empty cell
            out.push_back(b);
            if (c.effect) {
                // The parameter goes before the command, the reverse of the pair's own order.
                out.push_back(c.effect->second);
                out.push_back(c.effect->first);
            }
            if (c.note) {
                out.push_back(c.note->first);
                out.push_back(c.note->second);
            }
            if (c.volume)
                out.push_back(*c.volume);
        }
        out.push_back(0);
    }
    return out;
}

// A zero delay is expressed by leaving out both the flag and the delay bytes. A controller on
// channel 3 with delay 300 starts with C3 2C 01.
static void streamHead(std::vector<u8>& out, int channel, u16 delay, bool controller)
{
    u8 b = static_cast<u8>(channel & 63);
    if (controller)
        b |= 0x40;
    if (delay)
        b |= 0x80;
    out.push_back(b);
    if (delay) {
        out.push_back(static_cast<u8>(delay));
        out.push_back(static_cast<u8>(delay >> 8));
    }
}

void streamNote(std::vector<u8>& out, int channel, u16 delay, u8 note, u8 velocity, u8 instrument, u8 volume, u8 pan)
{
    streamHead(out, channel, delay, false);
    out.insert(out.end(), {note, velocity, instrument, volume, pan});
}

void streamKeyOff(std::vector<u8>& out, int channel, u16 delay)
{
    streamHead(out, channel, delay, false);
    out.insert(out.end(), {static_cast<u8>(128), static_cast<u8>(0)});
}

void streamController(std::vector<u8>& out, int channel, u16 delay, u8 command, u16 value)
{
    streamHead(out, channel, delay, true);
    out.push_back(command);
    // Commands 4 and 8 take a 16-bit value, the others up to 10 keep only its low byte, and those
    // above 10 are written without a value.
    if (command == 4 || command == 8) {
        out.push_back(static_cast<u8>(value));
        out.push_back(static_cast<u8>(value >> 8));
    } else if (command <= 10) {
        out.push_back(static_cast<u8>(value));
    }
}

// This is a head for channel 0 whose delay flag is set although the delay is zero. streamHead sets
// the flag only for a nonzero delay, so no event it begins can start with these three bytes.
void streamEnd(std::vector<u8>& out) { out.insert(out.end(), {static_cast<u8>(0x80), 0, 0}); }

std::string writeSampleAS(const AmSample& smp)
{
    u32 width = (smp.flags & SAMPLE_16BIT) ? 2 : 1;
    // The default length counts samples, so 1024 bytes of 16-bit data give 512. A length set by
    // the caller changes only this field; the data is still written whole.
    u32 length = smp.length.value_or(static_cast<u32>(smp.data.size() / width));
    std::string s;
    put32(s, kSampleHeaderBytes);
    putText(s, smp.name, 32);
    put16(s, smp.pan);
    put16(s, smp.volume);
    put16(s, smp.flags);
    put16(s, smp.flags2);
    put32(s, length);
    put32(s, smp.loopStart);
    put32(s, smp.loopEnd);
    put32(s, smp.baseRate);
    put32(s, smp.envelope ? 1 : 0);
    put32(s, 0);
    if (smp.envelope)
        putEnvelopeBlock(s, *smp.envelope);
    s.append(reinterpret_cast<const char*>(smp.data.data()), smp.data.size());
    return form("AS  ", chunk("SAMP", s));
}

std::string writeBankAI(const std::vector<AmInstrument>& instruments)
{
    std::string chunks;
    for (const AmInstrument& inst : instruments)
        chunks += instChunk(inst);
    return form("AI  ", chunks);
}

std::string writeSongAM(const AmSong& song)
{
    std::string init;
    putText(init, song.title, 32);
    putText(init, song.text, 32);
    put8(init, song.flags);
    put8(init, static_cast<u32>(song.pans.size()));
    put8(init, song.speed);
    put8(init, song.tempo);
    put16(init, song.minPeriod);
    put16(init, song.maxPeriod);
    put8(init, song.masterVolume);
    init.append(reinterpret_cast<const char*>(song.pans.data()), song.pans.size());

    std::string chunks = chunk("INIT", init);
    std::string orders;
    // The count is stored less one, as in packPattern, so orders 0, 1, 0 give 02 00 01 00. An
    // empty list has no such form and is written as a single entry of 255, giving 00 FF.
    put8(orders, static_cast<u32>(song.orders.empty() ? 0 : song.orders.size() - 1));
    orders.append(reinterpret_cast<const char*>(song.orders.data()), song.orders.size());
    if (song.orders.empty())
        put8(orders, 255);
    chunks += chunk("ORDR", orders);
    for (const AmPattern& p : song.patterns) {
        std::vector<u8> packed = packPattern(p);
        std::string body;
        put8(body, p.number);
        put32(body, static_cast<u32>(packed.size()));
        body.append(reinterpret_cast<const char*>(packed.data()), packed.size());
        chunks += chunk("PATT", body);
    }
    for (const auto& [number, data] : song.streams) {
        std::string body;
        put8(body, number);
        put32(body, static_cast<u32>(data.size()));
        body.append(reinterpret_cast<const char*>(data.data()), data.size());
        chunks += chunk("STRM", body);
    }
    if (!song.instruments.empty()) {
        std::string bank = writeBankAI(song.instruments);
        chunks += bank;
        if (bank.size() & 1)
            chunks.push_back('\0');
    }
    return form("AM  ", chunks);
}

double waveValue(Wave wave, double phase, u32& noise)
{
    const double pi = 3.14159265358979323846;
    switch (wave) {
    case Wave::sine: return std::sin(2 * pi * phase);
    case Wave::square: return phase < 0.5 ? 1 : -1;
    case Wave::saw: return 2 * phase - 1;
    case Wave::triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::noise:
        // The generator steps modulo 2^32 and only its upper 16 bits are used, because the low
        // bits of such a generator repeat after short periods. They map 0 to -1 and 65535 to just
        // under 1.
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 16) / 32768.0 - 1;
    }
    return 0;
}

std::vector<u8> synthWave(Wave wave, double period, u32 frames, bool sixteenBit, double amplitude, double endLevel)
{
    std::vector<u8> out;
    out.reserve(frames * (sixteenBit ? 2 : 1));
    // The fixed seed makes the noise the same on each call, so written files can be reproduced.
    u32 noise = 0x12345678;
    for (u32 i = 0; i < frames; ++i) {
        const double v = waveValue(wave, std::fmod(i / period, 1.0), noise);
        // The level changes in a straight line. With amplitude 0.8, endLevel 0.1 and 256 frames it
        // is 0.8 at frame 0 and 0.44 at frame 128, and the last frame stops just short of the end
        // level.
        double level = amplitude * (1 + (endLevel - 1) * i / std::max<u32>(frames, 1));
        if (sixteenBit) {
            i32 x = static_cast<i32>(std::lround(v * level * 32767));
            out.push_back(static_cast<u8>(x));
            out.push_back(static_cast<u8>(x >> 8));
        } else {
            out.push_back(static_cast<u8>(static_cast<i8>(std::lround(v * level * 127))));
        }
    }
    return out;
}

AmSample toneSample(Wave wave, bool sixteenBit)
{
    AmSample s;
    const double middleC = 261.6255653005986;
    if (wave == Wave::noise) {
        s.name = "noise";
        s.baseRate = 22050;
        s.data = synthWave(wave, 1, 4096, sixteenBit, 0.8, 0.0);
    } else {
        const u32 period = 64;
        s.name = "tone";
        // One cycle is 64 samples, so playing 261.6256 cycles a second takes 261.6256 * 64
        // samples, rounded to 16744.
        s.baseRate = static_cast<u32>(std::lround(middleC * period));
        // Eight whole cycles make 512 samples, so the end of the loop meets its start at phase 0
        // without a jump.
        s.data = synthWave(wave, period, period * 8, sixteenBit, 0.7);
        s.loopStart = 0;
        s.loopEnd = period * 8;
        s.flags = SAMPLE_LOOP | SAMPLE_LOOP_HELD;
    }
    if (sixteenBit)
        s.flags |= SAMPLE_16BIT;
    return s;
}

AmInstrument instrumentOf(u8 program, AmSample sample, const std::string& name)
{
    // The key map stays at its zero default, which sends each key to sample 0, the one pushed
    // here.
    AmInstrument inst;
    inst.name = name;
    inst.program = program;
    inst.samples.push_back(std::move(sample));
    return inst;
}

namespace {

// The stored byte is the note number plus one, which leaves 0 free to mean no note. C-5 is 5 * 12
// + 0 = 60 and is stored as 61. E#5 is accepted and gives 65, the same number as F-5.
bool parseNote(const std::string& t, std::optional<u8>& note)
{
    if (t == "---") {
        note.reset();
        return true;
    }
    if (t == "===") {
        note = 128;
        return true;
    }
    static const std::map<char, int> names = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (t.size() != 3 || !names.count(t[0]) || (t[1] != '-' && t[1] != '#') || t[2] < '0' || t[2] > '9')
        return false;
    int n = (t[2] - '0') * 12 + names.at(t[0]) + (t[1] == '#' ? 1 : 0);
    // The character tests let B#9 through, which comes to 9 * 12 + 11 + 1 = 120, one above the
    // highest note.
    if (n > 119)
        return false;
    note = static_cast<u8>(n + 1);
    return true;
}

bool parseHex(const std::string& t, u32& v)
{
    // For an empty text strtoul leaves end on the closing zero, which would pass the test below as
    // the number 0.
    if (t.empty())
        return false;
    char* end = nullptr;
    v = static_cast<u32>(std::strtoul(t.c_str(), &end, 16));
    return *end == 0;
}

bool parseCell(const std::string& text, int channel, AmCell& cell, std::string& error)
{
    std::istringstream in(text);
    std::string note, ins, vol, fx, extra;
    if (!(in >> note >> ins >> vol >> fx) || (in >> extra)) {
        error = "a cell needs NOTE INS VOL FX: '" + text + "'";
        return false;
    }
    cell = {};
    cell.channel = channel;
    std::optional<u8> n;
    if (!parseNote(note, n)) {
        error = "bad note '" + note + "'";
        return false;
    }
    u8 instrument = 0;
    if (ins != "..") {
        int i = std::atoi(ins.c_str());
        if (i < 1 || i > 255) {
            error = "bad instrument '" + ins + "'";
            return false;
        }
        instrument = static_cast<u8>(i);
    }
    // An instrument alone still makes a note pair, with note 0, so "--- 3 .. ..." gives (3, 0). A
    // key off without an instrument gives (0, 128).
    if (n || instrument)
        cell.note = std::make_pair(instrument, n.value_or(0));
    u32 v;
    if (vol != "..") {
        if (!parseHex(vol, v) || v > 255) {
            error = "bad volume '" + vol + "'";
            return false;
        }
        cell.volume = static_cast<u8>(v);
    }
    if (fx != "...") {
        u32 command, parameter;
        if (fx.size() != 3 || !parseHex(fx.substr(0, 1), command) || !parseHex(fx.substr(1), parameter)) {
            error = "bad effect '" + fx + "'";
            return false;
        }
        cell.effect = std::make_pair(static_cast<u8>(command), static_cast<u8>(parameter));
    }
    return true;
}

bool parseWave(const std::string& name, Wave& wave)
{
    static const std::map<std::string, Wave> waves = {{"sine", Wave::sine}, {"square", Wave::square},
                                                      {"saw", Wave::saw}, {"triangle", Wave::triangle},
                                                      {"noise", Wave::noise}};
    auto it = waves.find(name);
    if (it == waves.end())
        return false;
    wave = it->second;
    return true;
}

}  // namespace

// Rows belong to the latest pattern line. On failure song keeps what was read up to that point, so
// use it only when the result is true.
bool parseSongText(const std::string& text, AmSong& song, std::string& error)
{
    song = {};
    song.pans = {64, 192, 64, 192};
    std::istringstream lines(text);
    std::string line;
    AmPattern* pattern = nullptr;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        // Rows have no keyword, so a line counts as one when its first word looks like a note. The
        // keywords are lower case and cannot match.
        bool noteToken = key == "---" || key == "===" || (key.size() == 3 && key[0] >= 'A' && key[0] <= 'G');
        if (pattern && noteToken) {
            std::vector<AmCell> row;
            std::stringstream cells(line);
            std::string cellText;
            int channel = 0;
            while (std::getline(cells, cellText, '|')) {
                AmCell cell;
                if (!parseCell(cellText, channel++, cell, error))
                    return fail(error);
                // An empty cell is dropped but has already advanced channel, so the cells after it
                // keep their column.
                if (cell.note || cell.volume || cell.effect)
                    row.push_back(cell);
            }
            if (channel > static_cast<int>(song.pans.size()))
                return fail("more cells than channels");
            if (pattern->rows.size() == 256)
                return fail("a pattern has at most 256 rows");
            pattern->rows.push_back(row);
            continue;
        }
        // A keyword whose number is missing or out of range fails its condition and falls through
        // to the last else, so "speed 40" is reported as an unreadable line.
        int number = 0;
        if (key == "title") {
            std::getline(words >> std::ws, song.title);
        } else if (key == "speed" && words >> number && number >= 1 && number <= 32) {
            song.speed = static_cast<u8>(number);
        } else if (key == "tempo" && words >> number && number >= 33 && number <= 255) {
            song.tempo = static_cast<u8>(number);
        } else if (key == "amiga") {
            song.flags |= SONG_AMIGA;
        } else if (key == "channels" && words >> number && number >= 1 && number <= 32) {
            song.pans.resize(static_cast<size_t>(number), 128);
            // Each pan is set anew, so a pans line must come after the channels line. Six channels
            // get 64, 192, 192, 64, 64, 192.
            for (int i = 0; i < number; ++i)
                song.pans[static_cast<size_t>(i)] = (i % 4 == 0 || i % 4 == 3) ? 64 : 192;
        } else if (key == "pans") {
            for (size_t i = 0; i < song.pans.size() && words >> number; ++i)
                song.pans[i] = static_cast<u8>(std::clamp(number, 0, 255));
        } else if (key == "instrument" && words >> number && number >= 1 && number <= 128) {
            std::string waveName;
            Wave wave;
            if (!(words >> waveName) || !parseWave(waveName, wave))
                return fail("instrument N sine|square|saw|triangle|noise");
            AmInstrument inst = instrumentOf(static_cast<u8>(number - 1), toneSample(wave), waveName);
            inst.envelope.volume.flags = ENV_ON | ENV_SUSTAIN;
            inst.envelope.volume.points = {{0, 32767}, {8, 26000}};
            // The index of the second point, so the level held is the 26000 reached at tick 8.
            inst.envelope.volume.sustain = 1;
            inst.envelope.volume.fade = 1024;
            song.instruments.push_back(inst);
        } else if (key == "order") {
            while (words >> number) {
                if (number < 0 || number > 255)
                    return fail("order entries are 0..255");
                song.orders.push_back(static_cast<u8>(number));
            }
        } else if (key == "pattern" && words >> number && number >= 0 && number <= 253) {
            song.patterns.push_back({static_cast<u8>(number), {}});
            // push_back may move the patterns, so the pointer is taken again after each one.
            pattern = &song.patterns.back();
        } else {
            return fail("cannot read '" + line + "'");
        }
    }
    // packPattern stores the count byte 0 for no rows and for one row alike, so a pattern without
    // rows must not get through.
    for (const AmPattern& p : song.patterns)
        if (p.rows.empty())
            return fail("pattern " + std::to_string(p.number) + " has no rows");
    if (song.orders.empty())
        return fail("the song has no order list");
    return true;
}

std::vector<u8> effectSample(Wave wave, u32 frames)
{
    AmSample sample;
    sample.name = "effect";
    sample.data = synthWave(wave, 32.0, frames, false, 0.8, 0.1);
    std::string form = writeSampleAS(sample);
    return std::vector<u8>(form.begin(), form.end());
}

}  // namespace forge
