#pragma once
// The program's side of Coordal: loads the library, creates the Transformation object
// by its class id and calls it. The library is found through its registration in
// the profile (section "InprocServer32", entry the class id), or else beside the
// running program.
#include "Coordal/ITransformation.h"

#include <memory>
#include <string>

class CMXTransformationClient
{
public:
    CMXTransformationClient() = default;
    ~CMXTransformationClient();
    CMXTransformationClient(const CMXTransformationClient&) = delete;
    CMXTransformationClient& operator=(const CMXTransformationClient&) = delete;
    CMXTransformationClient(CMXTransformationClient&& other) noexcept;
    CMXTransformationClient& operator=(CMXTransformationClient&& other) noexcept;

    // Creates the object from the registered library. On failure ErrorText says why
    // (library missing or not loadable, unknown class id).
    bool CreateInstance(const char* classId = CLSID_Transformation);
    // Creates the object from the given library file.
    bool CreateInstance(const std::string& libraryPath, const char* classId);
    // Releases the object (and the client's hold on the library).
    void ReleaseInstance();
    const std::string& ErrorText() const { return m_strError; }

    ITransformation* Get() const { return m_pObject; }
    ITransformation* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

    // The parameter dialog that objects created from now on show in SetParameterDialog
    // (the program installs its window's dialog; null: none).
    static void SetParameterDialogHandler(CoordalParameterDialogHandler handler);
    // The object's SetParameterDialog; E_POINTER without an object.
    HRESULT SetParameterDialog();

    // The object's SetParameter with the set-up values (the 26 of SetParameter; the grid
    // fields are not used); E_POINTER without an object.
    HRESULT SetParameter(const MXCoordalDialogValues& values);
    // The codes the object uses (input and output ellipsoid and coordinate system);
    // E_POINTER, with the codes 0, without an object.
    HRESULT TransTypeInfo(int* nInEllipsoid, int* nInCoord, int* nOutEllipsoid, int* nOutCoord);

    // The object's Transformation2D / Transformation3D; E_POINTER without an object.
    HRESULT CallTransformation2D(double x, double y, double* pdOutputX, double* pdOutputY);
    HRESULT Transformation3D(double x, double y, double z, double* pdOutputX, double* pdOutputY, double* pdOutputZ);

    // Self-registration: loads the library, which names its class and its own file,
    // and writes that into the profile. Unregistering removes the entry.
    static bool RegisterServer(const std::string& libraryPath, std::string* errorText = nullptr);
    static void UnregisterServer(const char* classId = CLSID_Transformation);
    // The registered library of the class, or "" when none is.
    static std::string RegisteredLibraryPath(const char* classId = CLSID_Transformation);

private:
    std::shared_ptr<void> m_library; // dlopen handle; outlives the object made from it
    ITransformation* m_pObject = nullptr;
    std::string m_strError;
};
