#include "host/audio_header.h"

#include "host/audio_decoder.h"
#include "host/tests/tone_files.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

constexpr int kRate = 22050;

bool readable(const std::string& bytes)
{
    return host::audioHeaderReadable({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::string le(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// A RIFF WAVE of the chunks given, each an id and its bytes.
std::string wave(const std::vector<std::pair<std::string, std::string>>& chunks)
{
    std::string body = "WAVE";
    for (const auto& [id, bytes] : chunks)
        body += id + le(static_cast<std::uint32_t>(bytes.size()), 4) + bytes + (bytes.size() % 2 ? "\0" : "");
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// The extensible form of a 16-bit stereo format chunk, with the sub-format's
// identifier after its first two bytes.
std::string extensibleFormat(const std::string& guidTail)
{
    return le(0xFFFE, 2) + le(2, 2) + le(kRate, 4) + le(kRate * 4, 4) + le(4, 2) + le(16, 2) + le(22, 2) + le(16, 2) +
           le(3, 4) + le(1, 2) + guidTail;
}

// A FLAC stream of the metadata blocks given, each a type and its bytes, the
// last marked so.
std::string flac(const std::vector<std::pair<int, std::string>>& blocks)
{
    std::string out = "fLaC";
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto& [type, bytes] = blocks[i];
        const auto size = static_cast<std::uint32_t>(bytes.size());
        out += static_cast<char>(type | (i + 1 == blocks.size() ? 0x80 : 0));
        out += {static_cast<char>(size >> 16), static_cast<char>(size >> 8), static_cast<char>(size)};
        out += bytes;
    }
    return out;
}

// Stream information of 16-bit stereo at 22,050 Hz in blocks of 4,096.
const std::string kStreamInfo = std::string("\x10\x00\x10\x00", 4) + std::string(6, '\0') +
                                std::string("\x05\x62\x22\xF0", 4) + std::string(20, '\0');

// A Vorbis comment block: the vendor, then the comments.
std::string comments(const std::string& vendor, const std::vector<std::string>& texts)
{
    std::string out = le(static_cast<std::uint32_t>(vendor.size()), 4) + vendor +
                      le(static_cast<std::uint32_t>(texts.size()), 4);
    for (const std::string& text : texts)
        out += le(static_cast<std::uint32_t>(text.size()), 4) + text;
    return out;
}

const std::string kPcmGuidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);

// Whether the decoder opens these bytes as a file.
bool decodes(const TempDir& dir, const std::string& bytes, std::string* why)
{
    testing_support::writeFile(dir / "cut.audio", bytes);
    host::AudioDecoder decoder;
    return decoder.open((dir / "cut.audio").string(), why);
}

}  // namespace

// What the decoders' own encoders write, and the forge's WAV writer, is told
// from its header, as is a hand-made WAV of the extensible form.
TEST(AudioHeader, TellsFilesOfEachKindFromTheirHeader)
{
    TempDir dir;
    for (const char* name : {"tone.wav", "tone.flac", "tone.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        if (!host_tests::writeTone(path, kRate, 0.3, 8000, 441))
            continue;  // no encoder for it here
        EXPECT_TRUE(host::audioFileHeaderReadable(path));
    }
    testing_support::writeFile(dir / "mono.wav", forge::wavFile(std::vector<std::int16_t>(800, 100), 1, 8000));
    EXPECT_TRUE(host::audioFileHeaderReadable((dir / "mono.wav").string()));
    const std::string made[] = {
        wave({{"fmt ", extensibleFormat(kPcmGuidTail)}, {"data", std::string(400, 'x')}}),
        flac({{0, kStreamInfo}, {1, std::string(8, '\0')}, {3, std::string(18, '\0')},
              {4, comments("forge", {"TITLE=Bridge", "TRACKNUMBER=2"})}}),
    };
    for (const std::string& bytes : made) {
        EXPECT_TRUE(readable(bytes)) << bytes.substr(0, 4);
        std::string why;
        EXPECT_TRUE(decodes(dir, bytes, &why)) << bytes.substr(0, 4) << ": " << why;
    }
    EXPECT_FALSE(host::audioFileHeaderReadable((dir / "missing.wav").string()));
}

// The header cannot tell: the decoder is asked, and refuses most of these.
TEST(AudioHeader, LeavesWhatItCannotTellToTheDecoder)
{
    const std::string format16 = le(1, 2) + le(2, 2) + le(kRate, 4) + le(kRate * 4, 4) + le(4, 2) + le(16, 2);
    const std::string samples(400, 'x');
    std::string guidOff = kPcmGuidTail;
    guidOff[13] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a word", "RIFF, and no more"},
        {"no format", wave({{"data", samples}})},
        {"data before format", wave({{"data", samples}, {"fmt ", format16}})},
        {"no data", wave({{"fmt ", format16}, {"LIST", "INFO"}})},
        {"two formats", wave({{"fmt ", format16}, {"fmt ", format16}, {"data", samples}})},
        {"short format", wave({{"fmt ", format16.substr(0, 14)}, {"data", samples}})},
        {"format past the end", wave({{"fmt ", format16}}).substr(0, 30)},
        {"a rate too low", forge::wavFile(std::vector<std::int16_t>(64, 100), 1, 999)},
        {"a rate too high", forge::wavFile(std::vector<std::int16_t>(64, 100), 1, 687887906)},
        {"no channels", wave({{"fmt ", le(1, 2) + le(0, 2) + format16.substr(4)}, {"data", samples}})},
        {"12-bit samples", wave({{"fmt ", format16.substr(0, 14) + le(12, 2)}, {"data", samples}})},
        {"a compressed format", wave({{"fmt ", le(0x55, 2) + format16.substr(2)}, {"data", samples}})},
        {"another sub-format", wave({{"fmt ", extensibleFormat(guidOff)}, {"data", samples}})},
        {"false FLAC", "fLaC but not really"},
        {"FLAC without stream information", flac({{4, comments("forge", {})}})},
        {"FLAC with stream information twice", flac({{0, kStreamInfo}, {0, kStreamInfo}})},
        {"FLAC with a picture", flac({{0, kStreamInfo}, {6, std::string(40, '\0')}})},
        {"FLAC comments past their block", flac({{0, kStreamInfo}, {4, comments("forge", {"A=1"}).substr(0, 16)}})},
        {"FLAC metadata past the end", flac({{0, kStreamInfo}, {4, comments("forge", {})}}).substr(0, 50)},
        {"FLAC blocks of 15", flac({{0, std::string("\x00\x0F\x00\x0F", 4) + kStreamInfo.substr(4)}})},
        {"an ID3 tag", "ID3\x04" + std::string(200, '\0')},
        {"an Ogg page alone", "OggS" + std::string(60, '\0')},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(readable(c.bytes)) << c.what;
}

// Every cut of a file, and every byte of its header changed, that the header
// test still takes is a file the decoder opens: a yes never lets a file onto
// the disc that the decoder would have refused.
TEST(AudioHeader, TakesNoFileTheDecoderRefuses)
{
    TempDir dir;
    for (const char* name : {"tone.wav", "tone.flac", "tone.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        if (!host_tests::writeTone(path, kRate, 0.3, 8000, 441))
            continue;
        const std::string whole = testing_support::readFile(path);
        ASSERT_TRUE(readable(whole));
        // The headers are within the first few kilobytes: every cut in the
        // first of them, one every few bytes to the first sound and one
        // every few hundred after it.
        std::vector<std::string> variants;
        for (std::size_t cut = 0; cut < whole.size(); cut += cut < 256 ? 1 : cut < 8192 ? 29 : 397)
            variants.push_back(whole.substr(0, cut));
        for (std::size_t at = 0; at < std::min<std::size_t>(whole.size(), 512); ++at) {
            variants.push_back(whole);
            variants.back()[at] = static_cast<char>(variants.back()[at] ^ 0x41);
        }
        for (const std::string& bytes : variants) {
            if (!readable(bytes))
                continue;
            std::string why;
            EXPECT_TRUE(decodes(dir, bytes, &why)) << bytes.size() << " bytes: " << why;
        }
    }
}
