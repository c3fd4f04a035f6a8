#pragma once
// The wait cursor for the life of the object.
#include <QGuiApplication>

class CMXWaitCursor
{
public:
    CMXWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CMXWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CMXWaitCursor(const CMXWaitCursor&) = delete;
    CMXWaitCursor& operator=(const CMXWaitCursor&) = delete;
};
