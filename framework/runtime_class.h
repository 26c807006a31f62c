// Run-time classes of the framework and the front end: every class made by
// type (images, animations, windows, controls, screens) carries a record of
// its name, size, base and a creation function, so that an object can be
// made from a class record or a class name and asked whether it is of a
// class or one derived from it.
#pragma once

#include "platform/types.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    u32 m_nObjectSize;
    CObject* (*m_pfnCreateObject)();  // null for a class that cannot be made by type
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when the class cannot be made.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // The class registered under the name (letter case counts), or null.
    static const CRuntimeClass* FromName(const char* name);
};

// Adds the class to the list FromName searches; the IMPLEMENT macros do it
// at static initialisation.
struct CRuntimeClassRegistration {
    explicit CRuntimeClassRegistration(const CRuntimeClass* runtimeClass);
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(Class) (&Class::class##Class)

// In the class body: the class record and its accessor.
#define DECLARE_DYNCREATE(Class)                                   \
public:                                                            \
    static const CRuntimeClass class##Class;                       \
    const CRuntimeClass* GetRuntimeClass() const override;         \
    static CObject* CreateObject();

// In one source file: the record, with Base as the base class.
#define IMPLEMENT_DYNCREATE(Class, Base)                                                                     \
    CObject* Class::CreateObject() { return new Class; }                                                     \
    const CRuntimeClass Class::class##Class = {#Class, sizeof(Class), Class::CreateObject, RUNTIME_CLASS(Base)}; \
    const CRuntimeClass* Class::GetRuntimeClass() const { return RUNTIME_CLASS(Class); }                    \
    static const CRuntimeClassRegistration registration##Class(RUNTIME_CLASS(Class));
