// Qt's event and input simulation of the window tests.
#pragma once
#include <QTest>
