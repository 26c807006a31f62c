// The drive manager's file-name filter for the game's resource ids: a file
// stem, a colon, a type letter and an object name, as "donebutton:Idonedown".
#pragma once

#include <string>

// On entry id holds the whole id; on success id keeps the package file
// ("donebutton.res": ".a" for type A, ".res" for I and W, nothing added for
// any other letter) and objectName gets the type letter and the name
// ("Idonedown"). Both are buffers of KGDRIVE_NAME_BUFFER bytes. False for an
// id without a colon or with nothing after it (id is then cut at the colon),
// and for one whose parts do not fit their buffers.
bool ResolveResourceName(char* id, char* objectName);

// The package file that a resource id is read from ("lever:Alever" ->
// "lever.a"), or the id itself when it names none.
std::string ResourcePackageOf(const std::string& id);
