/*
 * Registers the compiled-in resources behind a once flag, so concurrent calls also run it once.
 */
#include "VwResources.h"

#include <QtGlobal>

#include <mutex>

static void InitCompiledResources() { Q_INIT_RESOURCE(vw_resources); }

void VwInitResources()
{
    static std::once_flag once;
    std::call_once(once, InitCompiledResources);
}
