/*
 * Turns session frames and discovery datagrams into bytes and back. The encoders chain calls on a
 * WireWriter, which appends to one vector; the decoders pull the same fields in the same order
 * through a WireReader, so a field added or moved on one side must change on the other too. The
 * reader keeps a position and a failure flag, and once a read has failed the later ones yield
 * zeros or empty values. decodeFrame and decodeDiscoveryReply therefore accept a result only if
 * atEnd() holds after the last field.
 */
#include "host/net_wire.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr std::uint8_t kRequestMagic[4] = {'M', 'W', 'N', 'Q'};
constexpr std::uint8_t kReplyMagic[4] = {'M', 'W', 'N', 'A'};
constexpr std::uint8_t kDiscoveryVersion = 1;

// Nothing in the bytes tells whether the key is there, so writer and reader must pass the same
// withKey: false for the list in Welcome, true for Announce.
void writeMember(WireWriter& w, const WireMember& m, bool withKey)
{
    w.u32(m.id).u32(m.order).u32(m.address).u16(m.port);
    if (withKey)
        w.u64(m.key);
    w.text(m.name);
}

WireMember readMember(WireReader& r, bool withKey)
{
    WireMember m;
    m.id = r.u32();
    m.order = r.u32();
    m.address = r.u32();
    m.port = r.u16();
    if (withKey)
        m.key = r.u64();
    m.name = r.text(kMaxPlayerName);
    return m;
}

}  // namespace

std::string boundedText(std::string_view text, std::size_t limit)
{
    std::string out(text.substr(0, std::min(limit, text.size())));
    for (char& c : out) {
        // Where char is signed, bytes from 128 up would be negative and count as below 32; as
        // unsigned they pass unchanged.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127)
            c = '?';
    }
    return out;
}

WireWriter& WireWriter::u8(std::uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

WireWriter& WireWriter::u16(std::uint16_t v)
{
    // The low byte goes first, so 0x1234 is written as 34 12; the wider writers build on this
    // order.
    return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8));
}

WireWriter& WireWriter::u32(std::uint32_t v)
{
    return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16));
}

WireWriter& WireWriter::u64(std::uint64_t v)
{
    return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32));
}

WireWriter& WireWriter::guid(const NetGuid& g) { return bytes(g.data(), g.size()); }

WireWriter& WireWriter::bytes(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
}

WireWriter& WireWriter::text(std::string_view s)
{
    // The text is cut to what the u16 length can hold, so the length always matches the bytes that
    // follow it.
    const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
    return u16(static_cast<std::uint16_t>(n)).bytes(s.data(), n);
}

WireReader::WireReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

bool WireReader::take(std::size_t n)
{
    // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n could for a huge n.
    // The failure sticks: a later, smaller read fails too, even if its bytes are there.
    if (!ok_ || size_ - at_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t WireReader::u8()
{
    if (!take(1))
        return 0;
    return data_[at_++];
}

std::uint16_t WireReader::u16()
{
    // The low half is read in a statement of its own because C++ does not fix the order in which
    // the operands of | are evaluated.
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
}

std::uint32_t WireReader::u32()
{
    const std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
}

std::uint64_t WireReader::u64()
{
    const std::uint64_t lo = u32();
    return lo | (static_cast<std::uint64_t>(u32()) << 32);
}

NetGuid WireReader::guid()
{
    NetGuid g{};
    if (take(g.size())) {
        std::memcpy(g.data(), data_ + at_, g.size());
        at_ += g.size();
    }
    return g;
}

std::string WireReader::text(std::size_t limit)
{
    const std::size_t n = u16();
    // A length over the limit fails the whole read instead of cutting the text, so boundedText
    // below only has control bytes left to replace.
    if (n > limit) {
        ok_ = false;
        return {};
    }
    if (!take(n))
        return {};
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return boundedText(s, limit);
}

// Hands out the unread bytes without copying, so the pointer lives only as long as the caller's
// buffer. It moves to the end, which lets atEnd() hold afterwards; a failed reader gives size 0.
const std::uint8_t* WireReader::rest(std::size_t* size)
{
    *size = ok_ ? size_ - at_ : 0;
    const std::uint8_t* p = data_ + at_;
    at_ = size_;
    return p;
}

std::vector<std::uint8_t> encodeFrame(const WireFrame& f)
{
    WireWriter w;
    w.u8(static_cast<std::uint8_t>(f.kind));
    switch (f.kind) {
    case FrameKind::Join: w.guid(f.application).guid(f.instance); break;
    case FrameKind::Accept: w.guid(f.instance).u32(f.maxPlayers).u32(f.flags).text(f.name); break;
    case FrameKind::Refuse: w.u32(f.result); break;
    case FrameKind::Player: w.text(f.name); break;
    case FrameKind::Welcome:
        // The joiner's own entry carries only id, order and key; its address, port and name are
        // not sent.
        w.u32(f.member.id).u32(f.member.order).u64(f.member.key).u32(f.hostId);
        w.u8(static_cast<std::uint8_t>(f.members.size()));
        for (const WireMember& m : f.members)
            writeMember(w, m, false);
        break;
    case FrameKind::Announce: writeMember(w, f.member, true); break;
    case FrameKind::Hello: w.guid(f.instance).u32(f.member.id).u64(f.member.key); break;
    case FrameKind::Left: w.u32(f.id); break;
    case FrameKind::Bye: break;
    case FrameKind::App: w.bytes(f.payload.data(), f.payload.size()); break;
    }
    return w.data();
}

std::optional<WireFrame> decodeFrame(const void* data, std::size_t size)
{
    if (size < 1 || size > kMaxFrame)
        return std::nullopt;
    WireReader r(data, size);
    WireFrame f;
    const std::uint8_t kind = r.u8();
    // Checked before the cast, and as a range, so the kinds must stay contiguous from Join to App.
    if (kind < static_cast<std::uint8_t>(FrameKind::Join) || kind > static_cast<std::uint8_t>(FrameKind::App))
        return std::nullopt;
    f.kind = static_cast<FrameKind>(kind);
    switch (f.kind) {
    case FrameKind::Join:
        f.application = r.guid();
        f.instance = r.guid();
        break;
    case FrameKind::Accept:
        f.instance = r.guid();
        f.maxPlayers = r.u32();
        f.flags = r.u32();
        f.name = r.text(kMaxSessionName);
        break;
    case FrameKind::Refuse: f.result = r.u32(); break;
    case FrameKind::Player: f.name = r.text(kMaxPlayerName); break;
    case FrameKind::Welcome: {
        f.member.id = r.u32();
        f.member.order = r.u32();
        f.member.key = r.u64();
        f.hostId = r.u32();
        const std::size_t count = r.u8();
        // The joiner is not in the list, so with 16 players at most it names up to 15 others. At
        // full length that is 22 bytes plus 15 times 79, or 1207, within kMaxFrame.
        if (count >= kMaxMembers)
            return std::nullopt;
        for (std::size_t i = 0; i < count && r.ok(); ++i)
            f.members.push_back(readMember(r, false));
        break;
    }
    case FrameKind::Announce: f.member = readMember(r, true); break;
    case FrameKind::Hello:
        f.instance = r.guid();
        f.member.id = r.u32();
        f.member.key = r.u64();
        break;
    case FrameKind::Left: f.id = r.u32(); break;
    case FrameKind::Bye: break;
    case FrameKind::App: {
        std::size_t n = 0;
        const std::uint8_t* p = r.rest(&n);
        if (n == 0 || n > kMaxAppMessage)
            return std::nullopt;
        f.payload.assign(p, p + n);
        break;
    }
    }
    // One test covers both errors: a read that ran short and bytes left over after the last field.
    if (!r.atEnd())
        return std::nullopt;
    // A player id of 0 names the system and every player: it is never a player's.
    const bool namesPlayer = f.kind == FrameKind::Welcome || f.kind == FrameKind::Announce ||
                             f.kind == FrameKind::Hello;
    if (namesPlayer && f.member.id == 0)
        return std::nullopt;
    if (f.kind == FrameKind::Left && f.id == 0)
        return std::nullopt;
    for (const WireMember& m : f.members)
        if (m.id == 0)
            return std::nullopt;
    return f;
}

std::vector<std::uint8_t> encodeDiscoveryRequest(const NetGuid& application)
{
    WireWriter w;
    w.bytes(kRequestMagic, 4).u8(kDiscoveryVersion).guid(application);
    return w.data();
}

std::optional<NetGuid> decodeDiscoveryRequest(const void* data, std::size_t size)
{
    // 4 bytes of magic, 1 of version and 16 of GUID make 21. The size is compared first so that
    // memcmp never reads past a short datagram, and the reads below cannot run short.
    if (size != 21 || std::memcmp(data, kRequestMagic, 4) != 0)
        return std::nullopt;
    WireReader r(static_cast<const std::uint8_t*>(data) + 4, size - 4);
    if (r.u8() != kDiscoveryVersion)
        return std::nullopt;
    return r.guid();
}

std::vector<std::uint8_t> encodeDiscoveryReply(const DiscoveryReply& reply)
{
    WireWriter w;
    w.bytes(kReplyMagic, 4).u8(kDiscoveryVersion).guid(reply.application).guid(reply.instance);
    w.u32(reply.players).u32(reply.maxPlayers).u16(reply.port).text(reply.name);
    return w.data();
}

std::optional<DiscoveryReply> decodeDiscoveryReply(const void* data, std::size_t size)
{
    if (size < 4 || size > kMaxFrame || std::memcmp(data, kReplyMagic, 4) != 0)
        return std::nullopt;
    WireReader r(static_cast<const std::uint8_t*>(data) + 4, size - 4);
    if (r.u8() != kDiscoveryVersion)
        return std::nullopt;
    DiscoveryReply reply;
    reply.application = r.guid();
    reply.instance = r.guid();
    reply.players = r.u32();
    reply.maxPlayers = r.u32();
    reply.port = r.u16();
    reply.name = r.text(kMaxSessionName);
    // A reply with port 0 is refused, as it gives no port to connect to.
    if (!r.atEnd() || reply.port == 0)
        return std::nullopt;
    return reply;
}

}  // namespace host
