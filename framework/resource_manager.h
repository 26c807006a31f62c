// The framework's resource manager, as far as it is built: the one manager
// object with the screen's pixel format. It loads no resources yet.
#pragma once

#include "platform/types.h"

class KGManager {
public:
    virtual ~KGManager();
};

class AppKorvex final : public KGManager {
public:
    AppKorvex();
    ~AppKorvex() override;
    i32 m_pixelFormat = 0;  // 2 for a 16-bit 5-5-5 screen, 3 for 5-6-5
};

// The one manager, null when there is none.
extern KGManager* TheManager;

// Sets the game's framework hooks to this subsystem.
void ConnectFramework();
