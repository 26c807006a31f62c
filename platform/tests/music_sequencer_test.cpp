/*
 * Checks song playback tick by tick against exact engine and channel values. The playback tests
 * build a small song in memory, serialise it with writeSongAM, load it into a fresh Player, call
 * play, advance an exact number of ticks and then read the state. Load has to succeed before play,
 * and the tick counts start from play. Expected values often hold for one tick only, so changing
 * when a row is read shifts many of them. The tick length, period table and fade tests load no
 * song and read the engine's functions and tables directly.
 */
#include "platform/tests/music_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace music_test;

namespace {

// Has to match the speed at which tinySong's default song plays, because the effect cases turn row
// numbers into tick counts with it. Row 0 is read on tick 4 and row 1 on tick 7.
constexpr int kSpeed = 3;

// The tick on which row r of the first pattern is read: the first tick takes
// the pattern, and each row then waits `speed` ticks.
int rowTick(int r, int speed = kSpeed) { return 1 + speed * (r + 1); }

// One row of the effect table: a song text, how long to play it, and what must then be true of the
// player or its channel 0.
struct EffectCase {
    const char* name;
    // Each row must end in a newline, because the loop below counts newlines to find the last row.
    const char* rows;
    // Stays below kSpeed in the table, so the last written row is still the current one when the
    // check runs.
    int extraTicks;   // ticks after the last row was read
    std::function<void(Player&, AudChannel&)> check;
};

}  // namespace

// Runs each effect on its own short song. Slides are checked a tick or two after the row, because
// their first step comes on the tick after it, while settings such as volume and pan are checked
// on the row tick itself.
TEST(MusicSequencer, EffectsOverATinySong)
{
    // Periods here are linear, 256 units to a semitone, and fall as the note rises: note 60 gives
    // 15360 and note 64 gives 14336.
    const u16 c5 = (120 - 60) * 256, e5 = (120 - 64) * 256;
    const EffectCase cases[] = {
        {"note start", "C-5 01 .. ...\n", 0,
         [&](Player&, AudChannel& c) {
             EXPECT_TRUE(c.active);
             EXPECT_EQ(c.note, 60);
             EXPECT_EQ(c.period, c5);
             EXPECT_EQ(c.volume, 32767);
             EXPECT_EQ(c.noteVolume, 32767);
         }},
        {"volume column", "C-5 01 30 ...\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 0x3000); }},
        {"volume column clamped", "C-5 01 FF ...\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 32767); }},
        {"C set volume", "C-5 01 .. C20\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.baseVolume, 0x2000); }},
        {"A slide down on later ticks", "C-5 01 40 A04\n", 2,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 0x4000 - 2 * 4 * 512); }},
        {"A slide up", "C-5 01 10 A20\n", 2, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 0x1000 + 2 * 2 * 512); }},
        {"0 arpeggio, linear semitones", "C-5 01 .. 037\n", 1,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.pitchOffset, -3 * 256); }},
        {"0 arpeggio, second step", "C-5 01 .. 037\n", 2,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.pitchOffset, -7 * 256); }},
        {"1 slide up", "C-5 01 .. 120\n", 1,
         [](Player&, AudChannel& c) {
             // Sliding up in pitch means moving the period down, so the target is 0, and the slide
             // down case uses kMaxPeriod instead.
             EXPECT_EQ(c.portaSpeed, 0x20);
             EXPECT_EQ(c.portaTarget, 0);
         }},
        {"2 slide down", "C-5 01 .. 210\n", 1,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.portaTarget, kMaxPeriod); }},
        {"3 tone portamento keeps the note", "C-5 01 .. ...\nE-5 .. .. 310\n", 1,
         [&](Player&, AudChannel& c) {
             // The channel takes the new note number at once, while the sound is still to glide
             // towards that note's period.
             EXPECT_EQ(c.note, 64);
             EXPECT_EQ(c.portaTarget, e5);
             EXPECT_EQ(c.portaSpeed, 0x10);
             // The speed is also remembered, which is what lets a later effect 5 continue the
             // glide without giving a speed of its own.
             EXPECT_EQ(c.portaMemory, 0x10);
         }},
        {"5 tone portamento with volume slide", "C-5 01 .. ...\n--- .. .. 320\nE-5 .. 40 504\n", 1,
         [&](Player&, AudChannel& c) {
             EXPECT_EQ(c.note, 64);
             // Effect 5 spends its parameter on the volume slide, so the speed of 0x20 comes from
             // the 320 one row earlier.
             EXPECT_EQ(c.period, c5);   // not restarted
             EXPECT_EQ(c.portaTarget, e5);
             EXPECT_EQ(c.portaSpeed, 0x20);
             EXPECT_EQ(c.volume, 0x4000 - 4 * 512);
         }},
        {"6 vibrato with volume slide", "C-5 01 40 4A3\n--- .. .. 602\n", 1,
         [](Player&, AudChannel& c) {
             // The parameter 02 slides the volume down, and the vibrato keeps the depth and memory
             // set by 4A3 on the row before.
             EXPECT_EQ(c.volume, 0x4000 - 2 * 512);
             EXPECT_EQ(c.vibratoDepth, 3 * 32);
             EXPECT_EQ(c.vibratoMemory, 0xA3);
         }},
        {"4 vibrato", "C-5 01 .. 4A3\n", 1,
         [](Player&, AudChannel& c) {
             // The low nibble is the depth and the high nibble the rate: A3 gives 3 * 32 = 96 and
             // 10 * 64 = 640.
             EXPECT_EQ(c.vibratoDepth, 3 * 32);
             EXPECT_EQ(c.vibratoRate, 10 * 64);
         }},
        {"4 vibrato keeps the other nibble", "C-5 01 .. 4A3\n--- .. .. 405\n", 1,
         [](Player&, AudChannel& c) {
             // A zero nibble means "keep the old one", so 05 after A3 leaves A as the rate and
             // replaces the depth.
             EXPECT_EQ(c.vibratoMemory, 0xA5);
             EXPECT_EQ(c.vibratoDepth, 5 * 32);
         }},
        {"7 tremolo", "C-5 01 .. 7B2\n", 1,
         [](Player&, AudChannel& c) {
             EXPECT_EQ(c.tremoloDepth, 2 * 2048);
             EXPECT_EQ(c.tremoloRate, 11 * 64);
         }},
        {"8 pan", "C-5 01 .. 840\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.pan, 0x4000); }},
        {"8 pan 128 is surround", "C-5 01 .. 880\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.pan, 0x8000); }},
        {"8 pan 160 surround with a position", "C-5 01 .. 8A0\n", 0,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.panTarget, 0x8000 | (56 << 8)); }},
        {"9 sample offset", "C-5 01 .. 901\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.position, 256); }},
        {"9 sample offset stops before the end", "C-5 01 .. 905\n", 0,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.position, 511); }},
        {"E1 fine slide on the row tick only", "C-5 01 .. E13\n", 0,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.portaSpeed, 3); }},
        {"E1 fine slide stops after the row tick", "C-5 01 .. E13\n", 1,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.portaSpeed, 0); }},
        {"E5 finetune", "C-5 01 .. E51\n", 0,
         [](Player&, AudChannel& c) { EXPECT_EQ(c.baseRate, 33005u * 8363 / 32768); }},
        {"E8 pan", "C-5 01 .. E84\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.pan, 4 * 2048); }},
        {"EA fine volume up", "C-5 01 10 EA2\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 0x1000 + 1024); }},
        {"EB fine volume down", "C-5 01 10 EB2\n", 0, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 0x1000 - 1024); }},
        {"EC note cut waits", "C-5 01 .. EC1\n", 1, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 32767); }},
        {"EC note cut after its tick", "C-5 01 .. EC1\n", 2, [](Player&, AudChannel& c) { EXPECT_EQ(c.volume, 0); }},
        {"ED note delay waits", "C-5 01 .. ED2\n", 1, [](Player&, AudChannel& c) { EXPECT_FALSE(c.active); }},
        {"ED note delay starts on its tick", "C-5 01 .. ED2\n", 2, [](Player&, AudChannel& c) { EXPECT_TRUE(c.active); }},
        {"E9 retrigger", "C-5 01 .. E92\n", 2,
         [](Player&, AudChannel& c) {
             EXPECT_EQ(c.position, 0);
             EXPECT_EQ(c.retrigger, 1);
         }},
        {"F speed", "C-5 01 .. F02\n", 0, [](Player& p, AudChannel&) { EXPECT_EQ(p.engine->song.speed, 2); }},
        {"F 32 is a speed", "C-5 01 .. F20\n", 0, [](Player& p, AudChannel&) { EXPECT_EQ(p.engine->song.speed, 32); }},
        {"F 33 is a tempo", "C-5 01 .. F21\n", 0,
         [](Player& p, AudChannel&) {
             // Parameters up to 32 set the speed and 33 is the first to set the tempo, so this
             // case and the one above pin both sides of the boundary.
             EXPECT_EQ(p.engine->song.tempo, 33);
             // The stored tick length must be recomputed along with the tempo, or the new tempo
             // would not change the playing speed.
             EXPECT_EQ(p.engine->samplesPerTick, audTickLength(*p.engine));
         }},
        {"F00 stops the song", "C-5 01 .. F00\n", 0, [](Player& p, AudChannel&) { EXPECT_FALSE(p.engine->song.playing); }},
        {"key off", "C-5 01 .. ...\n=== .. .. ...\n", 0, [](Player&, AudChannel& c) { EXPECT_TRUE(c.note & 0x80); }},
    };
    for (const EffectCase& t : cases) {
        SCOPED_TRACE(t.name);
        // A new player for each case keeps effect memory and song speed from leaking into the next
        // one.
        Player p;
        ASSERT_EQ(p.load(forge::writeSongAM(tinySong(t.rows))), AUD_OK);
        p.play();
        int rows = 0;
        for (const char* r = t.rows; *r; ++r)
            rows += *r == '\n';
        ASSERT_LT(rows, 8);
        // A two-row case with one extra tick runs 1 + 3 * 2 + 1 = 8 ticks.
        p.ticks(rowTick(rows - 1) + t.extraTicks);
        t.check(p, p.channel(0));
    }
}

TEST(MusicSequencer, PatternOfSixtyFourRowsThenTheNextOrder)
{
    std::string rows;
    for (int i = 0; i < 64; ++i)
        rows += "C-5 01 .. ...\n";
    forge::AmSong song = tinySong(rows, 1, 1);
    // The leading 1 is the slot number that the order list refers to, and the pattern holds four
    // empty rows.
    song.patterns.push_back({1, std::vector<std::vector<forge::AmCell>>(4)});
    song.orders = {0, 1};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    // At speed 1 row 62 is read on tick 64, leaving one row to go.
    p.ticks(rowTick(62, 1));
    EXPECT_EQ(p.engine->song.row, 62);
    EXPECT_EQ(p.engine->song.orderIndex, 0);
    p.ticks(1);                                 // row 63, the last: the next order follows at once
    EXPECT_EQ(p.engine->song.orderIndex, 1);
    // 255 stands for the position before row 0: the new pattern is taken but none of its rows has
    // been read.
    EXPECT_EQ(p.engine->song.row, 255);
    p.ticks(1);
    EXPECT_EQ(p.engine->song.row, 0);
}

TEST(MusicSequencer, PatternBreakReadsItsParameterAsDecimal)
{
    forge::AmSong song = tinySong("C-5 01 .. D32\n", 1, 1);
    // Forty rows contain row 32 but not row 50, which is what D32 would mean if read as
    // hexadecimal.
    std::vector<std::vector<forge::AmCell>> rows(40);
    song.patterns.push_back({1, rows});
    song.orders = {0, 1};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    // The break is read on tick 2 and its target row on tick 3.
    p.ticks(rowTick(0, 1) + 1);
    EXPECT_EQ(p.engine->song.orderIndex, 1);
    EXPECT_EQ(p.engine->song.row, 32);
}

TEST(MusicSequencer, BreakPastTheLastRowStopsThere)
{
    forge::AmSong song = tinySong("--- .. .. D99\n", 1, 1);
    std::vector<std::vector<forge::AmCell>> rows(4);
    // The note is stored one higher than the engine's number, so 65 here becomes note 64 in the
    // check.
    rows[3].push_back(forge::AmCell{0, {}, std::make_pair(u8(1), u8(65)), {}});   // E-5 on the last row
    song.patterns.push_back({1, rows});
    song.orders = {0, 1};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(rowTick(0, 1) + 1);
    EXPECT_TRUE(p.channel(0).active);   // the last row of pattern 1 played
    EXPECT_EQ(p.channel(0).note, 64);
}

TEST(MusicSequencer, PositionJumpBackIsIgnoredWithoutTheLoopFlag)
{
    forge::AmSong song = tinySong("--- .. .. ...\n", 1, 1, 1);
    // The empty second row matters: if B00 stood on the last row, the pattern would end on that
    // tick and orderIndex would move on to 2 even with the jump ignored.
    song.patterns.push_back({1, {{forge::AmCell{0, std::make_pair(u8(11), u8(0)), {}, {}}}, {}}});
    song.orders = {0, 1, 0};
    for (u8 loop : {0, 1}) {
        SCOPED_TRACE(loop);
        Player p;
        ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
        p.engine->song.loop = loop;
        p.play();
        p.ticks(3);   // take pattern 0, play its one row, then pattern 1's first row: B00
        EXPECT_EQ(p.engine->song.orderIndex, loop ? 0 : 1);
    }
}

TEST(MusicSequencer, PatternLoopPlaysTheSectionThreeTimes)
{
    // Rows 0..2 play three times, then row 3 with its note: the tenth row read.
    forge::AmSong song = tinySong("--- .. .. E60\n--- .. .. ...\n--- .. .. E62\nC-5 01 .. ...\n", 1, 1);
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    // Here rowTick gets the count of rows read, not a row number: index 8 is the ninth read, the
    // last pass over row 2, on tick 10.
    p.ticks(rowTick(8, 1));
    EXPECT_FALSE(p.channel(0).active);
    p.ticks(1);
    EXPECT_TRUE(p.channel(0).active);
}

// EE2 holds the row for two more row lengths: row 0 is read on tick 2, stays through ticks 3 and
// 4, and row 1 follows on tick 5.
TEST(MusicSequencer, PatternDelayRepeatsTheRow)
{
    forge::AmSong song = tinySong("C-5 01 .. EE2\n--- .. .. ...\n", 1, 1, 4);
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(rowTick(0, 1));
    EXPECT_EQ(p.engine->song.row, 0);
    p.ticks(2);
    EXPECT_EQ(p.engine->song.row, 0);
    p.ticks(1);
    EXPECT_EQ(p.engine->song.row, 1);
}

TEST(MusicSequencer, SkippedAndEmptyOrderEntries)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n", 1, 1);
    song.patterns.push_back({2, std::vector<std::vector<forge::AmCell>>(4)});
    song.orders = {254, 7, 2};   // 7 names an empty slot
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    // Both unusable entries are passed within the one tick that takes the pattern, so they add no
    // silence to the song.
    p.ticks(1);
    EXPECT_EQ(p.engine->song.orderIndex, 2);
}

TEST(MusicSequencer, SongWithNothingToPlayStops)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n", 1, 1);
    // Neither entry leads to a pattern, so the search through the orders has to give up and stop
    // the song instead of going round for ever.
    song.orders = {254, 9};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(2);
    EXPECT_FALSE(p.engine->song.playing);
}

TEST(MusicSequencer, TickLengths)
{
    Player p;
    AudEngine& e = *p.engine;
    e.mixRate = 22050;
    e.song.flags = SONG_PATTERNS;
    e.song.tempo = 125;
    // The length is in samples with 16 fraction bits: 22050 * 2.5 / 125 = 441 exactly.
    EXPECT_EQ(audTickLength(e), 441u << 16);
    e.song.flags = 0;   // stream song at its defaults
    // In a stream song speed counts ticks per beat and tempo beats per minute, so a tick lasts
    // 22050 * 60 / (120 * 48) = 229.6875 samples.
    e.song.speed = 48;
    e.song.tempo = 120;
    EXPECT_EQ(audTickLength(e) >> 16, 229u);
    EXPECT_EQ(audTickLength(e) & 0xFFFF, 45056u);   // 3960/5760 of a sample
    e.song.tempo = 0;
    e.song.speed = 0;
    EXPECT_GT(audTickLength(e), 0u);                // no division by zero
}

TEST(MusicSequencer, PeriodTable)
{
    // This table is not linear: twelve entries up halves the period, as 13696 at 48 and 6848 at 60
    // show.
    EXPECT_EQ(audPeriodTable[48], 13696);
    EXPECT_EQ(audPeriodTable[49], 12927);
    EXPECT_EQ(audPeriodTable[60], 6848);
    EXPECT_EQ(audPeriodTable[119], 227);
    // Low notes are capped at 65280. Entry 20 would come to about 69000 without the cap, and entry
    // 21 is the first to fit below it.
    EXPECT_EQ(audPeriodTable[20], 65280);
    EXPECT_LT(audPeriodTable[21], 65280);
}

TEST(MusicSequencer, StreamSongEvents)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    // Without SONG_PATTERNS the song plays from its event streams, so the patterns are dropped and
    // a stream takes their place.
    song.flags = 0;
    song.patterns.clear();
    std::vector<u8> stream;
    forge::streamNote(stream, 0, 0, 60, 100, 0, 127, 32);
    forge::streamController(stream, 0, 0, 2, 50);
    forge::streamKeyOff(stream, 0, 3);
    forge::streamNote(stream, 1, 0, 125, 100, 0, 127, 32);   // no key-map entry: ignored
    // The delay of 20 keeps the stream's end well beyond the five ticks played here.
    forge::streamController(stream, 0, 20, 3, 0);
    forge::streamEnd(stream);
    song.streams.push_back({0, stream});
    // With the song's pans at 0, the 32 << 8 expected below has to come from the note event.
    song.pans = {0, 0};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(1);
    AudChannel& c = p.channel(0);
    EXPECT_TRUE(c.active);
    EXPECT_EQ(c.note, 60);
    // Stream volumes are squared and doubled: 100 gives 20000, and the maximum 127 gives 32258,
    // which still fits in 16 signed bits.
    EXPECT_EQ(c.noteVolume, 100 * 100 * 2);
    EXPECT_EQ(c.channelVolume, 50 * 50 * 2);   // the controller in the same tick
    EXPECT_EQ(c.pan, 32 << 8);
    p.ticks(3);
    EXPECT_FALSE(c.note & 0x80);
    p.ticks(1);                                 // delay 3 runs on the fourth tick after
    // Key off sets the top bit and leaves the note number in the lower bits.
    EXPECT_TRUE(c.note & 0x80);
    EXPECT_FALSE(p.channel(1).active);
}

// The note before the broken delay must still start, even though the song stops in the same tick.
TEST(MusicSequencer, StreamWithoutTerminatorEndsAtItsData)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    song.flags = 0;
    song.patterns.clear();
    std::vector<u8> stream;
    forge::streamNote(stream, 0, 0, 60, 100, 0, 127, 32);
    stream.push_back(0x80);   // a delay cut short
    song.streams.push_back({0, stream});
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(1);
    // Its end is where its data ends; as it never waits a tick, the looping
    // song would restart it without end within the tick, so the song stops.
    EXPECT_TRUE(p.channel(0).active);
    EXPECT_FALSE(p.engine->song.playing);
}

TEST(MusicSequencer, MasterFades)
{
    Player p;
    AudEngine& e = *p.engine;
    e.musicMaster = 100;
    e.musicTarget = 0;
    // The steps go 100, 53, 6, and the third would reach -41, so it is held at the target 0.
    e.musicStep = -47;
    e.song.flags = SONG_PATTERNS;
    audUpdateFades(e);
    EXPECT_EQ(e.musicMaster, 53);
    audUpdateFades(e);
    audUpdateFades(e);
    EXPECT_EQ(e.musicMaster, 0);   // the last step stops at the target
    EXPECT_EQ(p.channel(0).channelVolume, 0);
    // A channel with owner 1 takes its volume from the effects master, so it is loud here although
    // the music master has faded to 0.
    e.channels[0].owner = 1;
    e.sfxMaster = 127;
    audUpdateFades(e);
    EXPECT_EQ(e.channels[0].channelVolume, 127 * 127 * 2);
}

// Checks audTickLeavesChannel in both directions: where it says yes the channel must come through
// unchanged, and where it says no the ticks must really change it, so a prediction that is merely
// cautious also fails.
TEST(MusicSequencer, AChannelThatTicksAreSaidToLeaveAloneComesThroughThemAsItWent)
{
    // A song whose rows start notes and run effects on its own channels, an
    // effect voice beside it, and the ways a tick may change that voice.
    struct Case {
        const char* name;
        std::function<void(AudEngine&, AudChannel&)> set;
        bool leftAlone;
    };
    const Case cases[] = {
        {"an effect voice at the master's volume", [](AudEngine&, AudChannel&) {}, true},
        {"an effect voice with an effect running",
         [](AudEngine&, AudChannel& c) {
             // Command 10 is the A volume slide, here 15 steps down per later tick, so the voice's
             // volume moves.
             c.command = 10;
             c.parameter = 0x0F;
         },
         false},
        {"while the effects master fades",
         [](AudEngine& e, AudChannel&) {
             e.sfxTarget = 60;
             e.sfxStep = 1;
         },
         false},
        {"an effect voice at another volume", [](AudEngine&, AudChannel& c) { c.channelVolume = 1000; }, false},
        {"an effect voice on one of the song's channels",
         [](AudEngine& e, AudChannel&) { e.song.firstMusicChannel = 0; }, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Player p;
        ASSERT_EQ(p.load(forge::writeSongAM(tinySong("C-5 01 .. A04\n--- .. .. 448\nE-5 01 20 ...\n", 1))), AUD_OK);
        p.play();
        AudEngine& e = *p.engine;
        // This is an index into the engine's whole channel array. It lies outside the song's own
        // channels until the last case sets firstMusicChannel to 0.
        AudChannel& voice = e.channels[0];
        voice.owner = 1;
        voice.active = voice.playing = 1;
        voice.note = 60;
        voice.pan = voice.panTarget = 9000;
        voice.noteVolume = voice.volume = voice.baseVolume = 32767;
        // Exactly what the fade update computes for a master of 127, so rewriting it changes
        // nothing. The case with 1000 differs because the update replaces that value.
        voice.channelVolume = 127 * 127 * 2;
        voice.step = 40000;
        e.sfxMaster = e.sfxTarget = 127;
        t.set(e, voice);
        EXPECT_EQ(audTickLeavesChannel(e, 0), t.leftAlone);
        AudChannel before;
        // Copied as raw bytes, after the case has made its change, because memcmp below also
        // compares any padding, which plain assignment need not carry over.
        std::memcpy(&before, &voice, sizeof before);
        p.ticks(40);   // rows read, later ticks and the song's start again
        EXPECT_EQ(std::memcmp(&before, &voice, sizeof before) == 0, t.leftAlone);
    }
}
