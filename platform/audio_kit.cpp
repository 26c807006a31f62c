/*
 * Keeps one sound engine and one song module for the program and puts a locked interface around
 * them. Callers open an output, then play samples or load and start a song; the device asks for
 * sound through audRenderOutput, which mixes from the same engine. The kit's lock separates
 * callers from that callback and is released while a device opens or closes and while a song
 * loads. A voice is a handle made of a channel number and a generation, so it goes stale once its
 * channel is reused. Samples start only while the output is open.
 */
#include "platform/audio_kit.h"

#include "host/sdl_audio.h"
#include "platform/sound.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct Kit {
    std::mutex lock;
    AudEngine engine;
    // The engine is given a pointer to this module when a song is installed, so it lives as long
    // as the engine does.
    AudModule module;
    bool moduleLoaded = false;
    bool initialised = false;
    bool outputActive = false;
    u8 driver = 0;
    AudReadFn read = nullptr;
    AudSeekFn seek = nullptr;
    AudTellFn tell = nullptr;
    AudWriteFn write = nullptr;
    const AudOutputDevice* device = nullptr;
};

// Made on first use and not deleted, so a device callback that comes late in the program's exit
// still finds it.
Kit& kit()
{
    static Kit* k = [] {
        Kit* made = new Kit;
        audEngineInit(made->engine);
        audInitModule(made->module);
        return made;
    }();
    return *k;
}

void fillFromDevice(u8* stream, int bytes) { audRenderOutput(stream, static_cast<u32>(bytes)); }

int sdlOpen(u32 rate, u8 channels, u8 bits, u32 frames)
{
    switch (host::openAudio(static_cast<int>(rate), channels, bits, static_cast<int>(frames), fillFromDevice)) {
    case host::AudioOpenResult::ok: return AUD_OK;
    case host::AudioOpenResult::busy: return AUD_DEVICE_BUSY;
    default: return AUD_UNSUPPORTED_DEVICE;
    }
}

const AudOutputDevice sdlDevice = {sdlOpen, host::closeAudio};

// Without an installed device, SDL is used.
const AudOutputDevice& device() { return kit().device ? *kit().device : sdlDevice; }

// Reads through the installed file callbacks.
class FileSource : public AudSource {
public:
    // Keeps the caller's file handle without owning it; nothing here closes it.
    explicit FileSource(void* file) : file_(file) {}
    u32 read(void* buffer, u32 size, u32 count) override
    {
        return kit().read ? kit().read(buffer, size, count, file_) : 0;
    }
    bool skip(u32 count) override
    {
        if (!kit().seek)
            return false;
        kit().seek(file_, static_cast<i32>(count), 1);
        return true;
    }
    // Measures by seeking to the end and back, so the read position is unchanged afterwards. At
    // 100 in a file of 300 bytes it gives 200, and at or past the end 0.
    u64 remaining() override
    {
        if (!kit().seek || !kit().tell)
            return kUnknownSize;
        u32 here = kit().tell(file_);
        kit().seek(file_, 0, 2);
        u32 end = kit().tell(file_);
        kit().seek(file_, static_cast<i32>(here), 0);
        return end > here ? end - here : 0;
    }

private:
    void* file_;
};

// The mode decides what the stream pointer is cast to, so it must match what the caller passes. A
// null stream or another mode gives null, which the loaders turn into a failure.
std::unique_ptr<AudSource> openSource(void* stream, int mode)
{
    if (!stream)
        return nullptr;
    if (mode == AUD_STREAM_MEMORY)
        return std::make_unique<AudMemorySource>(*static_cast<AudMemStream*>(stream));
    if (mode == AUD_STREAM_FILE)
        return std::make_unique<FileSource>(stream);
    return nullptr;
}

// The low 6 bits of a voice are the channel and the rest its generation: 197 is channel 5,
// generation 3. A voice whose channel has been reused or stopped gives null, as does any number
// outside the effect channels.
AudChannel* resolve(AudEngine& e, AudVoice voice)
{
    if (voice == 0)
        return nullptr;
    u32 index = voice & 63;
    if (index >= e.effectChannels)
        return nullptr;
    AudChannel& c = e.channels[index];
    return c.generation == (voice >> 6) && c.owner ? &c : nullptr;
}

// The step is in 1/65536 of a sample: 22050 Hz in a 44100 Hz mix gives 32768, half a sample per
// output frame. The shift is done in 64 bits because 65536 Hz would already overflow 32, and a mix
// rate of 0 counts as 1.
i32 kitStep(const AudEngine& e, u32 freq)
{
    u64 step = (static_cast<u64>(freq) << 16) / std::max<u32>(e.mixRate, 1);
    return static_cast<i32>(std::min<u64>(step, 0x7FFF0000));
}

u16 kitPan(i32 pan, const AudSample& s)
{
    // A negative pan takes the sample's own. A value with bit 0x8000 set becomes exactly 0x8000,
    // as 40000 does; the rest are capped at 32767.
    if (pan < 0)
        return s.pan;
    if (pan & 0x8000)
        return 0x8000;
    return static_cast<u16>(std::min(pan, 32767));
}

// The caller holds the kit's lock, which cannot be taken twice. Only playing flags are cleared, so
// the song keeps its place and audStartMusic carries on from there.
void stopMusicLocked(AudEngine& e)
{
    for (int i = 0; i < e.song.musicChannels; ++i)
        e.channels[e.song.firstMusicChannel + i].playing = 0;
    e.song.playing = 0;
}

}  // namespace

int audInit()
{
    std::lock_guard guard(kit().lock);
    kit().initialised = true;
    return AUD_OK;
}

void audShutdown()
{
    // Both calls take the lock themselves, so it must not be held yet. Closing comes first, so
    // that the device has stopped asking for sound when the engine is set up anew.
    audCloseOutput();
    audFreeModule();
    std::lock_guard guard(kit().lock);
    audEngineInit(kit().engine);
    kit().initialised = false;
    kit().driver = 0;
}

void audGetVersion(const char** banner, const char** driverName)
{
    if (banner)
        *banner = "Audio kit 1.0 - songs, samples and instruments over SDL audio";
    if (driverName)
        *driverName = "SDL audio";
}

int audSetSfxChannels(u32 count)
{
    std::lock_guard guard(kit().lock);
    // Every channel is cleared below, those of a loaded song included, so the song has to be freed
    // first.
    if (kit().moduleLoaded)
        return AUD_MUSIC_LOADED;
    if (count > 32)
        return AUD_BAD_PARAMETER;
    AudEngine& e = kit().engine;
    for (AudChannel& c : e.channels)
        c = {};
    e.effectChannels = static_cast<u8>(count);
    audResetMusicState(e);
    return AUD_OK;
}

void audDetectDriver(int, int) { kit().driver = AUD_DRIVER_WAVE; }
u8 audDriver() { return kit().driver; }

void audSetFileFuncs(AudReadFn read, AudSeekFn seek, AudTellFn tell, AudWriteFn write)
{
    std::lock_guard guard(kit().lock);
    kit().read = read;
    kit().seek = seek;
    kit().tell = tell;
    kit().write = write;
}

void audSetOutputDevice(const AudOutputDevice* d)
{
    // Closed before the pointer changes, so that the close goes to the device that was opened. A
    // null device brings SDL back. The pointer is kept, so the device must outlive its use.
    audCloseOutput();
    kit().device = d;
}

int audOpenOutput(void*, u32 rate, u32 options, u32 latencyMs)
{
    if (audOutputActive())
        return AUD_OUTPUT_ACTIVE;
    if (rate < 8000 || rate > 48000)
        return AUD_BAD_PARAMETER;
    // Bit 0 of the options asks for stereo and bit 1 for 16-bit sound.
    u8 channels = (options & 1) ? 2 : 1;
    u8 bits = (options & 2) ? 16 : 8;
    // The device asks for sound every half of the latency.
    u32 want = std::max<u32>(static_cast<u32>(static_cast<u64>(rate) * latencyMs / 2000), 128);
    u32 frames = 128;
    // Rounds up to a power of two between 128 and 8192. At 44100 Hz and 100 ms, half the latency
    // is 2205 frames, which gives 4096.
    while (frames < want && frames < 8192)
        frames <<= 1;
    {
        // The mixer is set up before the device opens, since the first callback may come at once.
        // The lock ends with this block because that callback takes it too.
        std::lock_guard guard(kit().lock);
        AudEngine& e = kit().engine;
        audMixerSelect(e, static_cast<u8>(options));
        audMixerSetRate(e, rate);
        e.tickCountdown = e.updateCountdown = 0;
    }
    int code = device().open(rate, channels, bits, frames);
    if (code != AUD_OK)
        return code;
    std::lock_guard guard(kit().lock);
    // Set only after a successful open. Callbacks that come earlier get silence.
    kit().outputActive = true;
    return AUD_OK;
}

void audCloseOutput()
{
    {
        std::lock_guard guard(kit().lock);
        if (!kit().outputActive)
            return;
        // Cleared before the device closes, so callbacks during the close get silence, and a
        // second call returns without closing again. Effects are cut off here, while music
        // channels keep their state.
        kit().outputActive = false;
        AudEngine& e = kit().engine;
        for (int i = 0; i < e.effectChannels; ++i)
            e.channels[i].active = e.channels[i].playing = 0;
    }
    // Outside the lock: closing waits for the device's last callback.
    device().close();
}

void sndSetExtraSource(SndExtraSource mix, void* user)
{
    std::lock_guard guard(kit().lock);
    kit().engine.extraSource = mix;
    kit().engine.extraUser = user;
}

void sndDropExtraSource(void* user)
{
    std::lock_guard guard(kit().lock);
    // Drops the source only if it still belongs to this user, so a late cleanup cannot remove one
    // installed since. Mixing holds the same lock, so no mix is under way when the pointers go.
    if (kit().engine.extraUser != user)
        return;
    kit().engine.extraSource = nullptr;
    kit().engine.extraUser = nullptr;
}

bool audOutputActive()
{
    std::lock_guard guard(kit().lock);
    return kit().outputActive;
}

void audRenderOutput(u8* out, u32 bytes)
{
    std::lock_guard guard(kit().lock);
    AudEngine& e = kit().engine;
    // Silence is 0 in 16-bit sound but 128 in 8-bit, where samples are unsigned.
    if (kit().outputActive)
        audMixBuffer(e, out, bytes);
    else
        std::fill(out, out + bytes, (e.mixFlags & 2) ? 0 : 128);
}

// Shared by music and effects, which pass pointers to their own engine fields. Speed 0 applies the
// volume at once; otherwise the step takes the sign of the change: from 100 to 40 at speed 5 it is
// -5.
static int setMaster(i32 volume, i32 speed, i32 AudEngine::*current, i32 AudEngine::*target, i32 AudEngine::*step)
{
    if (volume < 0 || volume > 127)
        return AUD_BAD_PARAMETER;
    std::lock_guard guard(kit().lock);
    AudEngine& e = kit().engine;
    e.*target = volume;
    if (speed == 0)
        e.*current = volume;
    e.*step = volume < e.*current ? -speed : speed;
    return AUD_OK;
}

int audSetMusicVolume(i32 volume, i32 speed)
{
    return setMaster(volume, speed, &AudEngine::musicMaster, &AudEngine::musicTarget, &AudEngine::musicStep);
}

int audSetSfxVolume(i32 volume, i32 speed)
{
    return setMaster(volume, speed, &AudEngine::sfxMaster, &AudEngine::sfxTarget, &AudEngine::sfxStep);
}

int audLoadModule(void* stream, int mode)
{
    {
        std::lock_guard guard(kit().lock);
        if (kit().engine.song.playing)
            return AUD_MUSIC_PLAYING;
        if (kit().moduleLoaded)
            return AUD_MUSIC_LOADED;
    }
    auto source = openSource(stream, mode);
    if (!source)
        return AUD_BAD_PARAMETER;
    // The song loads outside the lock into the kit's module, which the
    // engine does not reference while no song is loaded.
    AudModule& m = kit().module;
    audInitModule(m);
    int code = audLoadSongAM(m, *source);
    if (code != AUD_OK) {
        // moduleLoaded is still false here, so after a failure another song can be loaded.
        audClearModule(m);
        return code;
    }
    std::lock_guard guard(kit().lock);
    audResetMusicState(kit().engine);
    audInstallModule(kit().engine, &m);
    kit().moduleLoaded = true;
    return AUD_OK;
}

int audStartMusic()
{
    std::lock_guard guard(kit().lock);
    AudEngine& e = kit().engine;
    if (e.song.playing)
        return AUD_MUSIC_PLAYING;
    // With no song installed there are no music channels to start.
    if (e.song.musicChannels == 0)
        return AUD_NO_MUSIC;
    for (int i = 0; i < e.song.musicChannels; ++i)
        e.channels[e.song.firstMusicChannel + i].playing = 1;
    e.song.playing = 1;
    return AUD_OK;
}

void audStopMusic()
{
    std::lock_guard guard(kit().lock);
    stopMusicLocked(kit().engine);
}

void audFreeModule()
{
    {
        std::lock_guard guard(kit().lock);
        if (!kit().moduleLoaded)
            return;
        // The engine lets go of the song under the lock before the module is cleared, so a
        // callback in between does not mix from freed data.
        stopMusicLocked(kit().engine);
        audResetMusicState(kit().engine);
        kit().moduleLoaded = false;
    }
    audClearModule(kit().module);
}

void audRestartMusic()
{
    std::lock_guard guard(kit().lock);
    AudSong& s = kit().engine.song;
    // Moves the song's place only; a stopped song stays stopped.
    s.orderIndex = 0;
    s.row = 0;
    s.breakFlag = 1;
}

// The caller owns the result and gives it back through audFreeSample. Null means the stream or its
// contents were refused.
AudSample* audLoadSample(void* stream, int mode)
{
    auto source = openSource(stream, mode);
    return source ? audLoadSampleAS(*source) : nullptr;
}

void audFreeSample(AudSample* sample)
{
    if (!sample)
        return;
    {
        std::lock_guard guard(kit().lock);
        // Goes through the music channels as well as the effects. Any channel still holding the
        // sample would read freed memory at the next mix.
        for (AudChannel& c : kit().engine.channels) {
            if (c.sample == sample) {
                c.active = c.playing = 0;
                c.owner = 0;
                c.sample = nullptr;
            }
        }
    }
    audDeleteSample(sample);
}

AudVoice audPlaySample(AudVoice voice, const AudSample* s, u32 offset, u32 freq, i32 volume, i32 pan, u32)
{
    if (!s || !s->data || s->length == 0)
        return 0;
    std::lock_guard guard(kit().lock);
    if (!kit().outputActive)
        return 0;
    AudEngine& e = kit().engine;
    // A voice that is still good gets its own channel again, cutting off what it played. Otherwise
    // the first idle effect channel is taken, and with none idle the result is 0; no other voice
    // is pushed out.
    AudChannel* c = resolve(e, voice);
    if (!c) {
        for (int i = 0; i < e.effectChannels && !c; ++i)
            if (!e.channels[i].active || !e.channels[i].playing)
                c = &e.channels[i];
    }
    if (!c)
        return 0;
    u32 index = static_cast<u32>(c - e.channels);
    // Read before the channel is cleared below, which would lose the count. It wraps at 26 bits
    // and skips 0, so a voice handed out is never 0.
    u32 generation = (c->generation + 1) & 0x3FFFFFF;
    if (generation == 0)
        generation = 1;
    *c = {};
    c->generation = generation;
    c->owner = 1;
    c->note = 60;
    c->sample = s;
    c->env[ENV_VOLUME] = {32767, 0, 0, 0, 32767};
    c->noteVolume = 32767;
    u32 sfx = static_cast<u32>(std::clamp(e.sfxMaster, 0, 127));
    // Squaring makes the volume curve steeper at the top: 127 gives 32258, and 64 gives 8192.
    c->channelVolume = static_cast<u16>(sfx * sfx * 2);
    c->volume = c->baseVolume = volume < 0 ? s->volume : static_cast<u16>(std::min(volume, 32767));
    c->pan = c->panTarget = kitPan(pan, *s);
    // A stereo sample holds its left half first and the right half after it. With a length of
    // 1000, both run 500 samples and the right one starts at 500.
    u32 div = (s->flags & SAMPLE_STEREO) ? 2 : 1;
    c->end = s->length / div;
    c->loopStart = s->loopStart / div;
    c->loopEnd = s->loopEnd / div;
    c->rightOffset = div == 2 ? c->end : 0;
    c->sampleFlags = s->flags | SAMPLE_LOOP_HELD;
    c->baseRate = s->baseRate;
    // An offset past the end starts at the last sample.
    c->position = std::min<u32>(offset, c->end ? c->end - 1 : 0);
    // A frequency of 0xFFFFFFFF stands for the sample's own rate.
    c->step = kitStep(e, freq == 0xFFFFFFFFu ? s->baseRate : freq);
    c->active = c->playing = 1;
    return generation << 6 | index;
}

int audSetVoice(AudVoice voice, u32 offset, u32 freq, i32 volume, i32 pan)
{
    std::lock_guard guard(kit().lock);
    AudEngine& e = kit().engine;
    AudChannel* c = resolve(e, voice);
    if (!c || !c->active)
        return AUD_BAD_PARAMETER;
    // Offset 0 leaves the position alone, so this call cannot rewind a voice. Negative volume and
    // pan do not mean unchanged: they bring back the sample's own values.
    if (offset)
        c->position = std::min<u32>(offset, c->end ? c->end - 1 : 0);
    c->step = kitStep(e, freq == 0xFFFFFFFFu ? c->baseRate : freq);
    c->volume = c->baseVolume = volume < 0 ? c->sample->volume : static_cast<u16>(std::min(volume, 32767));
    c->pan = c->panTarget = kitPan(pan, *c->sample);
    return AUD_OK;
}

void audStopVoice(AudVoice voice)
{
    std::lock_guard guard(kit().lock);
    if (AudChannel* c = resolve(kit().engine, voice)) {
        c->active = c->playing = 0;
        // Without an owner the voice no longer resolves, even before its channel is used again.
        c->owner = 0;
    }
}

bool audIsVoicePlaying(AudVoice voice)
{
    std::lock_guard guard(kit().lock);
    AudChannel* c = resolve(kit().engine, voice);
    return c && c->active && c->playing;
}

// Runs fn with the lock held. It must not call the kit's locking functions, as the mutex is not
// recursive, and while it runs the device's callback waits.
void audWithEngine(const std::function<void(AudEngine&)>& fn)
{
    std::lock_guard guard(kit().lock);
    fn(kit().engine);
}
