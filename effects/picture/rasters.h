// The raster bars (ZOMK_RZ, ZOMK_R1 to ZOMK_R3): colour bars that recolour
// the whole frame.
#pragma once

void ApplyRasters();
