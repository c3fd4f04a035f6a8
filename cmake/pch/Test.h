// GoogleTest, which every test file includes.
#pragma once
#include <gtest/gtest.h>
