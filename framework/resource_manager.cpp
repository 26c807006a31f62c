/*
 * Hands out shared images and animations by resource id, loading a whole package at the first
 * request for it. A request splits the id, finds or loads the file, looks the name up and raises
 * the counts. Loading registers each object in the file's two maps and in the owner map, which
 * Release uses to get from a bare pointer back to its file. Loading can nest, because an animation
 * requests its images through the same path.
 */
#include "framework/resource_manager.h"

#include "engine/ascii_case.h"
#include "engine/little_endian.h"
#include "framework/animation.h"
#include "framework/data_file.h"
#include "framework/drive_manager.h"
#include "framework/drive_package.h"
#include "framework/package_file.h"
#include "framework/rle_image.h"
#include "platform/input.h"
#include "platform/log.h"

#include <cstring>

AppKorvex::AppKorvex() : m_imageClass(RUNTIME_CLASS(KGfxRLEImage)), m_animationClass(RUNTIME_CLASS(KGfxAnimation)) {}

AppKorvex::~AppKorvex()
{
    // Each call removes the first entry, which ends the loop. This relies on lower-case keys,
    // since UnloadFile lowers the name before its lookup.
    while (!m_files.empty())
        UnloadFile(m_files.begin()->first.c_str());
}

KGfxImage* AppKorvex::GetEmbeddedImage(CFile&) { return nullptr; }

KGfxImage* AppKorvex::GetImage(const char* id)
{
    // The kind check in LoadResource makes the cast valid. The caller gets a bare pointer: the
    // manager's own shared reference is what keeps the object alive.
    return static_cast<KGfxImage*>(LoadResource(id, RUNTIME_CLASS(KGfxImage)).get());
}

KGfxAnimation* AppKorvex::GetAnimation(const char* id)
{
    return static_cast<KGfxAnimation*>(LoadResource(id, RUNTIME_CLASS(KGfxAnimation)).get());
}

CObject* AppKorvex::GetResource(const char* id) { return LoadResource(id, nullptr).get(); }

KGfxAnimation* AppKorvex::LoadAnimation(CFile& file)
{
    CObject* made = m_animationClass ? m_animationClass->CreateObject() : nullptr;
    // The class is a replaceable public field, so what it makes is checked before the cast.
    if (!made || !made->IsKindOf(RUNTIME_CLASS(KGfxAnimation))) {
        delete made;
        return nullptr;
    }
    auto* animation = static_cast<KGfxAnimation*>(made);
    animation->m_managed = 1;
    animation->ReadRecord(file);
    for (KGfxAnimImageEntry& entry : animation->m_images) {
        if (animation->m_embedded) {
            entry.image = GetEmbeddedImage(file);
        } else {
            std::shared_ptr<CObject> image = LoadResource(entry.name.c_str(), RUNTIME_CLASS(KGfxImage));
            entry.image = static_cast<KGfxImage*>(image.get());
            // The animation shares ownership of the image besides raising its count, so the bare
            // pointer stays valid even if the image's file is unloaded first. An image that is not
            // found leaves both null.
            entry.hold = std::move(image);
        }
    }
    return animation;
}

std::shared_ptr<CObject> AppKorvex::LoadResource(const char* id, const CRuntimeClass* kind)
{
    // This runs before the id is checked, so also for a null or unknown id, and again for each
    // image an animation requests.
    if (m_beforeRequest)
        m_beforeRequest();
    std::string packageName, objectName;
    // The id is lowered here and entry names in CreateObjects, which makes requests independent of
    // case.
    if (!id || !KGDriveManager::Instance().SplitName(lowerAscii(id).c_str(), packageName, objectName))
        return nullptr;
    auto known = m_files.find(packageName);
    // The reference stays good while nested requests add files to the map, since each file
    // structure is held through its own pointer.
    ResourceStruct& file = known != m_files.end() ? *known->second : LoadFile(packageName);
    auto named = file.names.find(objectName);
    if (named == file.names.end())
        return nullptr;
    RefCountStruct& ref = file.objects.at(named->second);
    if (kind && !ref.object->IsKindOf(kind))
        return nullptr;
    ++file.objectCount;
    ++ref.count;
    return ref.object;
}

AppKorvex::ResourceStruct& AppKorvex::LoadFile(const std::string& name)
{
    const u32 start = winGetTimeMs();
    auto created = std::make_unique<ResourceStruct>();
    created->name = name;
    ResourceStruct& file = *created;
    // The file enters the map before its objects exist. An animation that names an image of its
    // own package then finds this entry instead of loading the file again without end; it sees
    // only the images created so far. A file that could not be read stays here empty, so later
    // requests get null without another read until it is unloaded.
    m_files[name] = std::move(created);

    KGPackageBytes package;
    std::string path;
    if (KGDriveManager::Instance().FindFile(name.c_str(), path)) {
        package = KGReadPackageFile(path);
        if (!package.problem.empty())
            Warning("%s %s; nothing in it is loaded.\n", name.c_str(), package.problem.c_str());
    }
    const u32 creating = winGetTimeMs();
    file.data = std::make_shared<std::vector<u8>>(std::move(package.bytes));
    file.file.Attach(file.data->data(), file.data->size());
    CreateObjects(file);
    const u32 end = winGetTimeMs();
    logPrintf("%s: Total file load time: %u  New Time: %u  Unpack time: %u  Creation time: %u\n", name.c_str(), end - start,
              package.readTime, package.unpackTime, end - creating);
    return file;
}

void AppKorvex::Register(ResourceStruct& file, const std::string& name, std::shared_ptr<CObject> object, u32 count)
{
    // The key is taken before the move below empties the shared pointer.
    const CObject* key = object.get();
    ++file.objectCount;
    file.objects[key] = {name, std::move(object), count};
    // With a duplicate name the later object takes the name, while the earlier one stays owned in
    // the object map.
    file.names[name] = key;
    m_owners[key] = &file;
}

void AppKorvex::CreateObjects(ResourceStruct& file)
{
    if (file.data->empty())
        return;
    KGDrivePackage package;
    file.file.SeekTo(0, CFile::Begin);
    if (!package.ReadDirectory(file.file, KGDRIVE_MODE_READ)) {
        Warning("%s: its directory is damaged or lies past the end of the file; nothing in it is loaded.\n",
                file.name.c_str());
        return;
    }
    u8* data = file.data->data();
    for (u32 i = 0; i < package.GetEntryCount(); ++i) {
        const KGDriveEntry& entry = *package.GetEntry(i);
        // The magic compared below needs four bytes.
        if (entry.flags != 0 || entry.dataSize < 4)
            continue;
        const u8* record = data + entry.dataOffset;
        const std::string name = lowerAscii(entry.name);
        // The record's own magic says what it is, whatever the letter of
        // the request that loaded the file.
        if (std::memcmp(record, "KIMG", 4) == 0) {
            CObject* made = m_imageClass ? m_imageClass->CreateObject() : nullptr;
            if (!made || !made->IsKindOf(RUNTIME_CLASS(KGfxImage))) {
                delete made;
                continue;
            }
            std::shared_ptr<CObject> object(made);
            auto* image = static_cast<KGfxImage*>(made);
            // The record is parsed where it lies in the package's memory, so the image must share
            // that memory, which the backing set below does.
            if (image->ReadRecord(data + entry.dataOffset, entry.dataSize, false, true) != KGFX_IMAGE_OK) {
                Warning("%s: image %s is damaged.\n", file.name.c_str(), entry.name.c_str());
                continue;
            }
            image->m_backing = file.data;
            image->ConvertFormat(m_displayFormat, 0, nullptr);
            // Images start at count 0 and animations at 1. After one request and one Release an
            // image is therefore deleted, while an animation stays with a count of 1.
            Register(file, name, std::move(object), 0);
        } else if (std::memcmp(record, "ANIM", 4) == 0) {
            KGDataFile entryFile;
            if (!package.OpenEntry(i, entryFile))
                continue;
            std::shared_ptr<CObject> animation(LoadAnimation(entryFile));
            entryFile.Close();
            if (animation)
                Register(file, name, std::move(animation), 1);
        }
    }
}

u32 AppKorvex::Release(CObject* object)
{
    auto owner = m_owners.find(object);
    if (!object || owner == m_owners.end())
        return 0;
    ResourceStruct& file = *owner->second;
    auto ref = file.objects.find(object);
    if (ref == file.objects.end())
        return 0;
    // An object whose count is already 0, such as an image that was never requested, falls through
    // and is deleted as well.
    if (ref->second.count > 0 && --ref->second.count > 0)
        return ref->second.count;
    auto named = file.names.find(ref->second.name);
    // The name may belong to a later object of the same name, and must then stay.
    if (named != file.names.end() && named->second == object)
        file.names.erase(named);
    file.objects.erase(ref);
    m_owners.erase(owner);
    if (file.objectCount > 0 && --file.objectCount == 0)
        UnloadFile(file.name.c_str());
    return 0;
}

bool AppKorvex::UnloadFile(const char* name)
{
    auto found = m_files.find(lowerAscii(name ? name : ""));
    if (found == m_files.end())
        return false;
    // Take the file out first: deleting an animation may release images of
    // other files.
    std::unique_ptr<ResourceStruct> file = std::move(found->second);
    m_files.erase(found);
    // The owners go before the objects are destroyed, so a Release of one of this file's objects
    // during that destruction finds no owner and returns 0.
    for (const auto& [object, ref] : file->objects)
        m_owners.erase(object);
    file->names.clear();
    file->file.Detach();
    file->objects.clear();
    return true;
}

bool AppKorvex::IsLoaded(const char* file) const { return m_files.count(lowerAscii(file ? file : "")) != 0; }

u32 AppKorvex::FileObjectCount(const char* file) const
{
    auto found = m_files.find(lowerAscii(file ? file : ""));
    return found == m_files.end() ? 0 : found->second->objectCount;
}

u32 AppKorvex::ReferenceCount(const CObject* object) const
{
    auto owner = m_owners.find(object);
    if (owner == m_owners.end())
        return 0;
    auto ref = owner->second->objects.find(object);
    return ref == owner->second->objects.end() ? 0 : ref->second.count;
}
