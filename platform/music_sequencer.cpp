// The song sequencer: reads packed pattern rows or timed event streams on
// each music tick, runs the tracker-style effects, advances the order list
// and moves the master-volume fades. Runs inside the mixer's render loop.
#include "platform/music_engine.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u16 periodTableEntry(int n)
{
    // 13696 x 2^((48 - n) / 12), rounded, at most 65280; computed at build
    // time from the twelve-tone ratios of one octave.
    constexpr double ratio[12] = {1.0, 1.0594630943592953, 1.122462048309373, 1.189207115002721,
                                  1.2599210498948732, 1.3348398541700344, 1.4142135623730951,
                                  1.4983070768766815, 1.5874010519681994, 1.681792830507429,
                                  1.7817974362806785, 1.8877486253633868};
    // The division rounds towards minus infinity, so semis stays within 0..11 for notes above 48
    // as well. Note 49 gives d = -1, octaves = -1 and semis = 11, so 13696 x 1.8877 / 2 rounds to
    // 12927.
    int d = 48 - n;
    int octaves = d >= 0 ? d / 12 : -((-d + 11) / 12);
    int semis = d - octaves * 12;
    double v = 13696.0 * ratio[semis];
    for (int i = 0; i < octaves; ++i)
        v *= 2;
    for (int i = 0; i > octaves; --i)
        v /= 2;
    double r = v + 0.5;
    // Notes 0 to 20 hit this cap; note 21, at about 65150, is the first to keep its own value.
    if (r > 65280)
        return 65280;
    return static_cast<u16>(r);
}

// 32768 x 2^(-n/12): the arpeggio's ratios for 0..15 semitones up.
constexpr u16 arpeggioRatio[16] = {32768, 30929, 29193, 27554, 26008, 24548, 23170, 21870,
                                   20643, 19484, 18390, 17358, 16384, 15464, 14596, 13777};
// Finetune: 32768 x 2^(y/96) for 0..7 and 2^((y-16)/96) for 8..15.
constexpr u16 finetuneRatio[16] = {32768, 33005, 33245, 33486, 33728, 33973, 34219, 34467,
                                   30929, 31153, 31379, 31606, 31835, 32066, 32298, 32532};

// Squares a 0..127 volume: 64 gives 8192 and 127 gives 32258. Larger values count as 127, and so
// would a negative master volume cast to u32.
u16 squareVolume(u32 v)
{
    v = std::min<u32>(v, 127);
    return static_cast<u16>(v * v * 2);
}

u16 clampVolume(i32 v) { return static_cast<u16>(std::clamp(v, 0, 32767)); }

bool patternSong(const AudEngine& e) { return e.song.flags & SONG_PATTERNS; }

// Smaller periods mean higher notes, and 0 means no period. On the Amiga scale the period also
// depends on the channel's base rate: note 48 gives 13696 at 8363 and 6848 at 16726. The other
// scale is linear, 256 per semitone, from 30720 for note 0 down to 256 for note 119.
u16 notePeriod(const AudEngine& e, const AudChannel& c, u8 note)
{
    if (note >= 120)
        return 0;
    if (e.song.flags & SONG_AMIGA) {
        if (c.baseRate == 0)
            return 0;
        return static_cast<u16>(std::min<u64>(static_cast<u64>(audPeriodTable[note]) * 8363 / c.baseRate, 0xFFFF));
    }
    return static_cast<u16>((120 - note) * 256);
}

void resetEnvelopes(AudChannel& c)
{
    for (AudEnvState& s : c.env)
        s = {0, 0, 0, 0, 32767};
}

// Song start: initial speed and tempo, tick length and the channels' pans.
void songStart(AudEngine& e)
{
    // Runs whenever the order index wraps to 0, so speed and tempo changes made by effects do not
    // carry over into the next round. The timing is recomputed after the tempo is restored because
    // it is derived from it.
    AudSong& s = e.song;
    s.tempo = s.initialTempo;
    s.speed = s.initialSpeed;
    audRecomputeTiming(e);
    for (int i = 0; i < s.musicChannels; ++i) {
        AudChannel& c = e.channels[s.firstMusicChannel + i];
        c.pan = c.panTarget = static_cast<u16>(s.initialPans[i] << 8);
    }
}

// One step of the order list: true when it took a pattern or stream.
bool advanceOrder(AudEngine& e)
{
    AudSong& s = e.song;
    if (patternSong(e)) {
        s.breakFlag = 0;
        // playPatternRow adds one before it uses the row, so 255 makes the first row 0.
        s.row = 255;
    }
    s.pattern = nullptr;
    // An index of 255 stands before the first entry: the sum wraps to 0, which counts as a new
    // start of the song.
    s.orderIndex = static_cast<u8>(s.orderIndex + 1);
    if (s.orderIndex == 0)
        songStart(e);
    if (s.orderIndex <= s.lastOrderIndex && s.orders[s.orderIndex] < 255) {
        u8 entry = s.orders[s.orderIndex];
        // A 254 entry, an absent module or an empty pattern is passed over: false makes
        // audMusicTick step to the next entry. Refusing empty patterns here is also what lets
        // audMusicTick read the first data byte without a check.
        if (entry == 254 || !e.module)
            return false;
        const AudPattern& p = e.module->patterns[entry];
        if (!p.data || p.size == 0)
            return false;
        s.pattern = &p;
        return true;
    }
    // At a 255 entry or past the last order the index returns to its place before the first entry,
    // and only a looping song keeps playing set.
    s.playing = 0;
    s.orderIndex = 255;
    if (s.loop)
        s.playing = 1;
    return false;
}

// The high nibble slides up and takes precedence; the low one slides down only when the high one
// is zero. 0x23 adds 1024 and ignores the 3, while 0x04 subtracts 2048. Both volumes move
// together.
void volumeSlide(AudChannel& c)
{
    int x = c.parameter >> 4, y = c.parameter & 15;
    i32 v = c.parameter > 15 ? c.volume + x * 512 : c.volume - y * 512;
    c.volume = c.baseVolume = clampVolume(v);
}

// Unpacks rate from the high nibble and depth from the low one: 0x48 gives rate 256 and depth 256.
void vibratoFromMemory(AudChannel& c)
{
    c.vibratoDepth = static_cast<u16>((c.vibratoMemory & 15) * 32);
    c.vibratoRate = static_cast<u16>((c.vibratoMemory >> 4) * 64);
}

// A zero nibble keeps its remembered half, so rate and depth can be changed separately: memory
// 0x48 with parameter 0x03 becomes 0x43.
u8 mergeNibbles(u8 memory, u8 parameter)
{
    if (parameter & 0x0F)
        memory = static_cast<u8>((memory & 0xF0) | (parameter & 0x0F));
    if (parameter & 0xF0)
        memory = static_cast<u8>((memory & 0x0F) | (parameter & 0xF0));
    return memory;
}

// Parameters 0..128 become a plain pan of 0 to 0x8000. From 132 to 196 the top bit is set and the
// rest carries twice the distance from 132: 164 gives 0xC000, and 196 is held to 127, giving
// 0xFF00. The remaining values all give 0xC000.
void setPanEffect(AudChannel& c, u8 p)
{
    u16 pan;
    if (p <= 128)
        pan = static_cast<u16>(p << 8);
    else if (p >= 132 && p <= 196)
        pan = static_cast<u16>(0x8000 | std::min((p - 132) * 2, 127) << 8);
    else
        pan = 0x8000 | (64 << 8);
    c.pan = c.panTarget = pan;
}

// Command 14 packs a sub-command in the high nibble and its value in the low one. fxTick calls
// this on every tick, so each case decides for itself whether it acts on the row tick, on a chosen
// tick or throughout.
void extendedEffect(AudEngine& e, AudChannel& c, bool rowTick)
{
    AudSong& s = e.song;
    int x = c.parameter >> 4, y = c.parameter & 15;
    switch (x) {
    case 1:
        // The speed is set for the row tick only and cleared on the later ones, unlike commands 1
        // and 2, which set it on the later ticks.
        c.portaSpeed = rowTick ? static_cast<u16>(y) : 0;
        if (rowTick)
            c.portaTarget = s.minPeriod;
        break;
    case 2:
        c.portaSpeed = rowTick ? static_cast<u16>(y) : 0;
        if (rowTick)
            c.portaTarget = s.maxPeriod;
        break;
    case 4:
        c.vibratoWaveform = static_cast<u8>(c.parameter & 7);
        break;
    case 5:
        // Replaces the rate that audStartNote took from the sample, until the next note start
        // loads it again. A value of 0 gives 8363 and 8 gives 7893.
        c.baseRate = static_cast<u32>(finetuneRatio[y]) * 8363 / 32768;
        break;
    case 6:
        if (!rowTick || s.patternDelay || s.breakFlag)
            break;
        if (y == 0) {
            s.loopRow = s.row;
            break;
        }
        // The first pass loads the count and later passes lower it; the jump is taken while it is
        // not zero. A value of 2 therefore jumps back twice and plays the section three times.
        if (s.loopCount == 0)
            s.loopCount = static_cast<u8>(y);
        else
            --s.loopCount;
        if (s.loopCount != 0) {
            // rowsToSkip is one more than the rows to pass over, so a loop row of 4 gives 5 and
            // playback resumes at row 4. Lowering the order index cancels the step in
            // advanceOrder, which reloads the same pattern.
            s.rowsToSkip = static_cast<u8>(s.loopRow + 1);
            s.breakFlag = 1;
            s.orderIndex = static_cast<u8>(s.orderIndex - 1);
        }
        break;
    case 7:
        c.tremoloWaveform = static_cast<u8>(c.parameter & 7);
        break;
    case 8:
        c.pan = c.panTarget = static_cast<u16>(y * 2048);
        break;
    case 9:
        // A value of 3 restarts the sample on ticks 0, 3, 6 and so on; zero is excluded because it
        // would divide by zero.
        if (y != 0 && s.tickInRow % y == 0) {
            c.position = c.start;
            c.fraction = 0;
            c.retrigger = 1;
        }
        break;
    case 10:
        if (rowTick)
            c.volume = c.baseVolume = clampVolume(c.volume + y * 512);
        break;
    case 11:
        if (rowTick)
            c.volume = c.baseVolume = clampVolume(c.volume - y * 512);
        break;
    case 12:
        // Silences the ticks after y: with a value of 2 the cut comes on tick 3, so a row of three
        // ticks or fewer never reaches it.
        if (s.tickInRow > y)
            c.volume = c.baseVolume = 0;
        break;
    case 13:
        // applyEntry stores the note but holds back its start for this sub-command. If the value
        // is not below the speed, the row ends before the note starts.
        if (s.tickInRow == y)
            audStartNote(e, c, false);
        break;
    case 14:
        if (rowTick) {
            // The row is held for y more row lengths: at speed 6 a value of 2 makes it last 18
            // ticks. The command is cleared because the repeats run the row tick again and would
            // otherwise set the delay anew.
            s.patternDelay = static_cast<u8>(y);
            c.command = c.parameter = 0;
        }
        break;
    default:
        break;
    }
}

void fxTick(AudEngine& e)
{
    AudSong& s = e.song;
    bool rowTick = s.tickInRow == 0;
    // Effect channels are always visited; the song's channels are added only while it plays.
    int last = std::min(kAudChannels, e.effectChannels + (s.playing ? s.musicChannels : 0));
    for (int i = 0; i < last; ++i) {
        AudChannel& c = e.channels[i];
        // Command 0 with a non-zero parameter is an arpeggio, so a channel is idle only when both
        // are zero.
        if (!c.command && !c.parameter)
            continue;
        u8 p = c.parameter;
        int x = p >> 4, y = p & 15;
        switch (c.command & 15) {
        case 0:
            if (!rowTick) {
                // Cycles through the base note, the high nibble and the low nibble: 0x47 at speed
                // 6 gives +4, +7, 0, +4 and +7 semitones on ticks 1 to 5. playPatternRow clears
                // the offset at the start of a new row.
                int n = s.tickInRow % 3;
                int semis = n == 0 ? 0 : n == 1 ? x : y;
                if (s.flags & SONG_AMIGA)
                    c.pitchOffset = static_cast<i16>(static_cast<i32>(c.period) * arpeggioRatio[semis] / 32768 - c.period);
                else
                    c.pitchOffset = static_cast<i16>(-semis * 256);
            }
            break;
        case 1:
            if (!rowTick) {
                c.portaSpeed = p;
                c.portaTarget = s.minPeriod;
            }
            break;
        case 2:
            if (!rowTick) {
                c.portaSpeed = p;
                c.portaTarget = s.maxPeriod;
            }
            break;
        case 3:
            // The row tick only updates the memory, so a zero parameter goes on with the last
            // speed. The target was set by applyEntry when it read the note.
            if (rowTick) {
                if (p)
                    c.portaMemory = p;
            } else {
                c.portaSpeed = c.portaMemory;
            }
            break;
        case 4:
            if (rowTick)
                c.vibratoMemory = mergeNibbles(c.vibratoMemory, p);
            else
                vibratoFromMemory(c);
            break;
        case 5:
            if (!rowTick) {
                // The parameter belongs to the volume slide here, so the slide towards the note
                // takes its speed from memory.
                volumeSlide(c);
                c.portaSpeed = c.portaMemory;
            }
            break;
        case 6:
            if (!rowTick) {
                volumeSlide(c);
                vibratoFromMemory(c);
            }
            break;
        case 7:
            if (rowTick) {
                c.tremoloMemory = mergeNibbles(c.tremoloMemory, p);
            } else {
                c.tremoloDepth = static_cast<u16>((c.tremoloMemory & 15) * 2048);
                c.tremoloRate = static_cast<u16>((c.tremoloMemory >> 4) * 64);
            }
            break;
        case 8:
            if (rowTick)
                setPanEffect(c, p);
            break;
        case 9:
            if (rowTick) {
                if (p)
                    c.offsetMemory = p;
                // This has to come after the note start, which puts the position back to 0. The
                // offset counts in steps of 256, so 0x10 means 4096, and it is held to the last
                // frame of the sample. This variable hides the channel bound of the same name.
                u32 last = c.end > c.start ? c.end - 1 : c.start;
                c.position = std::min<u32>(c.start + c.offsetMemory * 256u, last);
                c.fraction = 0;
                c.retrigger = 1;
            }
            break;
        case 10:
            if (!rowTick)
                volumeSlide(c);
            break;
        case 11:
            // Without looping, only jumps to a later order are accepted, so a song cannot circle
            // by itself. The index is set one short because advanceOrder adds one; a jump to 0
            // gives 255, which wraps and runs songStart.
            if (rowTick && !s.patternDelay && p <= s.lastOrderIndex && (s.loop || s.orderIndex < p)) {
                s.orderIndex = static_cast<u8>(p - 1);
                s.breakFlag = 1;
            }
            break;
        case 12:
            if (rowTick)
                c.volume = c.baseVolume = clampVolume(p * 256);
            break;
        case 13:
            if (rowTick && !s.patternDelay) {
                s.breakFlag = 1;
                // The nibbles are decimal digits: 0x32 means row 32 and stores 33, as
                // playPatternRow skips one row fewer than the count. The order index is left
                // alone, so a jump on the same row can choose the pattern and this the row.
                s.rowsToSkip = static_cast<u8>(std::min(x * 10 + y, 254) + 1);
            }
            break;
        case 14:
            extendedEffect(e, c, rowTick);
            break;
        case 15:
            if (rowTick) {
                if (p == 0) {
                    s.playing = 0;
                } else if (p <= 32) {
                    // No new timing is needed, because a pattern song's tick length depends on the
                    // tempo alone.
                    s.speed = p;
                } else {
                    s.tempo = p;
                    audRecomputeTiming(e);
                }
            }
            break;
        }
    }
}

// One channel's decoded part of a row. The flags tell which fields were present in the data;
// absent ones are zero.
struct RowEntry {
    int channel;
    bool hasEffect, hasNote, hasVolume;
    u8 parameter, command, instrument, note, volume;
};

// Parses one entry at the song position; false when the data ends inside it.
bool parseEntry(AudSong& s, u8 b, RowEntry& out)
{
    // Expects the position just after the flag byte b. The bytes needed are counted before any is
    // read, so a truncated entry leaves the position untouched. For b = 0xE3 five bytes follow, in
    // the order parameter, command, instrument, note, volume, for the song's channel 3.
    const u8* d = s.pattern->data;
    u32 n = s.pattern->size;
    u32 need = ((b & 0x80) ? 2 : 0) + ((b & 0x40) ? 2 : 0) + ((b & 0x20) ? 1 : 0);
    if (n - s.position < need)
        return false;
    out = {};
    out.channel = std::min(s.firstMusicChannel + (b & 31), kAudChannels - 1);
    if (b & 0x80) {
        out.hasEffect = true;
        out.parameter = d[s.position++];
        out.command = d[s.position++];
    }
    if (b & 0x40) {
        out.hasNote = true;
        out.instrument = d[s.position++];
        out.note = d[s.position++];
    }
    if (b & 0x20) {
        out.hasVolume = true;
        out.volume = d[s.position++];
    }
    return true;
}

void applyEntry(AudEngine& e, const RowEntry& r)
{
    AudChannel& c = e.channels[r.channel];
    // The effect is stored first because the note code below looks at it to decide whether the
    // note starts now.
    if (r.hasEffect) {
        c.parameter = r.parameter;
        c.command = r.command;
    }
    if (r.hasNote) {
        // Instruments count from 1 in pattern data and 0 keeps the current one. Notes count from 1
        // too, so 49 is stored as note 48.
        if (r.instrument) {
            c.instrument = static_cast<u8>(r.instrument - 1);
            resetEnvelopes(c);
        }
        if (r.note >= 128) {
            // Values of 128 and up are stored as they are; notePeriod and audStartNote treat them
            // as no note.
            c.note = r.note;
        } else if (r.note >= 1 && r.note <= 120) {
            c.noteVolume = 32767;
            c.note = static_cast<u8>(r.note - 1);
            // A slide to a note keeps the current sample sounding and only moves the target; a
            // delayed note is started later by extendedEffect.
            bool porta = c.command == 3 || c.command == 5;
            bool delayed = c.command == 14 && (c.parameter >> 4) == 0xD;
            if (!porta && !delayed)
                audStartNote(e, c, true);
            // Computed after the start, because audStartNote loads the base rate that Amiga
            // periods depend on.
            c.portaTarget = notePeriod(e, c, c.note);
        }
        if (r.instrument && c.sample)
            c.volume = c.baseVolume = c.sample->volume;
    }
    if (r.hasVolume)
        c.volume = c.baseVolume = clampVolume(r.volume * 256);
}

// Skips one row at the song position; false when the data ends.
bool skipRow(AudSong& s)
{
    // Rows vary in length, so each entry has to be parsed to find the zero byte that ends the row.
    // On success the position is at the next row.
    while (s.position < s.pattern->size) {
        u8 b = s.pattern->data[s.position++];
        if (b == 0)
            return true;
        RowEntry ignored;
        if (!parseEntry(s, b, ignored))
            return false;
    }
    return false;
}

// The pattern song step: false when the pattern ended or broke off.
bool playPatternRow(AudEngine& e)
{
    AudSong& s = e.song;
    // At speed 6 the calls with ticks 1 to 5 run effects only, and the sixth wraps to 0 and reads
    // a new row.
    s.tickInRow = static_cast<u16>(s.tickInRow + 1);
    if (s.tickInRow < s.speed) {
        fxTick(e);
        return true;
    }
    s.tickInRow = 0;
    // A held row reads no data, but its effects see tick 0 again, so those tied to the row tick
    // are repeated.
    if (s.patternDelay) {
        --s.patternDelay;
        fxTick(e);
        return true;
    }
    // Clears the modulation and effects of the previous row; the memories stay for commands that
    // reuse them. This must precede the entries, since a started note loads its own vibrato and
    // tremolo.
    for (int i = 0; i < s.musicChannels; ++i) {
        AudChannel& c = e.channels[s.firstMusicChannel + i];
        c.vibratoDepth = c.vibratoRate = 0;
        c.tremoloRate = c.tremoloDepth = 0;
        c.portaSpeed = 0;
        c.pitchOffset = 0;
        c.command = c.parameter = 0;
    }
    // Skipping stops at the last row, so that a break past the end of the
    // pattern still plays its last row.
    while (s.rowsToSkip > 1 && static_cast<u8>(s.row + 1) != s.lastRow) {
        // With a count of 33 this passes over 32 rows, taking the row from 255 to 31, so the row
        // read below is row 32.
        if (!skipRow(s))
            return false;
        s.row = static_cast<u8>(s.row + 1);
        --s.rowsToSkip;
    }
    s.rowsToSkip = 1;

    bool ended = false;
    for (;;) {
        if (s.position >= s.pattern->size) {
            ended = true;
            break;
        }
        u8 b = s.pattern->data[s.position++];
        if (b == 0)
            break;
        RowEntry r;
        if (!parseEntry(s, b, r)) {
            ended = true;
            break;
        }
        applyEntry(e, r);
    }
    // Advanced before the effects run, because the pattern loop stores this value as the current
    // row.
    s.row = static_cast<u8>(s.row + 1);
    if (s.row == s.lastRow)
        ended = true;
    // Runs once all entries are in place, so effects act on the notes and volumes of this row. A
    // break they request makes the result false.
    fxTick(e);
    return !ended && !s.breakFlag;
}

// Reads the delay of the event at the song position: false at the stream's
// end (a terminator, or no more data).
bool peekDelay(const AudSong& s, u32& delay)
{
    const u8* d = s.pattern->data;
    u32 n = s.pattern->size;
    if (s.position >= n)
        return false;
    // The top bit announces a two-byte delay, low byte first: 0x83 0x2C 0x01 waits 300. An
    // explicit delay of zero is the terminator. The position is not moved; runEvent passes over
    // these bytes.
    u8 b = d[s.position];
    if (!(b & 0x80)) {
        delay = 0;
        return true;
    }
    if (n - s.position < 3)
        return false;
    delay = static_cast<u32>(d[s.position + 1] | d[s.position + 2] << 8);
    return delay != 0;
}

void streamNote(AudEngine& e, AudChannel& c, u8 note, u8 v, u8 instrument, u8 cv, u8 pan)
{
    // Note, instrument and pan are set and the modulation cleared before the start, because
    // audStartNote reads the first two and may replace the others from the sample and its envelope
    // block.
    c.note = note;
    c.instrument = instrument;
    c.channelVolume = squareVolume(cv);
    c.noteVolume = squareVolume(v);
    c.pan = c.panTarget = static_cast<u16>(pan << 8);
    c.vibratoDepth = c.vibratoRate = 0;
    c.tremoloRate = c.tremoloDepth = 0;
    c.pitchOffset = 0;
    // Command 7 sets this memory; at 64 or more the running sample is kept and only the note and
    // slide target change.
    if (c.portaMemory < 64 && audStartNote(e, c, true))
        c.volume = c.baseVolume = c.sample->volume;
    c.portaTarget = notePeriod(e, c, note);
}

// Runs the event at the song position; false when the data ends inside it.
bool runEvent(AudEngine& e)
{
    AudSong& s = e.song;
    const u8* d = s.pattern->data;
    u32 n = s.pattern->size;
    // The position never passes the size, so this unsigned difference cannot wrap.
    auto left = [&] { return n - s.position; };
    u8 b = d[s.position++];
    if (b & 0x80) {
        if (left() < 2)
            return false;
        s.position += 2;
    }
    AudChannel& c = e.channels[std::min(s.firstMusicChannel + (b & 63), kAudChannels - 1)];
    // Bit 6 clear means a note event. The bytes 0x02 0x30 0x7F 0x04 0x7F 0x80 address the song's
    // channel 2 with note 48, volume 127, instrument 4, channel volume 127 and pan 128.
    // Instruments count from 0 here, unlike in pattern rows.
    if (!(b & 0x40)) {
        if (left() < 1)
            return false;
        u8 note = d[s.position++];
        if (note >= 128) {
            if (left() < 1)
                return false;
            ++s.position;
            c.note = note;
            return true;
        }
        if (left() < 4)
            return false;
        const u8* f = d + s.position;
        s.position += 4;
        if (note < 120)   // 120..127 have no key-map entry
            streamNote(e, c, note, f[0], f[1], f[2], f[3]);
        return true;
    }
    if (left() < 1)
        return false;
    u8 command = d[s.position++];
    // Commands 4 and 8 carry 16 bits, low byte first, and the others up to 10 one byte. Higher
    // numbers carry nothing and have no effect.
    u32 width = (command == 4 || command == 8) ? 2 : command <= 10 ? 1 : 0;
    if (left() < width)
        return false;
    u32 v = width == 2 ? static_cast<u32>(d[s.position] | d[s.position + 1] << 8) : width ? d[s.position] : 0;
    s.position += width;
    switch (command) {
    case 0: c.instrument = static_cast<u8>(v); break;
    case 1: c.pan = c.panTarget = static_cast<u16>(v << 8); break;
    case 2: c.channelVolume = squareVolume(v); break;
    case 3: c.vibratoDepth = static_cast<u16>(v); break;
    case 4: c.pitchOffset = static_cast<i16>(v); break;
    case 5:
        if (v) {
            s.speed = static_cast<u8>(v);
            // A stream's tick length depends on both speed and tempo, but its update interval
            // comes from the mix rate alone and needs no change.
            e.samplesPerTick = audTickLength(e);
        }
        break;
    case 6:
        if (v) {
            s.tempo = static_cast<u8>(v);
            e.samplesPerTick = audTickLength(e);
        }
        break;
    case 7: c.portaMemory = static_cast<u8>(v); break;
    case 8: c.portaSpeed = static_cast<u16>(v); break;
    case 9: c.sendLevel2 = static_cast<u16>(v); break;
    case 10: c.sendLevel3 = static_cast<u16>(v); break;
    default: break;
    }
    return true;
}

// The stream song step: false at the stream's end.
bool playStreamEvents(AudEngine& e)
{
    AudSong& s = e.song;
    u32 delay;
    if (!peekDelay(s, delay))
        return false;
    // tickInRow counts the calls since the last event. With a delay of 3, three calls count up and
    // the fourth runs the event.
    if (delay != s.tickInRow) {
        s.tickInRow = static_cast<u16>(s.tickInRow + 1);
        return true;
    }
    s.tickInRow = 0;
    // Events that follow without a delay belong to the same tick, so all of them run before
    // returning.
    do {
        if (!runEvent(e))
            return false;
        if (!peekDelay(s, delay))
            return false;
    } while (delay == 0);
    return true;
}

}  // namespace

// Indexed by note: 48 holds 13696, and each octave up halves it, so 60 holds 6848. The last entry,
// for 119, is 227.
const u16 audPeriodTable[120] = {
#define P(n) periodTableEntry(n)
    P(0), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(9), P(10), P(11), P(12), P(13), P(14),
    P(15), P(16), P(17), P(18), P(19), P(20), P(21), P(22), P(23), P(24), P(25), P(26), P(27), P(28),
    P(29), P(30), P(31), P(32), P(33), P(34), P(35), P(36), P(37), P(38), P(39), P(40), P(41), P(42),
    P(43), P(44), P(45), P(46), P(47), P(48), P(49), P(50), P(51), P(52), P(53), P(54), P(55), P(56),
    P(57), P(58), P(59), P(60), P(61), P(62), P(63), P(64), P(65), P(66), P(67), P(68), P(69), P(70),
    P(71), P(72), P(73), P(74), P(75), P(76), P(77), P(78), P(79), P(80), P(81), P(82), P(83), P(84),
    P(85), P(86), P(87), P(88), P(89), P(90), P(91), P(92), P(93), P(94), P(95), P(96), P(97), P(98),
    P(99), P(100), P(101), P(102), P(103), P(104), P(105), P(106), P(107), P(108), P(109), P(110),
    P(111), P(112), P(113), P(114), P(115), P(116), P(117), P(118), P(119),
#undef P
};

// Samples per tick in 16.16 fixed point. A pattern song at 22050 and tempo 125 gets 441 samples; a
// stream at speed 48 and tempo 120 gets 229.6875. The fraction is kept so that ticks do not drift,
// and zero speed or tempo counts as 1.
u32 audTickLength(const AudEngine& e)
{
    u64 num, den;
    if (e.song.flags & SONG_PATTERNS) {
        num = static_cast<u64>(e.mixRate) * 5;
        den = static_cast<u64>(std::max<u8>(e.song.tempo, 1)) * 2;
    } else {
        num = static_cast<u64>(e.mixRate) * 60;
        den = static_cast<u64>(std::max<u8>(e.song.speed, 1)) * std::max<u8>(e.song.tempo, 1);
    }
    u64 whole = num / den;
    u64 fraction = ((num % den) << 16) / den;
    return static_cast<u32>(std::min<u64>((whole << 16) | fraction, 0xFFFF0000u));
}

void audRecomputeTiming(AudEngine& e)
{
    e.samplesPerTick = audTickLength(e);
    // A pattern song gets sixteen updates per tick, a stream one per millisecond. The tick length
    // has to be set first, as the pattern case divides it.
    e.updateInterval = patternSong(e) ? e.samplesPerTick / 16
                                      : static_cast<u32>(static_cast<u64>(e.mixRate) * 65536 / 1000);
}

void audEngineInit(AudEngine& e)
{
    // Clearing raw memory requires AudEngine to stay a trivially copyable type. The channel split
    // and mix rate must be set before the music reset, which uses both.
    std::memset(&e, 0, sizeof e);
    e.effectChannels = 8;
    e.mixRate = 22050;
    e.mixFlags = 3;
    e.sfxMaster = e.sfxTarget = 127;
    audResetMusicState(e);
}

void audResetMusicState(AudEngine& e)
{
    // Starts after the effect channels, so sounds playing there are not disturbed.
    for (int i = e.effectChannels; i < kAudChannels; ++i) {
        AudChannel& c = e.channels[i];
        c = {};
        // Any value of 120 or more means no note, so audStartNote refuses this one.
        c.note = 188;
        c.channelVolume = 20000;
        c.sendLevel3 = 0;
        c.sendLevel2 = 40;
    }
    AudSong& s = e.song;
    s = {};
    s.row = 255;
    s.orderIndex = 255;
    s.tempo = s.initialTempo = 120;
    s.speed = s.initialSpeed = 48;
    s.rowsToSkip = 1;
    s.loop = 1;
    s.maxPeriod = kMaxPeriod;
    s.firstMusicChannel = e.effectChannels;
    e.musicMaster = e.musicTarget = 127;
    e.musicStep = 0;
    e.module = nullptr;
    audRecomputeTiming(e);
}

void audInstallModule(AudEngine& e, const AudModule* m)
{
    AudSong& s = e.song;
    // The module is kept by pointer, and orders, patterns and instruments are looked up in it
    // during playback, so it must outlive its use here. Null detaches it and leaves the song's
    // settings as they were. Installing does not set playing.
    e.module = m;
    if (!m)
        return;
    const AudSongHeader& h = m->header;
    s.flags = h.flags;
    // Keeps the song's channels within the array, which the loops over musicChannels rely on.
    s.musicChannels = static_cast<u8>(std::min<int>(h.channels, kAudChannels - e.effectChannels));
    s.firstMusicChannel = e.effectChannels;
    s.speed = s.initialSpeed = h.speed;
    s.tempo = s.initialTempo = h.tempo;
    s.minPeriod = h.minPeriod;
    s.maxPeriod = h.maxPeriod;
    std::memcpy(s.initialPans, h.pans, sizeof s.initialPans);
    s.lastOrderIndex = m->lastOrder;
    std::memcpy(s.orders, m->orders, sizeof s.orders);
    e.musicMaster = e.musicTarget = h.masterVolume;
    audRecomputeTiming(e);
}

// Starts c.note with c.instrument, both set by the caller. Every check comes before the first
// change, so false leaves the channel as it was.
bool audStartNote(AudEngine& e, AudChannel& c, bool resetEnvelopeStates)
{
    const AudInstrument* inst = e.module ? e.module->instruments[c.instrument] : nullptr;
    if (!inst || c.note >= 120)
        return false;
    u8 index = inst->keyMap[c.note];
    if (index >= inst->sampleCount)
        return false;
    const AudSample* smp = &inst->samples[index];
    if (!smp->data || smp->length == 0)
        return false;
    c.envelope = smp->envelope ? smp->envelope : &inst->envelope;
    c.sampleIndex = index;
    c.sample = smp;
    // Stereo data holds all left frames followed by all right ones, so its lengths are halved:
    // 20000 gives an end of 10000 and a right offset of 10000.
    u32 div = (smp->flags & SAMPLE_STEREO) ? 2 : 1;
    c.position = c.start = 0;
    c.fraction = 0;
    c.loopStart = smp->loopStart / div;
    c.loopEnd = smp->loopEnd / div;
    c.end = smp->length / div;
    c.rightOffset = div == 2 ? c.end : 0;
    c.baseRate = smp->baseRate;
    c.sampleFlags = smp->flags;
    if (smp->flags & SAMPLE_WORD_DELTA)
        c.pan = c.panTarget = smp->pan;
    c.retrigger = 1;
    const AudEnvelopeBlock& b = *c.envelope;
    c.vibratoWaveform = b.vibratoWaveform;
    c.vibratoDepth = b.vibratoDepth;
    c.vibratoRate = b.vibratoRate;
    c.tremoloWaveform = b.tremoloWaveform;
    c.tremoloDepth = b.tremoloDepth;
    c.tremoloRate = b.tremoloRate;
    // Bit 2 of the waveform lets the phase run on across notes.
    if (!(c.vibratoWaveform & 4))
        c.vibratoPhase = 0;
    if (!(c.tremoloWaveform & 4))
        c.tremoloPhase = 0;
    if (resetEnvelopeStates)
        resetEnvelopes(c);
    // Depends on the base rate copied above. A zero period skips the step calculation.
    c.period = c.outputPeriod = notePeriod(e, c, c.note);
    if (c.period)
        audComputeStep(e, c);
    c.active = 1;
    return true;
}

void audMusicTick(AudEngine& e)
{
    AudSong& s = e.song;
    ++e.tickCounter;
    if (s.playing) {
        // Without a pattern, as at the start of a song, this goes straight to the order list.
        bool more = s.pattern && (patternSong(e) ? playPatternRow(e) : playStreamEvents(e));
        // Two passes over the order list at most: a song with nothing to
        // play stops instead of spinning.
        for (int guard = 0; !more; ++guard) {
            if (guard > 2 * 257) {
                s.playing = 0;
                s.pattern = nullptr;
                break;
            }
            if (!advanceOrder(e))
                continue;
            if (patternSong(e)) {
                // The first byte is the index of the last row, and the rows start after it. The
                // tick count is left alone, so the old pattern's final row runs out its ticks
                // before the first new row is read.
                s.lastRow = s.pattern->data[0];
                s.position = 1;
                more = true;
            } else {
                s.position = 0;
                s.tickInRow = 0;
                // A stream starts on this same tick; if it ends at once, the loop moves on to the
                // next order.
                more = playStreamEvents(e);
            }
        }
    }
    audUpdateFades(e);
}

bool audTickLeavesChannel(const AudEngine& e, int index)
{
    // A tick runs the effects of the channels that have one and the song's
    // events on the song's own channels, and gives every effect voice the
    // effects master's volume, which stays once its fade is done.
    const AudChannel& c = e.channels[index];
    // Mirrors the conditions of fxTick and audUpdateFades and has to change along with them.
    return c.owner != 0 && index < e.song.firstMusicChannel && !c.command && !c.parameter &&
           e.sfxMaster == e.sfxTarget && c.channelVolume == squareVolume(static_cast<u32>(e.sfxMaster));
}

void audUpdateFades(AudEngine& e)
{
    auto fade = [](i32& current, i32 target, i32 step) {
        if (current == target)
            return;
        // The sign of the step is ignored, and a zero step or one beyond the remaining distance
        // lands on the target. From 127 to 0 with a step of 50 the values are 77, 27 and 0.
        i32 d = target - current;
        i32 m = step < 0 ? -step : step;
        if (m == 0 || m > (d < 0 ? -d : d))
            current = target;
        else
            current += d < 0 ? -m : m;
    };
    fade(e.musicMaster, e.musicTarget, e.musicStep);
    fade(e.sfxMaster, e.sfxTarget, e.sfxStep);
    u16 music = squareVolume(static_cast<u32>(e.musicMaster));
    u16 sfx = squareVolume(static_cast<u32>(e.sfxMaster));
    bool pattern = patternSong(e);
    // Owned channels follow the effects master. The rest follow the music master only in pattern
    // songs, since stream events set their own channel volumes.
    for (AudChannel& c : e.channels) {
        if (c.owner)
            c.channelVolume = sfx;
        else if (pattern)
            c.channelVolume = music;
    }
}
