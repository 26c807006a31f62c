// Placeholder main routine: the front end and the level session hook in here.
#include "gameplay/main_prog.h"

int MainProg()
{
    return 0;
}
