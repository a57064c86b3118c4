#include "effects/picture/rasters.h"

// No raster is switched on yet.
void ApplyRasters() {}
