// Placeholder socket layer until it lands.
#include "platform/net.h"

void netInit() {}
void netShutdown() {}
void netRunAcceptCallbacks() {}
