// The stored keyboard value comes from a profile file anyone can edit: whatever it
// holds, reading it must not go wrong, and what is then saved must read back the same.
#include "Platform/MXAcceleratorManager.h"
#include "Platform/MXCommandCatalog.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CMXAcceleratorManager manager;
    MXRegisterCommandCatalog(manager);
    manager.LoadFromText(text);
    const std::string saved = manager.SaveToText();

    CMXAcceleratorManager reloaded;
    MXRegisterCommandCatalog(reloaded);
    reloaded.LoadFromText(saved);
    if (reloaded.SaveToText() != saved)
        __builtin_trap();
    return 0;
}
