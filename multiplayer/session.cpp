#include "multiplayer/session.h"

#include "gameplay/multiplayer_services.h"
#include "platform/log.h"
#include "platform/startup.h"

#include <cctype>
#include <string>

namespace {

bool commandLineHas(const char* option)
{
    if (!winCommandLine)
        return false;
    std::string line = winCommandLine;
    for (char& c : line)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return line.find(option) != std::string::npos;
}

// Network play begins only when a lobby starts the program with "-lobby";
// there is no connection yet, so such a start plays alone, as after a failed
// connection.
class Session final : public QMPlay {
public:
    void Start() override
    {
        if (commandLineHas("-lobby"))
            logPrintf("NET: network sessions are not available; playing without network");
    }
};

QMPlay* makeSession() { return new Session; }

}  // namespace

void ConnectMultiplayer() { MakeMPlay = makeSession; }
