// Balloons the player hangs from, and the factories that release them.
#pragma once

#include "objects/running_object.h"

class Tplayer;

constexpr size_t kBalloonNameSize = 32;

// A balloon the player hangs from by its string and steers sideways.
class CBalloon : public RunningObject {
public:
    const char* GetClassName() const override { return "CBalloon"; }
    bool Load(const std::string& recordName, File* file) override;
    bool Save(const std::string& recordName, File* file) override;

    void Init() override;
    void Run(i32 index) override { Update(index); }
    void Update(i32 index);
    void Grab(Tplayer& player, i32 index);

    i32 m_speedY = 0;     // px per tick, down when positive
    i32 m_pushStep = 0;   // px a steering player moves it per tick
    i32 m_topY = 0;       // whole px; 0 none
    i32 m_bottomY = 0;    // whole px; 0 none
    i32 m_lifetime = 0;   // ticks; 0 for ever
    i32 m_grabSize = 100; // px
    u8 m_configured = 0;  // 1: a factory gave it its values
    i32 m_lastHandX = 0;  // px
    i32 m_lastHandY = 0;

protected:
    // Ended: it bursts into pixels and goes for good.
    void OtherState(i32 index) override;
};

// Releases a balloon every interval ticks; never drawn.
class CBalloonFactory : public RunningObject {
public:
    const char* GetClassName() const override { return "CBalloonFactory"; }

    void Init() override;
    // Counts the interval and releases a balloon at its end.
    void Run(i32 index) override;
    void Release();

    i32 m_interval = 1000;  // ticks
    i32 m_speedY = 3;
    i32 m_pushStep = 0;
    i32 m_topY = 0;
    i32 m_bottomY = 0;
    i32 m_lifetime = 500;
    i32 m_grabSize = 100;
    char m_balloonName[kBalloonNameSize] = {};
};

void AIBalloon(i32 index);
void AIBalloonFactory(i32 index);
