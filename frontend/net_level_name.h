// A level name that the session's start message brought: it names a level
// only as one of the local network levels, read no further than a level
// name may be long.
#pragma once

// The local network level of that name (letter case aside); for an empty
// or null name "" when emptyEnds (the end of the match), else null; null
// for any other name.
const char* LocalNetworkLevel(const char* name, bool emptyEnds);
