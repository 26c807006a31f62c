// Writes frames and discovery datagrams of a network session, as the peers
// send them, into the given folder.
#include "host/net_wire.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The stream is a temporary that closes at the end of the statement, so the file is closed when
// save returns. Binary mode keeps a byte such as 0x0A from being expanded on platforms that
// translate line ends.
void save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Sets nothing but the kind. The other fields keep the defaults of WireFrame, so main fills in
// just what each kind of frame needs.
host::WireFrame frame(host::FrameKind kind)
{
    host::WireFrame f;
    f.kind = kind;
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_net_frames FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    host::WireFrame welcome = frame(host::FrameKind::Welcome);
    welcome.member = {7, 2, 0, 0, 99, ""};
    // This 9 is also the first number of the first entry in the list below, while the 7 given in
    // member has no entry there.
    welcome.hostId = 9;
    welcome.members = {{9, 0, 0x7F000001, 40000, 0, "Ada"}, {8, 1, 0x7F000001, 40001, 0, "Bea"}};
    save(folder / "welcome", host::encodeFrame(welcome));
    host::WireFrame announce = frame(host::FrameKind::Announce);
    announce.member = {5, 3, 0x7F000001, 40002, 1234, "Cy"};
    save(folder / "announce", host::encodeFrame(announce));
    host::WireFrame accept = frame(host::FrameKind::Accept);
    accept.maxPlayers = 4;
    accept.name = "testsession";
    save(folder / "accept", host::encodeFrame(accept));
    host::WireFrame app = frame(host::FrameKind::App);
    app.payload = {5, 0, 0, 0, 1, 2, 3, 4};
    save(folder / "app", host::encodeFrame(app));
    // A Bye is encoded straight from the helper, with no field set besides its kind.
    save(folder / "bye", host::encodeFrame(frame(host::FrameKind::Bye)));
    host::DiscoveryReply reply;
    reply.players = 2;
    reply.maxPlayers = 4;
    reply.port = 41000;
    reply.name = "testsession";
    save(folder / "reply", host::encodeDiscoveryReply(reply));
    save(folder / "request", host::encodeDiscoveryRequest({}));
    return 0;
}
