/*
 * Writes a list of objects as one "BFIL" block, each with its name, kind, AI name, property block
 * and animation names in that order.
 */
#include "tools/forge/writers/base_object_writer.h"

namespace forge {

namespace {

// The length leaves out the closing zero, so "ab" becomes 02 61 62 00.
void putName(Bytes& out, const std::string& name)
{
    putU8(out, static_cast<u8>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    putU8(out, 0);
}

}  // namespace

Bytes writeBaseObjects(const std::vector<BaseObjectEntry>& objects)
{
    Bytes out = {'B', 'F', 'I', 'L', 0, 0};
    putU8(out, static_cast<u8>(objects.size()));
    out.insert(out.end(), 8, 0);
    for (const BaseObjectEntry& object : objects) {
        putName(out, object.name);
        putU16(out, object.kind);
        // No AI is a single zero byte, where putName would write two for an empty name.
        if (object.ai.empty())
            putU8(out, 0);
        else
            putName(out, object.ai);
        putBytes(out, propertyBlock(object.properties));
        putU8(out, static_cast<u8>(object.animations.size()));
        for (const BaseObjectAnimationName& animation : object.animations) {
            putU16(out, animation.id);
            putName(out, animation.fullName);
        }
    }
    return out;
}

}  // namespace forge
