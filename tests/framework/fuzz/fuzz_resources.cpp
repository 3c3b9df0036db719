// The fuzz targets read no compiled resources: the application environment's resource start-up is a
// no-op here, so the framework links without the resources library.
#include "VwResources.h"

void VwInitResources() {}
