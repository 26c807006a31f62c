/*
 * Reads a library's text into images, animations and sounds in one pass over its lines. Settings
 * such as scale, origin and box stay in force for the images that follow until another line
 * changes them, and an image must stand before the animations that use it. Sounds may come later
 * than the frames naming them, so frames are collected beside the library. After the last line, a
 * second step turns the sound names into indexes and hands the frames to their animations.
 */
#include "tools/forge/build/library_source.h"

#include "tools/forge/build/text_source.h"
#include "tools/forge/writers/am_writer.h"
#include "tools/forge/writers/tone_synth.h"

#include <algorithm>
#include <map>
#include <optional>

namespace forge {

namespace {

struct Point {
    int x = 0, y = 0;
};

// Settings in force for the next image. The optional ones have no fixed default: while unset,
// readImage() derives them from the size of each image.
struct ImageSettings {
    int scale = 1;
    // How far below the collision box the frames of the "ground" animations
    // put their foot point.
    int foot = 0;
    std::optional<Point> origin, hand;
    std::optional<std::array<int, 4>> box;
};

// Where an image's frames keep their points: negated image coordinates, so
// that adding the origin to an object's position gives the image's corner.
struct ImageRecord {
    u32 index = 0;
    // Four x, y pairs in this order: the far corner of the box, the origin, the hand and the near
    // corner of the box. Code that adjusts frames addresses them by index.
    std::array<i16, 8> points{};
};

ImageRecord readImage(SourceCursor& cursor, const PixelKeys& keys, const ImageSettings& s, Library& library)
{
    std::vector<std::string> rows = cursor.grid();
    // The size is in pixels after scaling. Origin, hand and box are in these same pixels and are
    // not scaled: with scale 2, a row of 16 characters is 32 pixels wide and its middle is at 16.
    int w = static_cast<int>(rows[0].size()) * s.scale, h = static_cast<int>(rows.size()) * s.scale;
    // The game's screen bounds an image (a panel may run across all of it).
    if (w > 640 || h > 480)
        cursor.fail("an image is at most 640 pixels wide and 480 high");
    SpriteImage image;
    image.width = static_cast<u16>(w);
    image.height = static_cast<u16>(h);
    image.pixels.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.pixels[static_cast<size_t>(y * w + x)] = gridPixel(cursor, rows, keys, s.scale, x, y);
    // Without settings the origin is the middle of the bottom edge, the box is the whole image and
    // the hand is the box's top left corner. The hand is worked out last because it depends on the
    // box.
    Point origin = s.origin.value_or(Point{w / 2, h});
    std::array<int, 4> box = s.box.value_or(std::array<int, 4>{0, 0, w, h});
    Point hand = s.hand.value_or(Point{box[0], box[1]});
    ImageRecord record;
    // Taken before the push_back below, so it is the position the image is about to get.
    record.index = static_cast<u32>(library.images.size());
    // For a 32 x 48 image with "box 4 2 20 40" and no origin or hand, the points are -24 -42, -16
    // -48, -4 -2 and -4 -2.
    record.points = {static_cast<i16>(-(box[0] + box[2])), static_cast<i16>(-(box[1] + box[3])),
                     static_cast<i16>(-origin.x),          static_cast<i16>(-origin.y),
                     static_cast<i16>(-hand.x),            static_cast<i16>(-hand.y),
                     static_cast<i16>(-box[0]),            static_cast<i16>(-box[1])};
    library.images.push_back(std::move(image));
    return record;
}

Wave waveNamed(const SourceCursor& cursor, const std::string& name)
{
    static const std::map<std::string, Wave> waves = {
        {"sine", Wave::sine}, {"square", Wave::square}, {"saw", Wave::saw}, {"triangle", Wave::triangle}, {"noise", Wave::noise}};
    auto found = waves.find(name);
    if (found == waves.end())
        cursor.fail("unknown wave " + name);
    return found->second;
}

// The "tone" lines of a "sound NAME" block, up to its "end".
std::vector<Tone> readTones(SourceCursor& cursor)
{
    // A copy of the opening line, so that errors found after the cursor has moved on still point
    // to the sound itself.
    const SourceLine start = cursor.line();
    std::vector<Tone> tones;
    while (true) {
        if (!cursor.next())
            fail(start, "the sound " + start.words[1] + " needs its end");
        if (cursor.word(0) == "end")
            break;
        if (cursor.word(0) != "tone" || cursor.size() < 5)
            cursor.fail("tone WAVE HZ[:HZ] START-MS LENGTH-MS [LEVEL] [flat] [vibrato RATE DEPTH]");
        Tone t;
        t.wave = waveNamed(cursor, cursor.word(1));
        const std::string& pitch = cursor.word(2);
        char* end = nullptr;
        t.from = std::strtod(pitch.c_str(), &end);
        // strtod() leaves end at the first character it did not read. "440:880" stops at the colon
        // and reads a second pitch, giving a glide from 440 to 880; a plain "440" gives the same
        // pitch at both ends.
        t.to = *end == ':' ? std::strtod(end + 1, &end) : t.from;
        // Text left over after the number is refused. The ranges are written as negated tests so
        // that a NaN, for which comparisons are false, is refused as well.
        if (*end || !(t.from >= 10 && t.from <= 22050) || !(t.to >= 10 && t.to <= 22050))
            cursor.fail("a pitch is 10 to 22050 Hz, or two of them as FROM:TO");
        // The text gives milliseconds and the tone holds seconds: 250 becomes 0.25.
        t.start = static_cast<double>(cursor.integer(3, 0, 10000)) / 1000;
        t.length = static_cast<double>(cursor.integer(4, 1, 10000)) / 1000;
        for (size_t i = 5; i < cursor.size(); ++i) {
            if (cursor.word(i) == "flat") {
                t.flat = true;
            } else if (cursor.word(i) == "vibrato" && i + 2 < cursor.size()) {
                t.vibratoRate = cursor.real(i + 1);
                t.vibratoDepth = cursor.real(i + 2);
                i += 2;
            } else if (i == 5) {
                // A bare number counts as the level only as the first word after the length, so
                // "0.5 flat" is accepted and "flat 0.5" is an error.
                t.level = cursor.real(i);
                if (t.level < 0 || t.level > 1)
                    cursor.fail("a tone's level is 0..1");
            } else {
                cursor.fail("tone WAVE HZ[:HZ] START-MS LENGTH-MS [LEVEL] [flat] [vibrato RATE DEPTH]");
            }
        }
        tones.push_back(t);
    }
    if (tones.empty())
        fail(start, "a sound needs a tone");
    return tones;
}

// A frame waiting for its sound's index; until then it carries the sound's name.
struct FrameRef {
    std::string sound;  // resolved when the library is complete
    LibraryFrame frame;
};

}  // namespace

Library readLibrarySource(const std::filesystem::path& path)
{
    Library library;
    PixelKeys keys;
    ImageSettings settings;
    std::map<std::string, ImageRecord> images;
    // frames[a] belongs to library.animations[a]. The two lists grow together, and the last loop
    // depends on their matching indexes.
    std::vector<std::vector<FrameRef>> frames;
    SourceCursor cursor(readSource(path));

    // Gives back a copy of the record, so the foot and shift changes made to a frame do not reach
    // other frames of the same image.
    auto image = [&](const std::string& name) {
        auto found = images.find(name);
        if (found == images.end())
            cursor.fail("no image " + name + " before this line");
        return found->second;
    };

    while (cursor.next()) {
        const std::string& what = cursor.word(0);
        if (readPixelKey(cursor, keys))
            continue;
        if (what == "scale") {
            settings.scale = static_cast<int>(cursor.integer(1, 1, 16));
        } else if (what == "origin" || what == "hand") {
            // Points may lie anywhere on or around an image as large as the screen.
            Point p{static_cast<int>(cursor.integer(1, -640, 640)), static_cast<int>(cursor.integer(2, -640, 640))};
            (what == "origin" ? settings.origin : settings.hand) = p;
        } else if (what == "foot") {
            settings.foot = static_cast<int>(cursor.integer(1, 0, 64));
        } else if (what == "box") {
            // Width and height start at 1, so a box is never empty.
            settings.box = std::array<int, 4>{static_cast<int>(cursor.integer(1, 0, 640)), static_cast<int>(cursor.integer(2, 0, 480)),
                                              static_cast<int>(cursor.integer(3, 1, 640)), static_cast<int>(cursor.integer(4, 1, 480))};
        } else if (what == "image") {
            std::string name = cursor.word(1);
            // Animations find images by name, so a second one of that name would make the earlier
            // image unreachable.
            if (images.count(name))
                cursor.fail("a second image " + name);
            images[name] = readImage(cursor, keys, settings, library);
        } else if (what == "animation") {
            LibraryAnimation animation;
            animation.name = cursor.word(1);
            if (animation.name.size() > 31)
                cursor.fail("names are at most 31 characters");
            // Stays 0 unless the animation says "ground", which takes the foot setting in force at
            // this line; a later foot line does not affect it.
            int foot = 0;
            for (size_t i = 2; i < cursor.size(); ++i) {
                if (cursor.word(i) == "ground") {
                    foot = settings.foot;
                } else if (cursor.word(i) == "speed") {
                    // The ++i steps on to the option's value, which the loop then does not read as
                    // an option.
                    animation.speed = static_cast<u8>(cursor.integer(++i, 0, 70));
                } else if (cursor.word(i) == "loop") {
                    const std::string& mode = cursor.word(++i);
                    if (mode == "hold")
                        animation.loopMode = 0;
                    else if (mode == "wrap")
                        animation.loopMode = 1;
                    else if (mode == "pingpong")
                        animation.loopMode = 2;
                    else
                        cursor.fail("loop is hold, wrap or pingpong");
                } else {
                    cursor.fail("unknown animation option " + cursor.word(i));
                }
            }
            std::vector<FrameRef> refs;
            while (true) {
                if (!cursor.next())
                    cursor.fail("the animation has no line \"end\"");
                if (cursor.word(0) == "end")
                    break;
                if (cursor.word(0) == "frames") {
                    // The short form: each word is an image name and becomes a frame without shift
                    // or sound.
                    for (size_t i = 1; i < cursor.size(); ++i) {
                        ImageRecord r = image(cursor.word(i));
                        refs.push_back({"", {r.index, r.points}});
                        // points[1] is the negated bottom of the box, so subtracting moves the
                        // foot point down: a bottom of 48 with foot 4 turns -48 into -52.
                        refs.back().frame.points[1] = static_cast<i16>(refs.back().frame.points[1] - foot);
                    }
                    continue;
                }
                if (cursor.word(0) != "frame")
                    cursor.fail("an animation holds frame and frames lines");
                ImageRecord r = image(cursor.word(1));
                FrameRef ref{"", {r.index, r.points}};
                ref.frame.points[1] = static_cast<i16>(ref.frame.points[1] - foot);
                for (size_t i = 2; i < cursor.size(); ++i) {
                    if (cursor.word(i) == "shift") {
                        // Shifts the origin, not the box or the hand. As origins are negated,
                        // positive values move the picture right and down: "shift 3 -2" on origin
                        // 16, 48 turns -16, -48 into -13, -50, three pixels right and two up.
                        ref.frame.points[2] = static_cast<i16>(ref.frame.points[2] + cursor.integer(i + 1, -64, 64));
                        ref.frame.points[3] = static_cast<i16>(ref.frame.points[3] + cursor.integer(i + 2, -64, 64));
                        i += 2;
                    } else if (cursor.word(i) == "sound") {
                        // Kept as a name and not looked up here, so the sound may be defined
                        // further down.
                        ref.sound = cursor.word(++i);
                    } else if (cursor.word(i) == "loopsound") {
                        ref.frame.soundFlags |= 1;
                    } else if (cursor.word(i) == "once") {
                        // A separate bit from loopsound, so a frame can carry both.
                        ref.frame.soundFlags |= 2;
                    } else {
                        cursor.fail("unknown frame option " + cursor.word(i));
                    }
                }
                refs.push_back(ref);
            }
            if (refs.empty())
                cursor.fail("an animation needs a frame");
            library.animations.push_back(std::move(animation));
            frames.push_back(std::move(refs));
        } else if (what == "sound" && cursor.size() == 2) {
            AmSample sample;
            // The name is taken before readTones() runs, because that moves the cursor on to the
            // block's "end".
            sample.name = cursor.word(1);
            sample.flags = SAMPLE_16BIT;
            sample.data = mixTones(readTones(cursor));
            std::string form = writeSampleAS(sample);
            library.sounds.push_back({sample.name, Bytes(form.begin(), form.end())});
            // Tested after the push, so the 255th sound is accepted and the 256th is refused.
            if (library.sounds.size() > 255)
                cursor.fail("a library holds at most 255 sounds");
        } else if (what == "sound") {
            if (cursor.size() != 5 && cursor.size() != 6)
                cursor.fail("sound NAME WAVE PERIOD LENGTH [END-LEVEL]");
            AmSample sample;
            sample.name = cursor.word(1);
            // The end level may be left out and is then 0.1.
            double end = cursor.size() == 6 ? cursor.real(5) : 0.1;
            if (cursor.real(3) < 1 || end < 0 || end > 1)
                cursor.fail("the period is at least 1 and the end level 0..1");
            sample.data = synthWave(waveNamed(cursor, cursor.word(2)), cursor.real(3),
                                    static_cast<u32>(cursor.integer(4, 16, 220500)), false, 0.8, end);
            std::string form = writeSampleAS(sample);
            library.sounds.push_back({sample.name, Bytes(form.begin(), form.end())});
            if (library.sounds.size() > 255)
                cursor.fail("a library holds at most 255 sounds");
        } else {
            cursor.fail("unknown line " + what);
        }
    }

    for (size_t a = 0; a < frames.size(); ++a)
        for (FrameRef& ref : frames[a]) {
            // A frame without a sound name keeps the sample value it was created with.
            if (!ref.sound.empty()) {
                // The search takes the first sound of that name, so with duplicates the earlier
                // one is played. Indexes start at 0: the third sound of the library gives 2.
                auto named = std::find_if(library.sounds.begin(), library.sounds.end(),
                                          [&](const LibrarySound& s) { return s.name == ref.sound; });
                // The cursor has passed the last line by now, so the message names the file and
                // the animation instead of a line.
                if (named == library.sounds.end())
                    throw SourceError(path.string() + ": animation " + library.animations[a].name + " names no sound " + ref.sound);
                ref.frame.sample = static_cast<i32>(named - library.sounds.begin());
            }
            library.animations[a].frames.push_back(ref.frame);
        }
    return library;
}

}  // namespace forge
