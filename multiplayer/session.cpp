/*
 * Bundles a factory for QMPlay sessions with the engine's network routines, as the services the
 * game asks for.
 */
#include "multiplayer/qmplay.h"

#include "multiplayer/engine_net.h"

namespace {

MultiplayerSession* makeSession() { return new QMPlay; }

}  // namespace

QMPlay* GetQMPlay() { return dynamic_cast<QMPlay*>(GetMPlay()); }

MultiplayerServices SessionServices()
{
    return {.MakeSession = makeSession, .ServerDo = Server_Do, .ClientDo = Client_Do, .NetStep = Net_Step};
}
