// The frames that the peers of a network session exchange, and the two
// datagrams of session discovery, each written and read field by field,
// little-endian. Every reader checks the length before it reads a field and
// refuses a frame that is short, too long or names an unknown kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using NetGuid = std::array<std::uint8_t, 16>;

constexpr std::size_t kMaxPlayerName = 63;    // bytes of a player's short name
constexpr std::size_t kMaxSessionName = 319;  // bytes of a session's name
constexpr std::size_t kMaxAppMessage = 512;   // bytes of one application message
constexpr std::size_t kMaxFrame = 2048;       // bytes of any frame on a link
constexpr std::size_t kMaxMembers = 16;       // players one session holds at most

// Printable text only: bytes below 32 and 127 become '?', and the text is cut
// to limit bytes, so a name or text from a peer is safe to log and show.
std::string boundedText(std::string_view text, std::size_t limit);

// Little-endian field writer.
class WireWriter {
public:
    WireWriter& u8(std::uint8_t v);
    WireWriter& u16(std::uint16_t v);
    WireWriter& u32(std::uint32_t v);
    WireWriter& u64(std::uint64_t v);
    WireWriter& guid(const NetGuid& g);
    WireWriter& bytes(const void* data, std::size_t size);
    // A u16 length, then the text.
    WireWriter& text(std::string_view s);
    const std::vector<std::uint8_t>& data() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// Little-endian field reader; every read past the end fails and leaves the
// reader failed, so a caller checks ok() once after its reads.
class WireReader {
public:
    WireReader(const void* data, std::size_t size);
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    NetGuid guid();
    // A text written by WireWriter::text, refused when longer than limit.
    std::string text(std::size_t limit);
    const std::uint8_t* rest(std::size_t* size);
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && at_ == size_; }

private:
    bool take(std::size_t n);
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

enum class FrameKind : std::uint8_t {
    Join = 1,      // joiner to host: application and instance
    Accept = 2,    // host to joiner: the session is open to it
    Refuse = 3,    // host to joiner: a result saying why not
    Player = 4,    // joiner to host: create my player with this name
    Welcome = 5,   // host to joiner: your id, key and the players
    Announce = 6,  // host to players: a new player and where it listens
    Hello = 7,     // new player to the others: who I am
    Left = 8,      // host to players: a player has gone
    Bye = 9,       // a player leaves
    App = 10,      // an application message
};

// One other player as the host describes it.
struct WireMember {
    std::uint32_t id = 0;
    std::uint32_t order = 0;  // join order: the earliest survivor takes over as host
    std::uint32_t address = 0;  // IPv4, host byte order
    std::uint16_t port = 0;
    std::uint64_t key = 0;    // what the player shows the others when it links to them
    std::string name;
};

struct WireFrame {
    FrameKind kind = FrameKind::App;
    NetGuid application{};
    NetGuid instance{};
    std::uint32_t maxPlayers = 0;
    std::uint32_t flags = 0;
    std::uint32_t result = 0;
    std::uint32_t id = 0;
    std::uint32_t hostId = 0;
    std::string name;
    WireMember member;                // Welcome (the joiner itself), Announce, Hello
    std::vector<WireMember> members;  // Welcome: the players already there
    std::vector<std::uint8_t> payload;  // App
};

std::vector<std::uint8_t> encodeFrame(const WireFrame& frame);
// The frame, or nothing for a frame that is short, too long, of an unknown
// kind or with a field out of range.
std::optional<WireFrame> decodeFrame(const void* data, std::size_t size);

// Discovery: a request names the application; a reply describes a session.
struct DiscoveryReply {
    NetGuid application{};
    NetGuid instance{};
    std::uint32_t players = 0;
    std::uint32_t maxPlayers = 0;
    std::uint16_t port = 0;  // where the session's host listens
    std::string name;
};

std::vector<std::uint8_t> encodeDiscoveryRequest(const NetGuid& application);
std::optional<NetGuid> decodeDiscoveryRequest(const void* data, std::size_t size);
std::vector<std::uint8_t> encodeDiscoveryReply(const DiscoveryReply& reply);
std::optional<DiscoveryReply> decodeDiscoveryReply(const void* data, std::size_t size);

}  // namespace host
