/*
 * Checks the client that loads the coordinate conversion library, creates its conversion object
 * and passes calls on to it. A client is used in a fixed order: create the object, set its
 * parameters, then convert; the tests also cover what each step returns when the one before it is
 * missing or has failed. Profile storage is redirected for each test.
 */
#include "Utility/MXTransformationClient.h"

#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TransformationClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        MXProfile::SetStoragePath((m_dir.path() + "/profile.ini").toStdString());
    }
    // Moves the storage path off this test's profile file before the temporary folder is removed
    // along with the fixture.
    void TearDown() override { MXProfile::SetStoragePath(m_dir.path().toStdString() + "/unused.ini"); }

    // Bessel TM to GRS80 TM on the central belt with the 1/5,000 model.
    static HRESULT ConfigureCentralBelt(ITransformation& t, int outGridCorrection = 0)
    {
        // Both systems get the same projection values, so a converted point moves only because of
        // the remaining model parameters.
        return t.SetParameter(1, 258, 127, 38, 200000, 500000, 1, 0, 4, 258, 127, 38, 200000, 500000, 1, 0, -145.907,
                              505.034, 685.756, -1.162, 2.347, 1.592, 1.000006342, 0, outGridCorrection, 4);
    }

    QTemporaryDir m_dir;
};

TEST_F(TransformationClientTest, RegisteredLibraryCreatesTheObjectAndConvertsAPoint)
{
    std::string error;
    // Registration comes first because CreateInstance without arguments depends on it to find the
    // library.
    ASSERT_TRUE(CMXTransformationClient::RegisterServer(COORDAL_LIBRARY_PATH, &error)) << error;
    EXPECT_FALSE(CMXTransformationClient::RegisteredLibraryPath().empty());

    CMXTransformationClient client;
    ASSERT_TRUE(client.CreateInstance()) << client.ErrorText();
    ASSERT_EQ(ConfigureCentralBelt(*client.Get()), S_OK);

    double x = 0, y = 0, z = 0;
    ASSERT_EQ(client.CallTransformation2D(200000, 500000, &x, &y), S_OK);
    // The input is shifted by 68.818 in x and 304.799 in y.
    EXPECT_NEAR(x, 200068.818, 0.001);
    EXPECT_NEAR(y, 500304.799, 0.001);
    ASSERT_EQ(client.Transformation3D(200000, 500000, 0, &x, &y, &z), S_OK);
    EXPECT_NEAR(x, 200068.818, 0.001);

    // Objects are independent; moving a client keeps its object.
    CMXTransformationClient second;
    ASSERT_TRUE(second.CreateInstance(COORDAL_LIBRARY_PATH, CLSID_Transformation)) << second.ErrorText();
    // The second object has had no SetParameter call, so it answers S_FALSE although the first one
    // is configured.
    EXPECT_EQ(second.CallTransformation2D(200000, 500000, &x, &y), S_FALSE);
    CMXTransformationClient moved = std::move(client);
    // The moved-from client is empty and tests as false; the configured object now answers through
    // the new one.
    EXPECT_FALSE(client);
    EXPECT_EQ(moved.CallTransformation2D(200000, 500000, &x, &y), S_OK);

    CMXTransformationClient::UnregisterServer();
    EXPECT_TRUE(CMXTransformationClient::RegisteredLibraryPath().empty());
}

TEST_F(TransformationClientTest, MissingLibraryOrUnknownClassFailsClearly)
{
    CMXTransformationClient client;
    EXPECT_FALSE(client.CreateInstance("/nonexistent/libCoordal.so", CLSID_Transformation));
    EXPECT_NE(client.ErrorText().find("/nonexistent/libCoordal.so"), std::string::npos) << client.ErrorText();
    double x = 1, y = 2;
    // Without an object the calls return E_POINTER instead of reaching into the library. The 3D
    // call can pass y twice because only the return value matters here.
    EXPECT_EQ(client.CallTransformation2D(3, 4, &x, &y), E_POINTER);
    EXPECT_EQ(client.Transformation3D(3, 4, 5, &x, &y, &y), E_POINTER);

    // Not registered, and no library beside the test program.
    EXPECT_FALSE(client.CreateInstance());
    EXPECT_NE(client.ErrorText().find("libCoordal.so"), std::string::npos) << client.ErrorText();

    // The library itself loads, but an interface id is passed where a class id belongs, so the
    // failure comes from the class lookup and has a different text.
    EXPECT_FALSE(client.CreateInstance(COORDAL_LIBRARY_PATH, IID_ITransformation));
    EXPECT_NE(client.ErrorText().find("has no class"), std::string::npos) << client.ErrorText();

    std::string error;
    EXPECT_FALSE(CMXTransformationClient::RegisterServer("/nonexistent/libCoordal.so", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(TransformationClientTest, LibraryMessagesReachTheOperator)
{
    // Declared before the client, so it is in place for any message the library raises and
    // outlives the client.
    CMXScriptedPrompts prompts;
    CMXTransformationClient client;
    ASSERT_TRUE(client.CreateInstance(COORDAL_LIBRARY_PATH, CLSID_Transformation)) << client.ErrorText();
    // No national grid file beside the test program.
    EXPECT_EQ(ConfigureCentralBelt(*client.Get(), 1), S_FALSE);
    // Exactly one message is expected; the check must stop the test because the next lines read
    // the first entry.
    ASSERT_EQ(prompts.Shown().size(), 1u);
    EXPECT_EQ(prompts.Shown()[0].text, "프로그램 실행에 필요한 요소를 찾을 수 없습니다.");
    EXPECT_EQ(prompts.Shown()[0].caption, "Kartovia");
}

} // namespace
