// A class whose behaviour arrives later: only its identity (its place in the
// class hierarchy and the name GetClassName answers).
#pragma once

#define MW_OBJECT_CLASS(Class, Base)                                   \
    class Class : public Base {                                        \
    public:                                                            \
        const char* GetClassName() const override { return #Class; }   \
    }
