/*
 * Checks that a class found by name is the same one RUNTIME_CLASS gives, that it can create an
 * object, and that the object answers for its own class and its bases but not for an unrelated
 * one.
 */
#include "framework/animation.h"
#include "framework/rle_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RuntimeClass, ObjectsAreMadeByClassAndKnowTheirKind)
{
    const CRuntimeClass* rle = CRuntimeClass::FromName("KGfxRLEImage");
    ASSERT_EQ(rle, RUNTIME_CLASS(KGfxRLEImage));
    std::unique_ptr<CObject> made(rle->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(KGfxRLEImage));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(KGfxImage)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(KGfxAnimation)));
    EXPECT_STREQ(RUNTIME_CLASS(KGfxAnimation)->m_lpszClassName, "KGfxAnimation");
    EXPECT_EQ(RUNTIME_CLASS(KGfxImage)->m_pBaseClass, RUNTIME_CLASS(CObject));
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
    // Class names match by exact case, unlike resource ids.
    EXPECT_EQ(CRuntimeClass::FromName("kgfxrleimage"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}

}  // namespace
