/*
 * Installs a factory that makes a new progress window titled "Framework DBMS" for each wait.
 */
#include "FrameworkData/ui/MXFWDProgressWindow.h"

#include "FrameworkData/MXSpatialDB.h"

#include <memory>

void MXInstallFrameworkWaitWindow()
{
    MXSetFrameworkWaitWindow([]() -> std::unique_ptr<IMXOperationProgress> {
        return std::make_unique<CMXFWDProgressWindow>("Framework DBMS");
    });
}
