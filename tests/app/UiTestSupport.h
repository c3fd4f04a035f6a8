#pragma once
// Small helpers shared by the window tests.
#include "Platform/Profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

// Points the profile at a fresh file for the lifetime of the object.
class CTestProfile
{
public:
    CTestProfile()
    {
        EXPECT_TRUE(m_dir.isValid());
        MXProfile::SetStoragePath((m_dir.path() + "/profile.ini").toStdString());
    }
    ~CTestProfile() { MXProfile::SetStoragePath((m_dir.path() + "/closed.ini").toStdString()); }
    CTestProfile(const CTestProfile&) = delete;
    CTestProfile& operator=(const CTestProfile&) = delete;

private:
    QTemporaryDir m_dir;
};
