/*
 * Looks up the DGN functions in the loaded GDAL library by name and offers them as a table of
 * function pointers. The lookup runs once, on the first call of MXDgn or MXDgnError, and its
 * outcome, failure included, stays for the rest of the run.
 */
#include "FileIO/DGN/MXDgnLibrary.h"

#ifdef KARTOVIA_HAVE_DGNLIB

#include "Platform/MXGdalLibrary.h"

namespace {

struct CDgnFunctions
{
    MXDgnApi api;
    std::string error;

    CDgnFunctions()
    {
        if (!MXGdal()) {
            error = MXGdalError();
            return;
        }
// Passes each listed name both as the member to fill and as the symbol text to look up.
#define MX_DGN_RESOLVE(name) Resolve(api.name, #name);
        MX_DGN_FUNCTIONS(MX_DGN_RESOLVE)
#undef MX_DGN_RESOLVE
    }

    template <class Function> void Resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(MXGdalSymbol(name));
        // Only the first missing function is named; one is enough to make MXDgn return null.
        if (!function && error.empty())
            error = std::string("GDAL 라이브러리에 DGN 함수 ") + name + "이(가) 없습니다.";
    }
};

const CDgnFunctions& Functions()
{
    static const CDgnFunctions functions;
    return functions;
}

} // namespace

const MXDgnApi* MXDgn()
{
    const CDgnFunctions& functions = Functions();
    return functions.error.empty() ? &functions.api : nullptr;
}

std::string MXDgnError()
{
    return Functions().error;
}

#endif // KARTOVIA_HAVE_DGNLIB
