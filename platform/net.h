// The socket layer.
#pragma once

void netInit();
void netShutdown();
void netRunAcceptCallbacks();
