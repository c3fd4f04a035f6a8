/*
 * Loads a shared library at run time, takes three C entry points from it and keeps the one object
 * they create, to which the later calls are forwarded. A create call passes from the registered
 * path, or the one beside the program, through loading and symbol lookup to handing over the
 * message and dialog callbacks, and only then asks for the object. The library handle and the
 * object are kept as a pair: both are set on success and both are empty after a failure.
 * Registration works without an instance and shares only the loading helpers and the profile
 * section with the rest.
 */
#include "Utility/MXTransformationClient.h"

#include "Platform/MXCommonUtil.h"
#include "Platform/Profile.h"
#include "Platform/Prompt.h"

#include <dlfcn.h>
#include <utility>

namespace {

constexpr const char* REGISTRATION_SECTION = "InprocServer32";
constexpr const char* LIBRARY_FILE_NAME = "libCoordal.so";

// The library's messages reach the operator like the program's own.
void ShowCoordalMessage(const char* text, const char* caption)
{
    MXMessageBox(text != nullptr ? text : "", caption != nullptr ? caption : "", MXPromptIcon::Warning);
}

CoordalParameterDialogHandler& DialogHandler()
{
    // One slot for the whole process, shared by all clients; the setter assigns through the
    // returned reference and CreateInstance reads it.
    static CoordalParameterDialogHandler handler = nullptr;
    return handler;
}

std::shared_ptr<void> OpenLibrary(const std::string& path, std::string& error)
{
    // RTLD_NOW resolves undefined functions at load time, so a missing dependency fails here with
    // a reason instead of at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror clears its message when read, so it is called once and its result kept.
        const char* reason = dlerror();
        error = "Coordal library \"" + path + "\" cannot be loaded: " + (reason != nullptr ? reason : "unknown error");
        return nullptr;
    }
    // The deleter closes the library with the last owner, so callers may return early without
    // closing it themselves.
    return std::shared_ptr<void>(handle, [](void* h) { dlclose(h); });
}

template <class Function>
Function FindFunction(void* library, const char* name, const std::string& path, std::string& error)
{
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    // Error is written only on failure, so a later successful lookup keeps an earlier message; if
    // several names are missing, the last one looked up is reported.
    if (function == nullptr)
        error = "Coordal library \"" + path + "\" has no function " + name;
    return function;
}

} // namespace

CMXTransformationClient::~CMXTransformationClient()
{
    ReleaseInstance();
}

CMXTransformationClient::CMXTransformationClient(CMXTransformationClient&& other) noexcept
    : m_library(std::move(other.m_library)), m_pObject(std::exchange(other.m_pObject, nullptr)),
      m_strError(std::move(other.m_strError))
{}

CMXTransformationClient& CMXTransformationClient::operator=(CMXTransformationClient&& other) noexcept
{
    // Without this test a self-move would release the very object it is meant to keep.
    if (this != &other) {
        ReleaseInstance();
        m_library = std::move(other.m_library);
        m_pObject = std::exchange(other.m_pObject, nullptr);
        m_strError = std::move(other.m_strError);
    }
    return *this;
}

void CMXTransformationClient::ReleaseInstance()
{
    // Release runs code inside the library, so it must come before the handle is dropped. Clearing
    // the pointer makes a second call harmless.
    if (m_pObject != nullptr)
        m_pObject->Release();
    m_pObject = nullptr;
    m_library.reset();
}

bool CMXTransformationClient::CreateInstance(const char* classId)
{
    std::string path = RegisteredLibraryPath(classId);
    // Only an empty registration leads to the fallback; a registered path that fails to load is
    // reported as an error. The folder and file name are joined without a separator, so the folder
    // must end in one.
    if (path.empty())
        path = CMXCommonUtil::GetProgramFolder() + LIBRARY_FILE_NAME;
    return CreateInstance(path, classId);
}

bool CMXTransformationClient::CreateInstance(const std::string& libraryPath, const char* classId)
{
    // The old object goes first, so a failed call leaves the client empty rather than still
    // holding its former object.
    ReleaseInstance();
    m_strError.clear();
    std::shared_ptr<void> library = OpenLibrary(libraryPath, m_strError);
    if (!library)
        return false;
    auto create =
        FindFunction<CoordalCreateInstanceFn>(library.get(), "CoordalCreateInstance", libraryPath, m_strError);
    auto setHandler =
        FindFunction<CoordalSetMessageHandlerFn>(library.get(), "CoordalSetMessageHandler", libraryPath, m_strError);
    auto setDialog = FindFunction<CoordalSetParameterDialogHandlerFn>(library.get(), "CoordalSetParameterDialogHandler",
                                                                      libraryPath, m_strError);
    if (create == nullptr || setHandler == nullptr || setDialog == nullptr)
        return false;
    // Both callbacks are in place before the object is made. A dialog handler installed later
    // reaches the library only through another CreateInstance.
    setHandler(&ShowCoordalMessage);
    setDialog(DialogHandler());
    ITransformation* object = create(classId);
    if (object == nullptr) {
        m_strError = std::string("Coordal library \"") + libraryPath + "\" has no class " +
                     (classId != nullptr ? classId : "(none)");
        return false;
    }
    // Until here the handle is local, so each failure return above unloads what was opened.
    m_library = std::move(library);
    m_pObject = object;
    return true;
}

void CMXTransformationClient::SetParameterDialogHandler(CoordalParameterDialogHandler handler)
{
    DialogHandler() = handler;
}

HRESULT CMXTransformationClient::SetParameterDialog()
{
    if (m_pObject == nullptr)
        return E_POINTER;
    return m_pObject->SetParameterDialog();
}

HRESULT CMXTransformationClient::SetParameter(const MXCoordalDialogValues& v)
{
    if (m_pObject == nullptr)
        return E_POINTER;
    // The arguments match by position only; two neighbouring doubles swapped here would still
    // compile.
    return m_pObject->SetParameter(
        v.nInEllipsoidType, v.nInCoordType, v.dInOriginLongitude, v.dInOriginLatitude, v.dInAddX, v.dInAddY, v.dInScale,
        v.bInCorrected, v.nOutEllipsoidType, v.nOutCoordType, v.dOutOriginLongitude, v.dOutOriginLatitude, v.dOutAddX,
        v.dOutAddY, v.dOutScale, v.bOutCorrect, v.dDeltaX, v.dDeltaY, v.dDeltaZ, v.dOmegaX, v.dOmegaY, v.dOmegaZ,
        v.dScaleCorrect, v.bInInterCorrect, v.bOutInterCorrect, v.nModelScaleType);
}

HRESULT CMXTransformationClient::TransTypeInfo(int* nInEllipsoid, int* nInCoord, int* nOutEllipsoid, int* nOutCoord)
{
    int* const codes[] = {nInEllipsoid, nInCoord, nOutEllipsoid, nOutCoord};
    for (int* code : codes)
        if (code != nullptr)
            *code = 0;
    if (m_pObject == nullptr)
        return E_POINTER;
    // The object always gets four valid addresses, even if the caller passed null for some. With
    // nInCoord null, for example, b is filled and then dropped while the other three are copied
    // out.
    int a = 0, b = 0, c = 0, d = 0;
    const HRESULT result = m_pObject->TransTypeInfo(&a, &b, &c, &d);
    const int values[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (codes[i] != nullptr)
            *codes[i] = values[i];
    return result;
}

HRESULT CMXTransformationClient::CallTransformation2D(double x, double y, double* pdOutputX, double* pdOutputY)
{
    if (m_pObject == nullptr)
        return E_POINTER;
    return m_pObject->Transformation2D(x, y, pdOutputX, pdOutputY);
}

HRESULT CMXTransformationClient::Transformation3D(double x, double y, double z, double* pdOutputX, double* pdOutputY,
                                                  double* pdOutputZ)
{
    if (m_pObject == nullptr)
        return E_POINTER;
    return m_pObject->Transformation3D(x, y, z, pdOutputX, pdOutputY, pdOutputZ);
}

bool CMXTransformationClient::RegisterServer(const std::string& libraryPath, std::string* errorText)
{
    std::string error;
    std::shared_ptr<void> library = OpenLibrary(libraryPath, error);
    auto registerServer =
        library ? FindFunction<CoordalRegisterServerFn>(library.get(), "CoordalRegisterServer", libraryPath, error)
                : nullptr;
    bool written = false;
    // The lambda captures nothing, so it can be passed as a plain function pointer; its result
    // travels back through the context pointer to written.
    auto writer = [](void* context, const char* classId, const char* modulePath) {
        *static_cast<bool*>(context) = MXProfile::WriteProfileString(REGISTRATION_SECTION, classId, modulePath);
    };
    // A null function skips this line, which keeps the more exact load or lookup message already
    // in error.
    if (registerServer != nullptr && (registerServer(writer, &written) != S_OK || !written))
        error = "Coordal library \"" + libraryPath + "\" could not be registered";
    if (written)
        MXProfile::Flush();
    if (errorText != nullptr)
        *errorText = error;
    // An empty text is the success signal, so every failure above has to set one.
    return error.empty();
}

void CMXTransformationClient::UnregisterServer(const char* classId)
{
    if (classId == nullptr || *classId == '\0')
        return;
    MXProfile::RemoveProfileValue(REGISTRATION_SECTION, classId);
    MXProfile::Flush();
}

std::string CMXTransformationClient::RegisteredLibraryPath(const char* classId)
{
    // A null class id counts as unregistered, which sends CreateInstance to the library beside the
    // program.
    if (classId == nullptr)
        return std::string();
    return MXProfile::GetProfileString(REGISTRATION_SECTION, classId);
}
