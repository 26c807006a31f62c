#include "gameplay/multiplayer_services.h"

namespace {
QMPlay* session = nullptr;
QMPlay* makePlainSession() { return new QMPlay; }
}  // namespace

QMPlay* (*MakeMPlay)() = makePlainSession;

QMPlay* GetMPlay()
{
    if (!session)
        session = MakeMPlay();
    return session;
}

void QMPlay::Leave()
{
    if (session == this)
        session = nullptr;
    delete this;
}
