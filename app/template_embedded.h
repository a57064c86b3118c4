// The template block carried in the executable's initialised data, where
// the authoring tool patches it.
#pragma once

#include <cstdint>

const uint8_t* EmbeddedTemplateBlock();
