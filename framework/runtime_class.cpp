/*
 * Lists class records as they register for search by name, and makes objects or tests ancestry
 * through the pointers that each record holds.
 */
#include "framework/runtime_class.h"

#include <cstring>
#include <vector>

namespace {

std::vector<const CRuntimeClass*>& registeredClasses()
{
    // Made at the first call, so a registration that runs while another source file is being
    // initialised finds the list ready, whatever the order of the files.
    static std::vector<const CRuntimeClass*> classes;
    return classes;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Starts at the class itself, so a class counts as derived from itself; a null base ends the
    // walk.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    if (!name)
        return nullptr;
    for (const CRuntimeClass* c : registeredClasses())
        if (std::strcmp(c->m_lpszClassName, name) == 0)
            return c;
    return nullptr;
}

CRuntimeClassRegistration::CRuntimeClassRegistration(const CRuntimeClass* runtimeClass)
{
    registeredClasses().push_back(runtimeClass);
}
