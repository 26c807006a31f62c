/*
 * Turns a failed result of hosting or joining into a sentence, which goes to the log with the
 * result's hex code and to the player without it.
 */
#include "multiplayer/session_failure.h"

#include "host/net_results.h"
#include "platform/log.h"

const char* SessionFailureReason(HRESULT result)
{
    switch (result) {
    case DPERR_NOSESSIONS: return "no network game was found";
    case DPERR_NONEWPLAYERS: return "the game is full";
    case DPERR_TIMEOUT: return "the host did not answer";
    case DPERR_NOCONNECTION: return "the host could not be reached";
    case DPERR_CANTCREATEPLAYER: return "the host did not take the player in";
    case DPERR_UNAVAILABLE: return "the network could not be opened (is its port taken?)";
    case DPERR_INVALIDPARAMS: return "the address to look at is not valid";
    case DPERR_OUTOFMEMORY: return "there was not enough memory";
    // A result without a sentence of its own ends here, so the caller gets printable text for any
    // value; the code in the log still tells such results apart.
    default: return "the network failed";
    }
}

void ReportSessionFailure(bool hosting, HRESULT result)
{
    const char* what = hosting ? "hosted" : "joined";
    logPrintf("NET: the network game could not be %s: %s (0x%08X)", what, SessionFailureReason(result),
              static_cast<unsigned>(result));
    winMessage("The network game could not be %s: %s.", what, SessionFailureReason(result));
}
