/*
 * Sends each tick to set-up, run, removal or the class's own handler, according to the state.
 */
#include "objects/running_object.h"

#include "gameplay/object_table.h"

namespace {

constexpr u8 kStateSetUp = 0;
constexpr u8 kStateSetUpAgain = 2;

}  // namespace

void RunningObject::DoState(i32 index)
{
    switch (m_state) {
    case kStateSetUp:
    case kStateSetUpAgain:
        // Init itself has to move the state on; otherwise the set-up repeats on the next tick.
        Init();
        break;
    case OBJECT_LEFT_AREA:
        RemoveObject(index);
        break;
    case OBJECT_RUNNING:
        Run(index);
        break;
    default:
        OtherState(index);
        break;
    }
}

bool RunningObject::Load(const std::string& recordName, File* file)
{
    Init();
    return GameObject::Load(recordName, file);
}
