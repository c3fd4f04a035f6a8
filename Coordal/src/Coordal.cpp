// The library's exported functions: creation by class id, unload check,
// self-registration and the host's message handler.
#include "Coordal/ITransformation.h"
#include "MXCoordalMessage.h"
#include "MXTransformation.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <string>

// Gives a client that loaded the library its way in: creation hands out a counted object, and the
// unload check answers from the number of objects still alive. The message handler is held here
// for the whole process and reached through MXCoordalShowMessage, while the parameter dialog
// handler is passed on to CMXTransformation.
#define COORDAL_EXPORT __attribute__((visibility("default")))

namespace {

std::atomic<CoordalMessageHandler> g_messageHandler{nullptr};

bool SameClassId(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    // Both strings must end together, so an id that is only the beginning of the other does not
    // match.
    return *a == *b;
}

} // namespace

void MXCoordalShowMessage(const std::string& text, const std::string& caption)
{
    // Read once into a local, so a handler removed between the test and the call cannot leave a
    // null pointer to call.
    if (CoordalMessageHandler handler = g_messageHandler.load())
        handler(text.c_str(), caption.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

extern "C" {

COORDAL_EXPORT ITransformation* CoordalCreateInstance(const char* classId)
{
    if (classId == nullptr || !SameClassId(classId, CLSID_Transformation))
        return nullptr;
    auto* object = new (std::nothrow) CMXTransformation;
    if (object != nullptr)
        object->AddRef();
    return object;
}

COORDAL_EXPORT HRESULT CoordalCanUnloadNow()
{
    return CMXTransformation::LiveObjects() == 0 ? S_OK : S_FALSE;
}

COORDAL_EXPORT HRESULT CoordalRegisterServer(CoordalRegistryWriter writer, void* context)
{
    Dl_info info{};
    if (writer == nullptr || dladdr(reinterpret_cast<void*>(&CoordalRegisterServer), &info) == 0 ||
        info.dli_fname == nullptr)
        return S_FALSE;
    char resolved[PATH_MAX];
    // The loader may report a relative path, which would break once the host changes directory.
    // The buffer is local, so the writer must copy the path before it returns.
    if (realpath(info.dli_fname, resolved) == nullptr)
        return S_FALSE;
    writer(context, CLSID_Transformation, resolved);
    return S_OK;
}

COORDAL_EXPORT void CoordalSetMessageHandler(CoordalMessageHandler handler)
{
    g_messageHandler.store(handler);
}

COORDAL_EXPORT void CoordalSetParameterDialogHandler(CoordalParameterDialogHandler handler)
{
    CMXTransformation::SetParameterDialogHandler(handler);
}
}
