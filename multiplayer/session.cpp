#include "multiplayer/qmplay.h"

namespace {

MultiplayerSession* makeSession() { return new QMPlay; }

}  // namespace

QMPlay* GetQMPlay() { return dynamic_cast<QMPlay*>(GetMPlay()); }

void ConnectMultiplayer()
{
    MakeMPlay = makeSession;
}
