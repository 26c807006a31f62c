/*
 * Draws the in-game display over a view: the sliding panel, the energy head, counters or network
 * columns, one centre message and the player's text messages. InitHud looks up the images for the
 * kind of session and resets the head, and DrawHud then draws from them on each call, background
 * first. Drawing also moves state on: the head, the shown score, the message timers, the bonus
 * time and the network time all advance here, so a skipped or doubled call changes their pace.
 * Text goes through one current font, which the network columns swap for a while. The boss meter,
 * level timer and message slots are set up by their own functions and read back while drawing.
 */
#include "gameplay/hud.h"

#include "engine/base_object.h"
#include "engine/blitters.h"
#include "engine/debug_overlay.h"
#include "engine/display.h"
#include "engine/language.h"
#include "engine/level_data.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_keys.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/level_session.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/sprite_queue_hooks.h"
#include "gameplay/stored_sums.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/video.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

// Pixels by which the panel is pushed up: 0 shows it fully. It moves in tens, and since 80 is
// still below kPanelHidden it comes to rest at 90.
u32 HudPanelOffset = 0;
u8 HudInvincible = 0;
// Object slot of the boss whose health the meter shows; 0 means no meter.
i32 BossHealthObject = 0;
// Health per meter frame, taken from the boss's health when the bar was set: 140 health gives 2
// per frame.
float BossHealthScale = 0;
u8 BossDefeated = 0;
// Clock reading in milliseconds at which the level's time began; 0 means it has not begun and the
// next DrawHud starts it.
u32 LevelTimerStart = 0;
// Length of the bonus time in milliseconds, counted from LevelTimerStart.
u32 LevelTimerLength = 0;
char LevelStartText[kLevelStartTextSize] = {};

namespace {

// Calls of stepHead for each step of the energy head.
constexpr i32 kHeadDelay = 5;
// Calls for which each image of the life-lost sequence stays up.
constexpr i32 kHoldDelay = 5;
constexpr i32 kPanelHidden = 81;  // the panel grows by 10 while below this
constexpr i32 kCentreY = 450;  // of the whole screen; fromBottom places it in a view
constexpr i32 kStartTextFirst = 113;
constexpr i32 kStartTextCount = 6;
constexpr i32 kBossMeterEmpty = 71;

// Pointers that FindAnimation gave, not owned here. The images of the other kind of session stay
// null, which the drawing helpers take as nothing to draw.
struct HudImages {
    Animation* panel = nullptr;
    Animation* poster = nullptr;
    Animation* oskar = nullptr;
    Animation* filmCan = nullptr;
    Animation* cans[4] = {};
    Animation* finished = nullptr;
    Animation* plates[2] = {};
    Animation* bossMeter = nullptr;
    Animation* heads[3] = {};  // characters 200, 201, 202
    Animation* digits = nullptr;
    Animation* comma = nullptr;
    Animation* colon = nullptr;
    Animation* font = nullptr;       // "font18\font18"
    Animation* smallFont = nullptr;  // "10ptgz\font18"
};

HudImages images;
// The font that advance() measures and draws with. Measuring and drawing a line must use the same
// one, or centring goes wrong.
Animation* currentFont = nullptr;

// The energy head and the life-lost sequence.
struct HeadState {
    // Steps towards 12 minus the player's health, so 0 is the head at 12 health or more.
    i32 frame = 0;
    i32 delay = kHeadDelay;
    // Runs from 0 to 5; the image shown is 15 plus this.
    i32 lifeLostFrame = 0;
    i32 hold = kHoldDelay;
    bool lifeLost = false;
};
HeadState head;

// InitHud chooses the image set by this same test, so a change of its answer needs a new InitHud
// before the right images show.
bool inNetworkSession()
{
    return GetMPlay()->m_inSession != 0;
}

// The display is laid out for a view of the whole 640 x 480 screen. In a
// smaller view (split screen) what stands at the right or the bottom keeps
// its distance from the view's right or bottom edge.
constexpr i32 kLayoutWidth = 640, kLayoutHeight = 480;
// In a view 320 wide, 619 becomes 299: still 21 pixels from the right edge.
i32 fromRight(i32 x) { return x - (kLayoutWidth - static_cast<i32>(vidGameWidth)); }
// In a view 240 high, 450 becomes 210: still 30 pixels from the bottom.
i32 fromBottom(i32 y) { return y - (kLayoutHeight - static_cast<i32>(vidGameHeight)); }

// A line of text (up to a "|") that runs past its view is logged, once for
// each line and view width.
void checkTextFits(const char* text, i32 x, i32 width, i32 viewWidth)
{
    static std::set<std::pair<std::string, i32>> logged;
    if (x >= 0 && x + width <= viewWidth)
        return;
    const char* end = std::strchr(text, '|');
    std::string line = end ? std::string(text, end) : std::string(text);
    // insert reports true in second just for a new pair, which keeps a line drawn on every frame
    // from filling the log.
    if (logged.insert({line, viewWidth}).second)
        logPrintf("HUD: the text \"%s\" (%d pixels wide, at %d) does not fit its view, %d pixels wide", line.c_str(),
                  width, x, viewWidth);
}

// Checks the range, so callers may pass a computed index; the null it gives for a bad one is
// accepted by drawImage and metricsOf.
const AnimFrame* frameOf(const Animation* animation, i32 index)
{
    if (!animation || index < 0 || index >= animation->frameCount)
        return nullptr;
    return animation->frames[index];
}

void drawImage(const AnimFrame* frame, i32 x, i32 y)
{
    if (frame && frame->image)
        BlitterTable[BLIT_PLAIN](frame->image, x, y, 0);
}

void drawImage(const Animation* animation, i32 x, i32 y)
{
    drawImage(frameOf(animation, 0), x, y);
}

// The glyph offsets and width that the image header keeps before the pixels.
struct GlyphMetrics {
    i32 offsetX = 0, offsetY = 0, width = 0;
};

// A missing frame or image gives zero metrics, so such a glyph takes no room.
GlyphMetrics metricsOf(const AnimFrame* frame)
{
    GlyphMetrics m;
    if (!frame || !frame->image)
        return m;
    // The pixels must be preceded by their 16-byte header in the same memory; a pointer to bare
    // pixels would be read out of bounds.
    const u8* header = frame->image - 16;
    m.offsetX = header[8] | header[9] << 8;
    m.offsetY = header[10] | header[11] << 8;
    // The words are stored low byte first. The top bit of the width word is not part of the width:
    // bytes 0x0A, 0x80 give 10.
    m.width = header[12] | (header[13] & 0x7F) << 8;
    return m;
}

// Draws one glyph with its offsets; returns the pen's advance.
i32 drawGlyph(const AnimFrame* frame, i32 x, i32 y, bool draw = true)
{
    GlyphMetrics m = metricsOf(frame);
    if (draw)
        drawImage(frame, x + m.offsetX, y + m.offsetY);
    return m.offsetX + m.width;
}

// One character of the current font, drawn or only measured: its advance.
// Characters the font has no glyph for advance like a space.
i32 advance(char c, i32 penX, i32 penY, bool draw)
{
    // Frame 0 belongs to character 32, so 'A' (65) is frame 33. The cast keeps characters above
    // 127 positive; control characters come out negative, which frameOf turns into null and so a
    // plain 8-pixel advance.
    i32 glyph = static_cast<u8>(c) - 32;
    const AnimFrame* frame = c == ' ' ? nullptr : frameOf(currentFont, glyph);
    return frame ? drawGlyph(frame, penX, penY, draw) : 8;
}

// The level's messages are shown centred in the view (lines split at "|"):
// one that cannot fit is said when the level starts, before anyone meets it.
void checkLevelMessages()
{
    // Measures with the current font, so InitHud must have set it before calling this.
    for (int n = 0; n < kLevelMessageCount; ++n) {
        for (const char* line = LevelInfoBlock.message(n); line && *line;) {
            i32 width = 0;
            for (const char* c = line; *c && *c != '|'; ++c)
                width += advance(*c, 0, 0, false);
            checkTextFits(line, (ViewportWidth - width) / 2, width, ViewportWidth);
            const char* bar = std::strchr(line, '|');
            line = bar ? bar + 1 : nullptr;
        }
    }
}

// The second u16 of an animation record: a font's line height.
i32 secondWord(const Animation* animation)
{
    // The two byte fields are put together low byte first: speed 20 and loopMode 0 give 20. No
    // animation gives 0.
    return animation ? animation->speed | animation->loopMode << 8 : 0;
}

// Alignment 0 ends the text at x, 2 centres it on x, and other values start it there. For x 100
// and width 40 the start is 60, 80 or 100.
i32 alignedX(i32 x, i32 width, i32 alignment)
{
    if (alignment == 0)
        return x - width;
    if (alignment == 2)
        return x - width / 2;
    return x;
}

// Digits 0-9 are frames of the digit images; ',' and ':' their own images.
const AnimFrame* numberGlyph(char c)
{
    if (c == ',')
        return frameOf(images.comma, 0);
    if (c == ':')
        return frameOf(images.colon, 0);
    return frameOf(images.digits, c - '0');
}

void drawNumberText(const char* text, i32 x, i32 y, i32 alignment)
{
    // The whole width has to be known before the first glyph can be placed, hence a measuring pass
    // without drawing.
    i32 width = 0;
    for (const char* c = text; *c; ++c)
        width += drawGlyph(numberGlyph(*c), 0, 0, false);
    x = alignedX(x, width, alignment);
    for (const char* c = text; *c; ++c)
        x += drawGlyph(numberGlyph(*c), x, y);
}

// A single digit counter: counts above 9 have no image of their own and
// show the last digit image.
void drawDigit(i32 count, i32 x, i32 y)
{
    if (!images.digits || images.digits->frameCount == 0)
        return;
    i32 frame = count < 0 ? 0 : count;
    if (frame >= images.digits->frameCount)
        frame = images.digits->frameCount - 1;
    drawGlyph(frameOf(images.digits, frame), x, y);
}

// Called once for each DrawHud. Its counters advance even when the character has no head images,
// so the sequence still comes to its end.
void stepHead(i32 offset)
{
    Tplayer& p = LocalPlayer;
    // Without a base object index 1 is taken; a kind outside the three characters leaves the
    // animation null.
    i32 character = p.m_baseObject ? p.m_baseObject->kind - CHARACTER_TOBBO : 1;
    const Animation* animation = character >= 0 && character < 3 ? images.heads[character] : nullptr;
    i32 x = inNetworkSession() ? 13 : 8;
    i32 y = (inNetworkSession() ? 2 : 4) - offset;

    // The flag is used up here so that one lost life starts one sequence. While the player has
    // exactly 3 lives, it is left set and nothing starts.
    if (p.m_lifeLost == 1 && p.m_lives != 3) {
        p.m_lifeLost = 0;
        head.lifeLost = true;
        head.lifeLostFrame = 0;
        head.hold = kHoldDelay;
    }
    if (head.lifeLost) {
        if (head.hold <= 0) {
            // Six images of five calls each make 30 calls; the 31st ends the sequence but still
            // draws the last image. The energy head then restarts at frame 0 and steps down to the
            // real health.
            if (head.lifeLostFrame + 1 >= 6) {
                head.lifeLost = false;
                head.lifeLostFrame = 5;
                head.frame = 0;
            } else {
                ++head.lifeLostFrame;
            }
            head.hold = kHoldDelay;
        }
        --head.hold;
        if (!animation)
            return;
        i32 frame = 15 + head.lifeLostFrame;
        if (frame >= animation->frameCount) {
            logPrintf("Invalid frame number: 15+headReturnFrame=%d>=tHead->numFrames=%d\n", head.lifeLostFrame,
                      animation->frameCount);
            // An animation too short for the sequence falls back to a frame 16 before its end
            // count: with 17 frames that is frame 1. With fewer than 16 it is frame 0.
            frame = animation->frameCount >= 16 ? animation->frameCount - 16 : 0;
        }
        drawImage(frameOf(animation, frame), x, y);
        return;
    }
    if (--head.delay <= 0) {
        // The head follows health one frame per five calls: a drop from 12 to 9 sets target 3,
        // reached from frame 0 after 15 calls. Health above 12 would give a negative target and is
        // held at 0.
        i32 target = 12 - p.m_health;
        if (target < 0)
            target = 0;
        head.frame += head.frame < target ? 1 : head.frame > target ? -1 : 0;
        head.delay = kHeadDelay;
    }
    if (!animation || animation->frameCount == 0)
        return;
    if (head.frame >= animation->frameCount)
        head.frame = animation->frameCount - 1;
    drawImage(frameOf(animation, head.frame), x, y);
}

void drawNetworkColumns(i32 offset)
{
    MultiplayerSession* session = GetMPlay();
    // The names below are drawn by DrawHudText, which uses the current font; it is put back at the
    // end because the centre message and the message slots follow.
    currentFont = images.smallFont;
    i32 local = session->m_localSlot;
    // The film cans are this level's, as the session counts them: the
    // player's counters are a world's, over every visit, and a network
    // level of no world has none.
    if (local >= 0 && local < 4 && !session->m_slots[local].finished) {
        // Hundredths of a second, starting over at 600000 (100 minutes), which is where the two
        // minute digits of FormatHudTime start over too. Once the slot is finished its time is no
        // longer touched and stays as it was.
        u32 elapsed = ((winGetTimeMs() - LevelTimerStart) / 10) % 600000;
        // Each item takes 300 hundredths (3 seconds) off: 60 seconds with 5 items is 6000 - 1500 =
        // 4500, shown as 00:45:00. The signed 64-bit type lets the result fall below 0, where it
        // is held at 0.
        i64 time = static_cast<i64>(elapsed) - 300 * static_cast<i64>(session->m_slots[local].items);
        session->m_slots[local].time = time > 0 ? static_cast<u32>(time) : 0;
    }
    static const i32 centreX[4] = {134, 359, 469, 580};
    static const i32 timeX[4] = {97, 321, 432, 542};
    static const i32 flagX[4] = {161, 386, 496, 607};
    i32 column = 0;
    auto drawColumn = [&](i32 slot) {
        const QMPlaySlot& s = session->m_slots[slot];
        bool isLocal = column == 0 && slot == local;
        drawNumberText(std::to_string(s.items).c_str(), centreX[column], (isLocal ? 36 : 35) - offset, 2);
        char time[16];
        FormatHudTime(static_cast<i32>(s.time), time);
        drawNumberText(time, timeX[column], 8 - offset, 1);
        if (s.finished)
            drawImage(images.finished, flagX[column], 26 - offset);
        // One byte longer than the field and zeroed, so a name that fills the whole field still
        // ends.
        char name[sizeof s.name + 1] = {};
        std::memcpy(name, s.name, sizeof s.name);
        DrawHudText(name, centreX[column], (isLocal ? 61 : 60) - offset, false);
        ++column;
    };
    if (local >= 0 && local < 4)
        drawColumn(local);
    // The others follow in slot order without gaps. DrawHud places their cans in the same order,
    // so both loops must keep the same test and order.
    for (i32 slot = 0; slot < 4 && column < 4; ++slot)
        if (slot != local && TakesPart(session->m_slots[slot]))
            drawColumn(slot);
    currentFont = images.font;
}

void drawLocalCounters(i32 offset)
{
    Tplayer& p = LocalPlayer;
    // An index outside the level slots falls back to 0, so the counter arrays are not read out of
    // bounds.
    i32 level = p.m_levelIndex >= 0 && p.m_levelIndex < kLevelSlots ? p.m_levelIndex : 0;
    drawDigit(p.m_levelFilmCans[level], 123, 7 - offset);
    drawDigit(LevelFilmCanTotal, 132, 25 - offset);
    drawDigit(p.m_levelPosters[level], 192, 7 - offset);
    drawDigit(LevelPosterTotal, 201, 25 - offset);
    drawDigit(p.m_levelOskars[level], 262, 7 - offset);
    drawDigit(LevelOskarTotal, 272, 25 - offset);

    // The scores come from a stored game: the sums wrap as their 32-bit words
    // do.
    i64 total = 0;
    for (i32 i = 0; i < kStoredLevelSlots; ++i)
        total += p.m_levelScore[i];
    // Summed anew from the level scores on each call, so a value written to the total elsewhere
    // does not last.
    p.m_totalScore = Wrapped(total);
    const i32 gap = Wrapped(i64{p.m_totalScore} - p.m_hudScore);
    // The shown score runs after the total in shrinking steps: a gap of 120 goes to 70, 20, 10, 5
    // and then 0. A gap of 5 or less, or a total below the shown score, is taken over at once.
    const i32 step = gap > 50 ? 50 : gap > 10 ? 10 : gap > 5 ? 5 : 0;
    p.m_hudScore = step ? Wrapped(i64{p.m_hudScore} + step) : p.m_totalScore;
    DrawHudScore(p.m_hudScore, fromRight(619), 7 - offset, 0);
}

// Shows at most one thing, in this order: bonus time, invincibility, the ball, the boss meter.
void drawCentreMessage()
{
    Tplayer& p = LocalPlayer;
    // The bonus time is both the switch for this branch and the milliseconds left. It is written
    // back below, so reaching 0 closes the branch and the sound and loss of health happen once.
    if (p.m_bonusTime > 0) {
        // In 64 bits, so that a deadline already passed gives a negative number and not a huge
        // one.
        i64 remaining = static_cast<i64>(LevelTimerStart) + LevelTimerLength - winGetTimeMs();
        if (remaining <= 0) {
            if (LevelSounds[47])
                PlaySample(p.m_x, p.m_y, LevelSounds[47], 0, 0);
            p.m_health = 0;
            remaining = 0;
        }
        p.m_bonusTime = static_cast<i32>(remaining);
        DrawHudText("BONUS ROOM", fromRight(350), fromBottom(kCentreY), false);
        DrawHudNumber(static_cast<i32>(remaining / 10), fromRight(500), fromBottom(kCentreY), 1);
        return;
    }
    if (HudInvincible) {
        // Steady while more than 140 ticks remain, then drawn on every second tick, so it flickers
        // before it ends.
        if (p.m_invulnerableTicks > 140 || (GameTicks & 1) == 0)
            DrawHudText("INVINCIBLE!!!", fromRight(350), fromBottom(kCentreY), false);
        return;
    }
    if (p.m_subState != 0) {
        DrawHudText("ATOMIC BALL!!!", fromRight(350), fromBottom(kCentreY), false);
        return;
    }
    i32 frame = BossMeterFrame();
    if (frame >= 0)
        drawImage(frameOf(images.bossMeter, frame), fromRight(410), fromBottom(kCentreY));
}

void drawMessageSlots(i32 elapsed)
{
    Tplayer& p = LocalPlayer;
    const i32 lineHeight = secondWord(currentFont);
    const i32 height = static_cast<i32>(vidGameHeight);
    for (MessageSlot& slot : p.m_messages) {
        // A text that fills its whole field would otherwise be read past its end.
        slot.text[sizeof slot.text - 1] = 0;
        if (slot.id == 1) {
            StepWrapped(slot.timer, elapsed);
            // Past 180 the timer jumps to 1024, where the slide out begins; the values between are
            // not used.
            if (slot.timer > 180 && slot.timer < 1024)
                slot.timer = 1024;
            i32 t = slot.timer;
            if (t > 1064) {
                slot.id = 0;
                continue;
            }
            // With a height of 480 and lines of 20, the text rises from 460 to 440 during the
            // first 40, rests there, and sinks back to 460 from 1024 to 1064. Beyond that the slot
            // is freed.
            i32 y = t < 40 ? height + 2 * (10 - lineHeight) - t / 2
                    : t < 1024 ? height - 2 * lineHeight
                               : height + (t - 1024) / 2 - 2 * lineHeight;
            DrawHudText(slot.text, 0, y, true);
        } else if (slot.id == 6) {
            // Counting on from 0 as well: a timer that lands on exactly 0
            // would otherwise keep the message up for good.
            if (slot.timer <= 0)
                StepWrapped(slot.timer, elapsed);
            // The timer starts below 0 and counts up: from -100 in steps of 16 the seventh call
            // reaches 12 and frees the slot.
            if (slot.timer > 0) {
                slot.id = 0;
                continue;
            }
            DrawHudLines(slot.text, 0, secondWord(images.heads[1]) + 10, true);
        }
    }
}

}  // namespace

// Must run again when the kind of session changes or after ReleaseHudImages.
void InitHud()
{
    const bool network = inNetworkSession();
    auto find = [](const char* name) { return FindAnimation(name, 0); };
    // Cleared first, so that no pointer from an earlier session stays in a field that this one
    // does not fill.
    images = HudImages{};
    images.panel = find(network ? "ingameinternet\\ingame_internet_bkgr" : "ingamelocal\\ingame_internet_bkgr");
    if (network) {
        images.cans[0] = find("ingameinternet\\rcan");
        images.cans[1] = find("ingameinternet\\gcan");
        images.cans[2] = find("ingameinternet\\ycan");
        images.cans[3] = find("ingameinternet\\bcan");
        images.finished = find("ingameinternet\\chkrflag");
        images.heads[0] = find("ingameinternet\\tob");
        images.heads[1] = find("ingameinternet\\lum");
        images.heads[2] = find("ingameinternet\\pim");
    } else {
        images.poster = find("ingamelocal\\poster");
        images.oskar = find("ingamelocal\\oskar");
        images.filmCan = find("ingamelocal\\filmcan");
        images.plates[0] = find("ingameshared\\playrone");
        images.plates[1] = find("ingameshared\\playrtwo");
        images.bossMeter = find("bossMeter\\bossmeter");
        images.heads[0] = find("ingameshared\\tob");
        images.heads[1] = find("ingameshared\\lum");
        images.heads[2] = find("ingameshared\\pim");
    }
    images.digits = find("ingameshared\\smfont");
    images.comma = find("ingameshared\\smcomma");
    images.colon = find("ingameshared\\smcolon");
    images.font = find("font18\\font18");
    images.smallFont = find("10ptgz\\font18");
    currentFont = images.font;
    head = HeadState{};
    checkLevelMessages();
}

// Drops the pointers without freeing the animations. Drawing afterwards shows no images or glyphs
// until InitHud has run.
void ReleaseHudImages()
{
    images = HudImages{};
    currentFont = nullptr;
}

void DrawHud(i32)
{
    Tplayer& p = LocalPlayer;
    if (DebugOverlayLevel > 1)
        DrawDebugOverlay(PlayerDebugState());
    // Started at the first draw after a reset, so time spent before it does not count. This must
    // come before the network columns and the centre message, which both reckon from the start
    // value.
    if (LevelTimerStart == 0)
        LevelTimerStart = winGetTimeMs();

    if (p.m_hudShown) {
        // The offset is unsigned, so going below 0 has to be prevented before subtracting.
        HudPanelOffset = HudPanelOffset >= 10 ? HudPanelOffset - 10 : 0;
    } else if (HudPanelOffset < kPanelHidden) {
        HudPanelOffset += 10;
    }
    const i32 offset = static_cast<i32>(HudPanelOffset);
    // Time since the previous draw, in the unit of LastTickTime. The unsigned subtraction stays
    // right when the clock wraps, and storing the new clock at once keeps a span from being
    // counted twice.
    const i32 elapsed = static_cast<i32>(LastTickTime - static_cast<u32>(p.m_hudClock));
    p.m_hudClock = static_cast<i32>(LastTickTime);
    const bool network = inNetworkSession();

    // The panel is the background and has to be drawn before everything that lies on it.
    drawImage(images.panel, 0, -offset);
    if (NumLocalPlayers >= 2)
        drawImage(images.plates[CurrentPlayer == 1 ? 0 : 1], 324, 4 - offset);
    if (network) {
        MultiplayerSession* session = GetMPlay();
        auto can = [&](i32 slot) {
            i32 colour = session->m_slots[slot].colour;
            // A colour outside 0 to 3 shows the first can.
            return images.cans[colour >= 0 && colour < 4 ? colour : 0];
        };
        i32 local = session->m_localSlot;
        if (local >= 0 && local < 4)
            drawImage(can(local), 89, 3 - offset);
        static const i32 otherX[3] = {314, 424, 535};
        i32 column = 0;
        for (i32 slot = 0; slot < 4 && column < 3; ++slot)
            if (slot != local && TakesPart(session->m_slots[slot]))
                drawImage(can(slot), otherX[column++], 3 - offset);
    } else {
        drawImage(images.poster, 156, 4 - offset);
        drawImage(images.oskar, 242, 2 - offset);
        drawImage(images.filmCan, 93, 4 - offset);
    }
    stepHead(offset);
    if (network) {
        drawNetworkColumns(offset);
    } else {
        DrawHudScore(p.m_lives, 43, 45 - offset, 2);
        drawLocalCounters(offset);
    }
    drawCentreMessage();
    drawMessageSlots(elapsed);
}

void SetHudFlag(u8 invincible)
{
    HudInvincible = invincible;
}

// Slot 0 or an empty slot takes the bar away. The health at this moment counts as full, so call it
// once the boss has its starting health.
void SetBossHealthBar(i32 slot)
{
    GameObject* boss = slot ? ObjectAt(slot) : nullptr;
    BossHealthObject = boss ? slot : 0;
    BossHealthScale = boss ? boss->m_health * (1.0f / 70) : 0;
}

// Changes state as well: when the boss is gone or its health is exactly 0 it returns the empty
// frame once and forgets the boss, so the next call gives -1.
i32 BossMeterFrame()
{
    if (!BossHealthObject)
        return -1;
    GameObject* boss = ObjectAt(BossHealthObject);
    if (!boss || boss->m_health == 0) {
        BossHealthObject = 0;
        return kBossMeterEmpty;
    }
    // Keeps the division below from dividing by 0 for a boss that had no health when the bar was
    // set.
    if (BossHealthScale <= 0)
        return 0;
    // For a boss that started with 140, full health gives frame 0, 70 gives 35 and 1 gives 69, as
    // the cast cuts towards zero. Health above the start would give a negative frame and is held
    // at 0.
    i32 frame = -static_cast<i32>(boss->m_health / BossHealthScale - 70);
    return frame < 0 ? 0 : frame > kBossMeterEmpty ? kBossMeterEmpty : frame;
}

bool HasBossHealthBar()
{
    return BossHealthObject != 0;
}

// A bonus time the player already has goes first, and as drawing counts it down, a reset goes on
// with what is left. Otherwise the level's own time is looked up, so CurrentLevelName must be set
// before. A negative length becomes 0.
void ResetLevelTimer()
{
    LevelTimerStart = 0;
    i32 length = LocalPlayer.m_bonusTime;
    if (length == 0)
        length = LevelManager::GetBonusTime(CurrentLevelName);
    LevelTimerLength = length > 0 ? static_cast<u32>(length) : 0;
}

// An id of 0 marks a free slot; the old text may stay.
void ClearMessageSlots(i32)
{
    for (MessageSlot& slot : LocalPlayer.m_messages) {
        slot.id = 0;
        slot.timer = 0;
        slot.value = 0;
    }
}

// A slot already holding this id is reused, so a message does not appear twice; next comes the
// first free slot. When all are taken the answer is 0, and the caller overwrites the first
// message.
i32 FindMessageSlot(i32, u32 id)
{
    const MessageSlot* slots = LocalPlayer.m_messages;
    for (i32 i = 0; i < kMessageSlots; ++i)
        if (slots[i].id == id)
            return i;
    for (i32 i = 0; i < kMessageSlots; ++i)
        if (slots[i].id == 0)
            return i;
    return 0;
}

namespace {

// `value` (0 or more) in decimal, at least `width` digits with leading
// zeros; returns the end. The numbers are drawn every frame, so without
// the cost of a formatted print.
char* putDigits(char* out, i32 value, i32 width)
{
    char digits[10];
    i32 count = 0;
    // The digits come out lowest first and are copied back reversed. The loop runs at least once,
    // so 0 gives "0"; 7 at width 3 gives "007". Ten places hold the largest i32, and the width
    // must not exceed ten. No terminator is written.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count < width)
        digits[count++] = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

}  // namespace

// 12345 becomes "12,345". The millions keep one digit, so 12345678 becomes "2,345,678". The buffer
// needs 10 bytes, and negative values show as 0.
void FormatHudScore(i32 value, char* out)
{
    if (value < 0)
        value = 0;
    const i32 millions = value / 1000000 % 10;
    const i32 thousands = value / 1000 % 1000;
    const i32 units = value % 1000;
    if (value >= 1000000) {
        out = putDigits(out, millions, 1);
        *out++ = ',';
        out = putDigits(out, thousands, 3);
        *out++ = ',';
        out = putDigits(out, units, 3);
    } else if (value >= 1000) {
        out = putDigits(out, thousands, 1);
        *out++ = ',';
        out = putDigits(out, units, 3);
    } else {
        out = putDigits(out, units, 1);
    }
    *out = '\0';
}

// Minutes, seconds and hundredths, two digits each: 12345 becomes "02:03:45". Minutes start over
// after 99, so 9 bytes are enough.
void FormatHudTime(i32 hundredths, char* out)
{
    if (hundredths < 0)
        hundredths = 0;
    out = putDigits(out, hundredths / 6000 % 100, 2);
    *out++ = ':';
    out = putDigits(out, hundredths / 100 % 60, 2);
    *out++ = ':';
    out = putDigits(out, hundredths % 100, 2);
    *out = '\0';
}

void DrawHudScore(i32 value, i32 x, i32 y, i32 alignment)
{
    char text[kHudNumberSize];
    FormatHudScore(value, text);
    drawNumberText(text, x, y, alignment);
}

void DrawHudNumber(i32 hundredths, i32 x, i32 y, i32 alignment)
{
    char text[kHudNumberSize];
    FormatHudTime(hundredths, text);
    drawNumberText(text, x, y, alignment);
}

// Draws up to the end or the first "|" and returns the number of characters gone through, spaces
// included. When centred, the x passed in is ignored.
i32 DrawHudText(const char* text, i32 x, i32 y, bool centred)
{
    i32 count = 0;
    i32 width = 0;
    for (const char* c = text; *c && *c != '|'; ++c)
        width += advance(*c, 0, 0, false);
    if (centred)
        x = (static_cast<i32>(vidGameWidth) - width) / 2;
    checkTextFits(text, x, width, static_cast<i32>(vidGameWidth));
    for (const char* c = text; *c && *c != '|'; ++c, ++count)
        x += advance(*c, x, y, true);
    return count;
}

void DrawHudLines(const char* text, i32 x, i32 y, bool centred)
{
    // Lines stand two pixels further apart than the font's height; an empty line still takes its
    // step.
    const i32 step = secondWord(currentFont) + 2;
    for (const char* line = text;; y += step) {
        DrawHudText(line, x, y, centred);
        const char* bar = std::strchr(line, '|');
        if (!bar)
            break;
        line = bar + 1;
    }
}

void ShowLevelStartMessage(i32)
{
    ClearMessageSlots(0);
    // Sets the clock to now, so the first draw does not add the time spent before the level to the
    // message timers.
    LocalPlayer.m_hudClock = static_cast<i32>(LastTickTime);
    // Picks one of the strings 113 to 118; a missing one becomes an empty text below.
    const char* text = LanguageStrings[kStartTextFirst + rndDraw() % kStartTextCount];
    std::snprintf(LevelStartText, sizeof LevelStartText, "%s", text ? text : "");
    // Has to follow ClearMessageSlots, which would wipe the slot again.
    LocalPlayer.m_messages[0].id = 5;
    LocalPlayer.m_messages[0].timer = 280;
}

// Works in two stages: up to 50 calls that draw the player over the scene, then a filled screen on
// which the player's animation plays.
void DrawLevelExitEffect(i32 view)
{
    if (LevelExitCounter < 0x4028)
        return;
    Tplayer& p = LocalPlayer;
    auto drawPlayer = [&](i32 mode) {
        // Positions are 16.16, so the difference to the camera is divided by 65536 for pixels.
        DrawFrameNow((p.m_x - p.CameraX) / 65536, (p.m_y - p.CameraY) / 65536, 1, mode, p.m_frame);
    };
    // If the counter reaches 0x8000 early, the rest of the first stage is skipped.
    if (p.m_exitEffect < 50 && LevelExitCounter < 0x8000) {
        p.m_facing = 1;
        drawPlayer(view - 256);
        ++p.m_exitEffect;
        return;
    }
    // Reset here so that the next level exit starts its first stage from 0.
    p.m_exitEffect = 0;
    if (LevelExitCounter < 0x8000)
        LevelExitCounter = 0x8000;
    FillBackBuffer(0);
    for (i32 player = 0; player < PlayerCount; ++player) {
        p.m_facing = 1;
        // One frame for every 6 counts: at 0x800C the frame is 2. Past the end of the animation
        // frameOf gives null and the last frame set stays up.
        p.m_frameIndex = static_cast<i8>((LevelExitCounter - 0x8000) / 6);
        if (const AnimFrame* frame = frameOf(p.m_animation, p.m_frameIndex))
            p.m_frame = const_cast<AnimFrame*>(frame);
        drawPlayer(player - 256);
    }
}
