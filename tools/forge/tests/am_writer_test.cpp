/*
 * Checks the song text parser from both sides: one text whose settings and two-row pattern are
 * compared field by field with the parsed song, and a table of bad texts that must each be refused
 * with a message.
 */
#include "tools/forge/writers/am_writer.h"

#include <gtest/gtest.h>

TEST(SongText, ReadsCellsAndSettings)
{
    forge::AmSong song;
    std::string error;
    ASSERT_TRUE(forge::parseSongText("title T\nspeed 4\ntempo 99\namiga\nchannels 2\npans 1 2\n"
                                     "instrument 3 saw\norder 0 0\npattern 0\n"
                                     "C#4 03 7F E62 | === .. .. ...\n--- .. .. ... | B-9 .. .. ...\n",
                                     song, error))
        << error;
    EXPECT_EQ(song.title, "T");
    EXPECT_EQ(song.speed, 4);
    EXPECT_EQ(song.tempo, 99);
    EXPECT_EQ(song.flags, SONG_PATTERNS | SONG_AMIGA);
    EXPECT_EQ(song.pans, (std::vector<u8>{1, 2}));
    ASSERT_EQ(song.instruments.size(), 1u);
    EXPECT_EQ(song.instruments[0].program, 2);
    ASSERT_EQ(song.patterns.size(), 1u);
    const auto& rows = song.patterns[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    // The pair is instrument 03 and the note, 12 to the octave plus semitone plus one: C#4 gives
    // 50.
    EXPECT_EQ(rows[0][0].note, std::make_pair(u8(3), u8(4 * 12 + 1 + 1)));
    EXPECT_EQ(rows[0][0].volume, u8(0x7F));
    // E62 splits into the command, hex E or 14, and the parameter byte 0x62.
    EXPECT_EQ(rows[0][0].effect, std::make_pair(u8(14), u8(0x62)));
    EXPECT_EQ(rows[0][1].note->second, 128);
    // The --- cell of channel 0 leaves no entry, so the row's first entry is B-9 in channel 1: 9 *
    // 12 + 11 + 1 = 120.
    EXPECT_EQ(rows[1][0].channel, 1);
    EXPECT_EQ(rows[1][0].note->second, 120);
}

TEST(SongText, Errors)
{
    const char* bad[] = {
        "order 0\npattern 0\nH-5 01 .. ...\n",             // no such note
        "order 0\npattern 0\nC-5 01 .. ..\n",              // a short effect
        "order 0\npattern 0\nC-5 01\n",                    // a short cell
        "channels 1\norder 0\npattern 0\nC-5 01 .. ... | C-5 01 .. ...\n",
        "order 0\npattern 0\n",                            // no rows
        "pattern 0\nC-5 01 .. ...\n",                      // no order list
        "speed 0\n",
        "instrument 1 organ\n",
        "volume 3\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        forge::AmSong song;
        // Fresh for each text, so a message left by an earlier one cannot satisfy the check below.
        std::string error;
        EXPECT_FALSE(forge::parseSongText(text, song, error));
        EXPECT_FALSE(error.empty());
    }
}
