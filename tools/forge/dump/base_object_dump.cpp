// forge dump of a base-object file: the objects that LoadBaseObjects
// registers, with the animations that it found for them.
#include "engine/base_object.h"
#include "engine/load_report.h"
#include "engine/name_table.h"
#include "objects/object_factory.h"
#include "tools/forge/dump/dump_support.h"
#include "tools/forge/registry.h"

namespace forge {

namespace {

// The game's AI names while it lives; the table as it was afterwards.
class AINames {
public:
    AINames() { RegisterAIFunctions(); }
    ~AINames() { AINameTable = saved_; }
    AINames(const AINames&) = delete;
    AINames& operator=(const AINames&) = delete;

private:
    const NameTable saved_ = AINameTable;
};

int dumpBaseObjects(const std::string& path, JsonWriter& json)
{
    const std::string name = fileStem(path);
    DumpFolder folder(path, name + ".bres");
    // The loader turns AI names into codes through the game's own table.
    const AINames names;
    ClearLoadFailure();
    if (!LoadBaseObjects(name.c_str()))
        return reportFailure("LoadBaseObjects", 0,
                             LastLoadFailure().empty() ? "cannot find or open " + path : LastLoadFailure());
    const NameList* objects = BaseObjectFiles.Find(name.c_str());
    json.beginObject().field("format", "baseObjects").field("file", path).field("name", name);
    json.key("objects").beginArray();
    for (u32 i = 0; i < objects->count; ++i) {
        const auto* base = static_cast<const BaseObject*>(objects->entries[i].value);
        json.beginObject().field("name", base->name->name).field("kind", static_cast<unsigned>(base->kind));
        json.field("aiName", base->aiName).field("aiCode", base->aiCode);
        json.key("properties");
        writeProperties(json, base->properties);
        json.key("animations").beginArray();
        for (u32 k = 0; k < base->animationCount; ++k)
            json.beginObject().field("id", base->animations[k].id)
                .field("animation", animationFullName(base->animations[k].animation)).endObject();
        json.endArray().endObject();
    }
    json.endArray().endObject();
    return 0;
}

const RegisterDumper baseObjectDumper({"baseObjects",
                                       [](const std::string& path, const std::string& head) {
                                           return hasExtension(path, ".bres") || head.compare(0, 4, "BFIL") == 0;
                                       },
                                       dumpBaseObjects});

}  // namespace

}  // namespace forge
