#include "Platform/MXGdalLibrary.h"

#include <dlfcn.h>

namespace {

// The build names the library it compiled against (its soname).
#ifndef KARTOVIA_GDAL_LIBRARY
#define KARTOVIA_GDAL_LIBRARY "libgdal.so"
#endif
constexpr const char* kLibraryName = KARTOVIA_GDAL_LIBRARY;

struct CLoadedGdal
{
    void* handle = nullptr;
    MXGdalApi api;
    std::string error;
    bool bComplete = false;

    CLoadedGdal()
    {
        // Symbols are bound when first called, as they were when the program linked GDAL.
        handle = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            error = std::string("GDAL 라이브러리(") + kLibraryName +
                    ")를 불러올 수 없습니다: " + (reason ? reason : "알 수 없는 오류");
            return;
        }
        bComplete = true;
#define MX_GDAL_RESOLVE(name) Resolve(api.name, #name);
        MX_GDAL_FUNCTIONS(MX_GDAL_RESOLVE)
#undef MX_GDAL_RESOLVE
    }

    template <class Function> void Resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(dlsym(handle, name));
        if (function || !bComplete)
            return;
        bComplete = false;
        error = std::string("GDAL 라이브러리(") + kLibraryName + ")에 함수 " + name + "이(가) 없습니다.";
    }
};

// Loaded once, kept for the life of the process (GDAL keeps drivers and caches of its own).
const CLoadedGdal& Loaded()
{
    static const CLoadedGdal* loaded = new CLoadedGdal;
    return *loaded;
}

} // namespace

const MXGdalApi* MXGdal()
{
    const CLoadedGdal& loaded = Loaded();
    return loaded.bComplete ? &loaded.api : nullptr;
}

std::string MXGdalError()
{
    return Loaded().error;
}

void* MXGdalSymbol(const char* name)
{
    const CLoadedGdal& loaded = Loaded();
    return loaded.handle && name ? dlsym(loaded.handle, name) : nullptr;
}

bool MXGdalLoaded()
{
    void* handle = dlopen(kLibraryName, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}
