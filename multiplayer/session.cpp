#include "multiplayer/qmplay.h"

#include "multiplayer/engine_net.h"

namespace {

MultiplayerSession* makeSession() { return new QMPlay; }

}  // namespace

QMPlay* GetQMPlay() { return dynamic_cast<QMPlay*>(GetMPlay()); }

void ConnectMultiplayer()
{
    MakeMPlay = makeSession;
    ConnectEngineNet();
}
