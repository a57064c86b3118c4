// Which layers run: one word a layer, for the capture tool's report, so
// that a run on a damaged template tells which layers stayed off.
#pragma once

#include <string>

// "layers_on NAME..." and "layers_off NAME..." (one line each, in the
// start-up's order; "-" for none), from the layers' records as start-up
// left them and the music as it plays now. An effect layer is on when its
// effect compiled.
std::string LayerReportLines();
