// The player's own raster effect (content/effects/raster.fx): the text
// after the end tag of every block that `build` makes without one.
#pragma once

extern const char kPlayerRasterEffect[];
