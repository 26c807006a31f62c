// The game's resource manager. It gives out images and animations by
// resource id, a package file stem, a colon, a type letter and an object
// name ("donebutton:Idonedown"), which the drive manager's filter splits
// into a package file ("donebutton.res") and an object name ("Idonedown").
// The first request of a package loads the whole file (plain "DDRV" or
// "PACK"-compressed) and makes every object in it: an image of every
// "KIMG" entry, converted to the display format, and an animation of every
// "ANIM" entry, whose image names are again resource ids. References are
// counted per object and per file; releasing an object to 0 deletes it,
// unloading a file deletes its objects whatever their counts.
//
// Images point into their package's memory, and animations at images of
// other packages: both are held by shared ownership, so an object that is
// still held lives on, with its memory, after its file is unloaded.
#pragma once

#include "framework/file.h"
#include "framework/manager.h"
#include "framework/pixel_format.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CRuntimeClass;

class AppKorvex : public KGManager {
public:
    AppKorvex();
    ~AppKorvex() override;

    KGfxImage* GetEmbeddedImage(CFile& file) override;
    // The image or animation of the id; null when it is not there or is of
    // the other kind.
    KGfxImage* GetImage(const char* id) override;
    KGfxAnimation* LoadAnimation(CFile& file) override;
    KGfxAnimation* GetAnimation(const char* id) override;
    // The remaining count; 0 when the object was deleted or is not one of
    // the manager's.
    virtual u32 Release(CObject* object);

    // The object of the id, of either kind (callers check its kind).
    CObject* GetResource(const char* id);
    // False when the file is not loaded.
    bool UnloadFile(const char* name);

    bool IsLoaded(const char* file) const;
    // The file's object count, or 0 when it is not loaded.
    u32 FileObjectCount(const char* file) const;
    // The object's reference count, or 0 when it is not the manager's.
    u32 ReferenceCount(const CObject* object) const;

    const CRuntimeClass* m_imageClass;
    const CRuntimeClass* m_animationClass;
    // The pixel format every loaded image is converted to: 2 for a 5-5-5
    // display, 3 for 5-6-5.
    u32 m_displayFormat = KGFX_FORMAT_565;
    // Runs at the start of every request; the game stops the CD audio here.
    std::function<void()> m_beforeRequest;

private:
    struct RefCountStruct {
        std::string name;
        std::shared_ptr<CObject> object;
        u32 count = 0;
    };
    struct ResourceStruct {
        std::string name;
        std::shared_ptr<std::vector<u8>> data;  // the unpacked package
        CMemFile file;
        u32 objectCount = 0;
        std::map<const CObject*, RefCountStruct> objects;
        std::map<std::string, const CObject*> names;
    };

    // The counted object of the id, when it is of the kind (null: any).
    std::shared_ptr<CObject> LoadResource(const char* id, const CRuntimeClass* kind);
    ResourceStruct& LoadFile(const std::string& name);
    void CreateObjects(ResourceStruct& file);
    void Register(ResourceStruct& file, const std::string& name, std::shared_ptr<CObject> object, u32 count);

    std::map<std::string, std::unique_ptr<ResourceStruct>> m_files;
    std::map<const CObject*, ResourceStruct*> m_owners;
};
