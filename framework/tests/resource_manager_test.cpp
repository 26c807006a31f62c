/*
 * Checks how the resource manager loads packages, hands out counted objects and survives damaged
 * files. The fixture writes small packages with the forge writers, and each test then asks its own
 * manager for ids of the form "file:entry", so the first request for a file is what loads it.
 * Expected counts therefore depend on the order of requests, releases and unloads within a test.
 * Some tests also draw the loaded images onto a memory surface, to prove that their pixels, and
 * not just their pointers, are usable.
 */
#include "framework/animation.h"
#include "engine/little_endian.h"
#include "framework/memory_surface.h"
#include "framework/package_file.h"
#include "framework/resource_manager.h"
#include "framework/rle_image.h"
#include "platform/tests/platform_testing.h"
#include "framework/tests/framework_fixture.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>


namespace {

using forge::Bytes;
using forge::Picture;

constexpr u32 kRed = forge::opaque(250, 10, 10), kBlue = forge::opaque(10, 10, 250), kGreen = forge::opaque(10, 250, 10);

// Gives the pixel value expected on a surface of this format. The alpha byte is dropped and the
// other three go to the image writer's own conversion; kRed, for instance, passes 250, 10, 10.
u16 rgb(u8 format, u32 argb)
{
    return static_cast<u16>(forge::kimgPixel(format, static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb)));
}

// Encodes a one-colour picture as a run-length image record. The cleared pixel at (0, 0) lets a
// drawing test tell skipped pixels from drawn ones, so tests that expect the colour read x = 1 or
// further.
Bytes image(u32 colour, u32 w = 4, u32 h = 3, u8 format = 3)
{
    Picture p(w, h, colour);
    p.at(0, 0) = 0;  // a transparent corner
    return forge::writeKimg(forge::rleKimg(p, format));
}

// "done.res" with three images, "done.a" with an animation over two of
// them and one over an image of "other.res".
class ResourceManager : public framework_testing::FrameworkTest {
protected:
    ResourceManager()
    {
        Drive().SetSearchPaths({});
        Drive().SetFilter(framework_testing::resolveResourceName);
        // Iskipped carries an extra 1 in its entry, and the manager makes no object for it. The
        // file thus has four entries but yields three images, the 3 in the object counts below.
        WriteProgramFile("done.res", forge::writePackage({{"Idoneup", image(kRed)}, {"Idonedown", image(kBlue, 5, 2)},
                                                          {"Ispare", image(kGreen)}, {"Iskipped", image(kGreen), 1}}));
        // This package is stored packed, so a request for "other:Ielse" also runs the unpacking
        // path, which done.res does not.
        WriteProgramFile("other.res", forge::packPackage(forge::writePackage({{"Ielse", image(kGreen, 2, 2)}})));
        forge::AnimRecord button;
        button.name = "Adone";
        button.images = {"done:Idoneup", "done:Idonedown"};
        button.layers = {{0, {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 2, 0, 0}}}};
        forge::AnimRecord else_;
        else_.name = "Aelse";
        // The last name has no entry in done.res. The animation must load all the same and keep an
        // empty place at index 2.
        else_.images = {"other:Ielse", "done:Idoneup", "done:Imissing"};
        else_.layers = {{0, {{0, 1, 1, 0}, {1, 0, 0, 0}}}};
        WriteProgramFile("done.a", forge::writePackage({{"Adone", forge::writeAnim(button)}, {"Aelse", forge::writeAnim(else_)}}));
    }

    // Built before the constructor body runs, so it exists before the packages are written; no
    // request is made until the test body.
    AppKorvex manager;
};

// An image has no reference from the load itself, so its count is the number of times it was given
// out. A file's count is its objects plus the references given out for them: three images and two
// requests make 5.
TEST_F(ResourceManager, AFileLoadsOnceAndCountsEveryObjectGivenOut)
{
    LogCapture log;
    KGfxImage* down = manager.GetImage("done:Idonedown");
    ASSERT_NE(down, nullptr);
    // Both halves of an id are matched without regard to case, and the same object comes back with
    // one more reference.
    EXPECT_EQ(manager.GetImage("DONE:IDoneDown"), down);
    EXPECT_TRUE(down->IsKindOf(RUNTIME_CLASS(KGfxRLEImage)));
    EXPECT_EQ(down->m_header.width, 5u);
    EXPECT_EQ(manager.ReferenceCount(down), 2u);
    EXPECT_EQ(manager.FileObjectCount("done.res"), 3u + 2);  // the skipped entry makes nothing
    EXPECT_EQ(manager.GetImage("done:Iskipped"), nullptr);
    EXPECT_EQ(manager.GetImage("done:Inothing"), nullptr);
    // The two failed requests above must not have changed the count.
    EXPECT_EQ(manager.FileObjectCount("done.res"), 5u);
    const std::string text = log.text();
    size_t lines = 0;
    // Counts the load messages; ++at moves past the match just found, or find would return the
    // same one forever. A single message shows that the failed requests did not read the file
    // again either.
    for (size_t at = 0; (at = text.find("done.res: Total file load time: ", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 1u);

    // Released to 0 it is gone until the file loads again.
    EXPECT_EQ(manager.Release(down), 1u);
    EXPECT_EQ(manager.Release(down), 0u);
    EXPECT_TRUE(manager.IsLoaded("done.res"));
    // The file still counts as loaded, so a request for a released image finds nothing instead of
    // reading the package again. Only unloading it first brings the image back.
    EXPECT_EQ(manager.GetImage("done:Idonedown"), nullptr);
    EXPECT_TRUE(manager.UnloadFile("DONE.RES"));
    EXPECT_FALSE(manager.UnloadFile("done.res"));
    KGfxImage* again = manager.GetImage("done:Idonedown");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(manager.ReferenceCount(again), 1u);

    int foreign;
    EXPECT_EQ(manager.Release(nullptr), 0u);
    // The address of a local int is a pointer the manager never gave out. Release must answer 0
    // and leave the file's count at 4, which is three reloaded images plus the one held in again.
    EXPECT_EQ(manager.Release(reinterpret_cast<CObject*>(&foreign)), 0u);
    EXPECT_EQ(manager.FileObjectCount("done.res"), 4u);
}

// Loading done.a resolves the images of both its animations at once, not just those of the one
// asked for. That is why Idoneup already has a reference from Aelse before Aelse is requested.
TEST_F(ResourceManager, AnimationsTakeTheirImagesByResourceId)
{
    KGfxAnimation* button = manager.GetAnimation("done:Adone");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(manager.ReferenceCount(button), 2u);  // 1 from the load, 1 given out
    EXPECT_EQ(button->m_managed, 1);
    ASSERT_EQ(button->ImageCount(), 2);
    KGfxImage* up = button->GetImage(0);
    ASSERT_NE(up, nullptr);
    // This request adds a reference of its own, so repeating it would shift the count checked
    // next.
    EXPECT_EQ(up, manager.GetImage("done:Idoneup"));
    // done:Idoneup is named by both animations, then asked for once here.
    EXPECT_EQ(manager.ReferenceCount(up), 3u);
    KGfxAnimation* other = manager.GetAnimation("done:Aelse");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetImage(0), nullptr);
    EXPECT_EQ(other->GetImage(2), nullptr);  // an image that is not there
    // No test line asked for other.res; an animation naming one of its images was enough to load
    // it.
    EXPECT_TRUE(manager.IsLoaded("other.res"));

    // Each kind only as itself: counts do not change for the wrong kind.
    EXPECT_EQ(manager.GetImage("done:Adone"), nullptr);
    EXPECT_EQ(manager.GetAnimation("done:Idoneup"), nullptr);
    EXPECT_EQ(manager.ReferenceCount(button), 2u);
    EXPECT_EQ(manager.GetResource("done:Adone"), button);
}

// An image package unloaded while an animation of another package still
// refers to its images: the images, and the memory they point into, live on
// until the animation goes.
TEST_F(ResourceManager, ImagesOutliveTheirFileWhileAnAnimationHoldsThem)
{
    // The animation has to be fetched before the unloads, as its references are what keep the
    // images alive. done.a itself stays loaded until the end.
    KGfxAnimation* other = manager.GetAnimation("done:Aelse");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(manager.UnloadFile("other.res"));
    EXPECT_TRUE(manager.UnloadFile("done.res"));
    EXPECT_FALSE(manager.IsLoaded("other.res"));

    KGfxMemorySurface screen;
    ASSERT_TRUE(screen.Attach(8, 8, 3, 0, nullptr));
    screen.Lock();
    // Image 0 is the 2 by 2 green one, drawn at (0, 4), and image 1 the 4 by 3 red one, drawn at
    // (4, 4). Pixels (1, 4) and (5, 4) are thus the second pixel of each top row, just right of
    // the cleared corner.
    for (int i = 0; i < 2; ++i)
        other->GetImage(i)->Draw(screen, i * 4, 4, -1, -1, 0, 0, 0, 0);
    EXPECT_EQ(screen.GetPixel(1, 4), rgb(3, kGreen));
    EXPECT_EQ(screen.GetPixel(0, 4), 0u);  // the transparent corner
    EXPECT_EQ(screen.GetPixel(5, 4), rgb(3, kRed));

    // A new request loads the file anew, with objects of its own.
    KGfxImage* fresh = manager.GetImage("other:Ielse");
    ASSERT_NE(fresh, nullptr);
    // The old image is still alive, so its address cannot have been reused and the two pointers
    // must differ.
    EXPECT_NE(fresh, other->GetImage(0));
    EXPECT_TRUE(manager.UnloadFile("done.a"));
}

TEST_F(ResourceManager, ObjectsAreMadeByContentWhateverTheFirstRequest)
{
    // The first request names a kind of entry that done.res does not have. It still loads the
    // file, and the images in it must come out as images afterwards, not shaped by that first id.
    EXPECT_EQ(manager.GetResource("done:Wwindow"), nullptr);
    EXPECT_TRUE(manager.IsLoaded("done.res"));
    EXPECT_NE(manager.GetImage("done:Ispare"), nullptr);
    // Ids with an empty entry name, without a colon or with an overlong name give null.
    EXPECT_EQ(manager.GetImage("done:"), nullptr);
    EXPECT_EQ(manager.GetImage("nocolon"), nullptr);
    EXPECT_EQ(manager.GetImage(("done:I" + std::string(300, 'x')).c_str()), nullptr);
}

TEST_F(ResourceManager, ImagesTakeTheDisplayFormatAndRequestsRunTheHook)
{
    int requests = 0;
    manager.m_beforeRequest = [&] { ++requests; };
    // Set before the first request, because the entries are written in format 3 and must arrive
    // converted: the loaded header says 2, and the surface below is attached in the same format.
    manager.m_displayFormat = 2;
    KGfxImage* up = manager.GetImage("done:Idoneup");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->m_header.format, 2);
    KGfxMemorySurface screen;
    ASSERT_TRUE(screen.Attach(6, 4, 2, 0, nullptr));
    screen.Lock();
    up->Draw(screen, 0, 0, -1, -1, 0, 0, 0, 0);
    EXPECT_EQ(screen.GetPixel(1, 0), rgb(2, kRed));
    EXPECT_NE(manager.GetImage("other:Ielse"), nullptr);  // from a "PACK" file
    // The hook ran once for each of the two GetImage calls, whether or not a file had to be
    // loaded.
    EXPECT_EQ(requests, 2);
}

TEST_F(ResourceManager, APackedPackageShorterThanAnnouncedKeepsWhatItUnpacksTo)
{
    const Bytes package = forge::writePackage({{"Ia", image(kRed)}, {"Ib", image(kBlue)}});
    Bytes packed = forge::packPackage(package);
    // The u32 at offset 8 of a packed file is the announced unpacked size. Announcing 300 bytes
    // too many is tolerated: the result has the real length, and both entries can be used.
    storeU32(packed.data() + 8, static_cast<u32>(package.size()) + 300);
    EXPECT_EQ(KGUnpackPackage(packed), package);
    WriteProgramFile("early.res", packed);
    EXPECT_NE(manager.GetImage("early:Ia"), nullptr);
    EXPECT_NE(manager.GetImage("early:Ib"), nullptr);
}

// Each file is damaged in its own way, and each must give null without stopping the requests that
// follow. Unlike the test above, the size here is announced too small, and that rejects the whole
// package.
TEST_F(ResourceManager, DamagedPackagesAndRecordsGiveNothingAndTheGameGoesOn)
{
    Bytes packed = forge::packPackage(forge::writePackage({{"Ia", image(kRed)}}));
    Bytes lies = packed;
    storeU32(lies.data() + 8, loadU32(lies.data() + 8) - 1);  // unpacks to more bytes than announced
    Bytes cut(packed.begin(), packed.end() - 5);
    WriteProgramFile("lies.res", lies);
    WriteProgramFile("cut.res", cut);
    WriteProgramFile("junk.res", Bytes{'J', 'U', 'N', 'K'});
    Bytes damaged = image(kBlue);
    damaged[53] = 0xFF;  // a data size past the record
    // Damage inside one record costs only that entry; Igood in the same package still loads.
    WriteProgramFile("mixed.res", forge::writePackage({{"Ibad", damaged}, {"Igood", image(kRed)}}));

    const Bytes whole = forge::writePackage({{"Ia", image(kRed)}});
    // The first 16 bytes of an unpacked and of a packed package fail at different checks, the
    // directory and the announced length, so their messages differ.
    WriteProgramFile("short.res", Bytes(whole.begin(), whole.begin() + 16));
    WriteProgramFile("stub.res", Bytes(packed.begin(), packed.begin() + 16));

    LogCapture log;
    for (const char* id : {"lies:Ia", "cut:Ia", "junk:Ia", "missing:Ia", "short:Ia", "stub:Ia", "mixed:Ibad"})
        EXPECT_EQ(manager.GetImage(id), nullptr) << id;
    // A rejected package still counts as loaded, with no objects in it.
    EXPECT_TRUE(manager.IsLoaded("lies.res"));
    EXPECT_EQ(manager.FileObjectCount("lies.res"), 0u);
    EXPECT_NE(manager.GetImage("mixed:Igood"), nullptr);
    EXPECT_NE(manager.LastReport().find("Ibad"), std::string::npos);

    // Each damaged package is said with its file, and a cut one as such; a
    // missing one is not the package's to say.
    const std::string text = log.text();
    for (const std::string& line :
         {std::string("lies.res does not unpack to the size its header says; nothing in it is loaded."),
          "cut.res ends early: it holds " + std::to_string(cut.size()) +
              " bytes, fewer than its header says; nothing in it is loaded.",
          std::string("junk.res is no package; nothing in it is loaded."),
          std::string("short.res: its directory is damaged or lies past the end of the file; nothing in it "
                      "is loaded."),
          std::string("stub.res ends early: it holds 16 bytes, fewer than its header says; nothing in it "
                      "is loaded.")})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("missing.res "), std::string::npos) << text;
}

}  // namespace
