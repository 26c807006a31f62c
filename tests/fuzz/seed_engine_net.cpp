// Writes traffic of the engine network's game, as its fuzz target reads it
// (records of an operation byte, a length byte and the bytes), into the
// given folder: a join, player records and actions from a client, texts,
// the server's state, status and ping answers, stream messages and time.
#include "multiplayer/engine_net.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

enum Operation : u8 { kToServer = 0, kToServerRaw, kToClient, kSlotStream, kClientStream, kJoin, kTime };

void add(Bytes& out, Operation operation, const Bytes& bytes)
{
    out.push_back(operation);
    out.push_back(static_cast<u8>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A datagram with room for its checksum, which the target fills in.
Bytes packet(u8 type, u8 sequence, const Bytes& payload)
{
    Bytes p = {0, 0, type, sequence};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

void save(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_engine_net FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];

    Bytes join;
    add(join, kJoin, {9, 15, '1', '3', ' ', ' ', 2, 0, 0});
    add(join, kTime, {1});
    save(folder / "join", join);

    Bytes client;
    Bytes record(10, 0);
    record[0] = 1, record[1] = 12, record[4] = 100, record[6] = 50;
    Bytes players = {0x03, 0x00};
    players.insert(players.end(), record.begin(), record.end());
    players.insert(players.end(), record.begin(), record.end());
    add(client, kToServer, packet(1, 0, players));
    add(client, kToServer, packet(8, 1, {1, 0, 7, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    add(client, kToServer, packet(10, 3, {'h', 'e', 'l', 'l', 'o', 0}));
    add(client, kToServer, packet(3, 4, {}));
    add(client, kToServerRaw, packet(1, 5, players));
    add(client, kSlotStream, {4, 1, 2, 3, 2, 9});
    save(folder / "client_to_server", client);

    Bytes server;
    Bytes state = {1, 7, 0, 0xCC};
    Bytes serverRecord(11, 0);
    serverRecord[0] = 3, serverRecord[1] = 10, serverRecord[4] = 64;
    state.insert(state.end(), serverRecord.begin(), serverRecord.end());
    add(server, kToClient, packet(2, 0, state));
    Bytes status(35, 0);
    std::snprintf(reinterpret_cast<char*>(status.data()), 32, "%s", "a server");
    status[32] = 1, status[33] = 4;
    add(server, kToClient, packet(6, 1, status));
    add(server, kToClient, packet(4, 2, {0x10, 0x27, 0, 0, 1}));
    add(server, kToClient, packet(7, 3, {1, 0, 7, 0, 0, 0, 0}));
    add(server, kToClient, packet(11, 1, {}));
    add(server, kClientStream, {3, 0, 0, 5, 1, 2, 3, 4});
    add(server, kTime, {200});
    save(folder / "server_to_client", server);
    return 0;
}
