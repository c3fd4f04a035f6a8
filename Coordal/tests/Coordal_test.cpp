/*
 * Checks the module's exported functions: creation by class id, the live object count behind the
 * unload answer, and registration. The first test needs no other object alive when it starts, and
 * it releases every reference it holds so that the count falls back to zero.
 */
#include "Coordal/ITransformation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(CoordalExports, CreatesTheObjectByClassIdOnlyAndTracksLiveObjects)
{
    EXPECT_EQ(CoordalCreateInstance(nullptr), nullptr);
    EXPECT_EQ(CoordalCreateInstance(IID_ITransformation), nullptr);
    // The last group is one digit short, so a match on the leading part alone is not enough.
    EXPECT_EQ(CoordalCreateInstance("{0D2F3A53-7CEB-4E79-86C0-0431798CC85}"), nullptr);
    ASSERT_EQ(CoordalCanUnloadNow(), S_OK);

    // Class ids compare without regard to case.
    ITransformation* t = CoordalCreateInstance("{0d2f3a53-7ceb-4e79-86c0-0431798cc85e}");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CoordalCanUnloadNow(), S_FALSE);
    // Creation already hands the caller one reference, hence 2 here.
    EXPECT_EQ(t->AddRef(), 2u);
    EXPECT_EQ(t->Release(), 1u);
    // A new object is unconfigured: points come back unchanged.
    double x = 0, y = 0;
    EXPECT_EQ(t->Transformation2D(127, 37, &x, &y), S_FALSE);
    EXPECT_EQ(x, 127);
    EXPECT_EQ(t->Release(), 0u);
    EXPECT_EQ(CoordalCanUnloadNow(), S_OK);
}

TEST(CoordalExports, RegistrationNamesTheClassAndAnAbsolutePath)
{
    std::string classId;
    std::string path;
    // The lambda captures nothing; both strings reach the test through the context pointer.
    auto writer = [](void* context, const char* id, const char* modulePath) {
        auto* out = static_cast<std::pair<std::string*, std::string*>*>(context);
        *out->first = id;
        *out->second = modulePath;
    };
    std::pair<std::string*, std::string*> context(&classId, &path);
    ASSERT_EQ(CoordalRegisterServer(writer, &context), S_OK);
    EXPECT_EQ(classId, CLSID_Transformation);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_EQ(CoordalRegisterServer(nullptr, nullptr), S_FALSE);
}

} // namespace
