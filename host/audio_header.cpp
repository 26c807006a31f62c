#include "host/audio_header.h"

#include "host/audio_decoder.h"
#include "host/posix_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace host {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t le16(Bytes b, std::size_t at)
{
    return b[at] | std::uint32_t{b[at + 1]} << 8;
}

std::uint32_t le32(Bytes b, std::size_t at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

std::uint32_t be16(Bytes b, std::size_t at)
{
    return std::uint32_t{b[at]} << 8 | b[at + 1];
}

std::uint32_t be24(Bytes b, std::size_t at)
{
    return be16(b, at) << 8 | b[at + 2];
}

bool holds(Bytes b, std::size_t at, const char* text, std::size_t length)
{
    return at + length <= b.size() && std::memcmp(b.data() + at, text, length) == 0;
}

bool holds(Bytes b, std::size_t at, const char* text)
{
    return holds(b, at, text, std::strlen(text));
}

bool rateTaken(std::uint64_t rate)
{
    return rate >= kAudioMinRate && rate <= kAudioMaxRate;
}

bool channelsTaken(std::uint32_t channels)
{
    return channels >= 1 && channels <= 8;
}

// A "fmt " chunk of PCM or floating-point samples, also in the extensible
// form, whose sub-format is one of the two.
bool waveFormatTaken(Bytes f)
{
    std::uint32_t tag = le16(f, 0), channels = le16(f, 2), rate = le32(f, 4), align = le16(f, 12), bits = le16(f, 14);
    if (tag == 0xFFFE) {
        static const char kSubFormatTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
        if (f.size() < 40 || le16(f, 16) < 22 || !holds(f, 26, kSubFormatTail, 14))
            return false;
        tag = le16(f, 24);
    }
    const bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floating = tag == 3 && (bits == 32 || bits == 64);
    return (pcm || floating) && channelsTaken(channels) && rateTaken(rate) && align == channels * bits / 8;
}

// A RIFF WAVE whose format chunk is taken and comes before its data chunk.
bool waveReadable(Bytes b)
{
    if (!holds(b, 0, "RIFF") || !holds(b, 8, "WAVE"))
        return false;
    bool format = false;
    for (std::uint64_t at = 12; at + 8 <= b.size();) {
        const std::uint64_t size = le32(b, at + 4);
        if (holds(b, at, "data"))
            return format;
        if (holds(b, at, "fmt ")) {
            if (format || size < 16 || at + 8 + size > b.size() || !waveFormatTaken(b.subspan(at + 8, size)))
                return false;
            format = true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// A Vorbis comment block whose lengths stay within it.
bool vorbisCommentWhole(Bytes block)
{
    std::uint64_t at = 0;
    const auto skipText = [&] {
        if (at + 4 > block.size())
            return false;
        at += 4 + std::uint64_t{le32(block, at)};
        return at <= block.size();
    };
    if (!skipText() || at + 4 > block.size())
        return false;
    const std::uint32_t count = le32(block, at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!skipText())
            return false;
    return true;
}

// A FLAC stream whose first metadata block is a stream information block
// that the decoder takes, and whose metadata blocks end, whole, in the head.
// Only blocks the demuxer reads without judging them may follow (padding,
// application data, a seek table) and Vorbis comments, whose lengths are
// checked; a picture or a cue sheet is left to the decoder.
bool flacReadable(Bytes b)
{
    constexpr std::size_t kStreamInfo = 34;
    if (!holds(b, 0, "fLaC") || b.size() < 8 + kStreamInfo || (b[4] & 0x7F) != 0 || be24(b, 5) != kStreamInfo)
        return false;
    const Bytes info = b.subspan(8, kStreamInfo);
    const std::uint32_t minBlock = be16(info, 0), maxBlock = be16(info, 2);
    const std::uint32_t rate = std::uint32_t{info[10]} << 12 | std::uint32_t{info[11]} << 4 | info[12] >> 4;
    const std::uint32_t bits = ((info[12] & 1u) << 4 | info[13] >> 4) + 1;
    if (minBlock < 16 || maxBlock < minBlock || !rateTaken(rate) || bits < 8 || bits > 24 || bits % 4 != 0)
        return false;
    enum : std::uint32_t { kStreamInfoBlock, kPadding, kApplication, kSeekTable, kVorbisComment };
    for (std::uint64_t at = 4; at + 4 <= b.size();) {
        const bool last = b[at] & 0x80;
        const std::uint32_t type = b[at] & 0x7F;
        const std::uint64_t size = be24(b, at + 1);
        if ((type == kStreamInfoBlock) != (at == 4) || type > kVorbisComment || at + 4 + size > b.size() ||
            (type == kVorbisComment && !vorbisCommentWhole(b.subspan(at + 4, size))))
            return false;
        if (last)
            return true;
        at += 4 + size;
    }
    return false;
}

constexpr std::array<std::uint32_t, 256> oggCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}

// The page's checksum, taken with its own checksum field as zeros.
std::uint32_t oggCrc(Bytes page)
{
    static constexpr std::array<std::uint32_t, 256> kTable = oggCrcTable();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const std::uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = crc << 8 ^ kTable[(crc >> 24 ^ byte) & 0xFF];
    }
    return crc;
}

// A Vorbis identification header the decoder takes.
bool vorbisIdentificationTaken(const std::vector<std::uint8_t>& p)
{
    if (p.size() < 30 || !holds(p, 0, "\x01vorbis", 7) || le32(p, 7) != 0)
        return false;
    const std::uint32_t small = p[28] & 0x0F, large = p[28] >> 4;
    return channelsTaken(p[11]) && rateTaken(le32(p, 12)) && small >= 6 && small <= large && large <= 13 &&
           (p[29] & 1);
}

// An Ogg stream of Vorbis alone, whose three header packets (identification,
// comment, setup) stand whole in pages with good checksums, followed by a
// whole page of sound, which the demuxer reads before it opens the stream.
bool oggVorbisReadable(Bytes b)
{
    std::vector<std::vector<std::uint8_t>> packets(1);
    std::uint32_t serial = 0;
    for (std::size_t at = 0;;) {
        const bool sound = packets.size() > 3;  // the headers are whole
        if (at + 27 > b.size() || !holds(b, at, "OggS") || b[at + 4] != 0)
            return false;
        const std::uint8_t flags = b[at + 5];
        const bool first = at == 0;
        if (first)
            serial = le32(b, at + 14);
        // The first page begins the stream and no other does: a second
        // stream beside this one is left to the decoder.
        if (bool(flags & 0x02) != first || le32(b, at + 14) != serial || bool(flags & 0x01) != !packets.back().empty())
            return false;
        const std::size_t segments = b[at + 26];
        std::size_t length = 27 + segments;
        if (at + length > b.size())
            return false;
        for (std::size_t s = 0; s < segments; ++s)
            length += b[at + 27 + s];
        if (at + length > b.size() || oggCrc(b.subspan(at, length)) != le32(b, at + 22))
            return false;
        if (sound)
            break;
        std::size_t body = at + 27 + segments;
        for (std::size_t s = 0; s < segments && packets.size() <= 3; ++s) {
            const std::uint8_t lace = b[at + 27 + s];
            packets.back().insert(packets.back().end(), b.begin() + body, b.begin() + body + lace);
            body += lace;
            if (lace < 255)
                packets.emplace_back();
        }
        if (first && packets.size() < 2)
            return false;  // the identification header has a page of its own
        at += length;
    }
    return vorbisIdentificationTaken(packets[0]) && holds(packets[1], 0, "\x03vorbis", 7) &&
           holds(packets[2], 0, "\x05vorbis", 7);
}

}  // namespace

bool audioHeaderReadable(std::span<const std::uint8_t> head)
{
    head = head.first(std::min(head.size(), kAudioHeaderBytes));
    return waveReadable(head) || flacReadable(head) || oggVorbisReadable(head);
}

bool audioFileHeaderReadable(const std::string& path)
{
    const int fd = openForReading(path);
    if (fd < 0)
        return false;
    std::vector<std::uint8_t> head(kAudioHeaderBytes);
    const Transfer got = readBytes(fd, head.data(), head.size(), head.size());
    closeFile(fd);
    if (got.error)
        return false;
    head.resize(got.done);
    return audioHeaderReadable(head);
}

}  // namespace host
