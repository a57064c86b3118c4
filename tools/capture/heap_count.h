// The program's own heap in the capture tool: every C++ allocation of the
// process that goes through operator new (the program's records, texts,
// queues and buffers, the standard library's containers), counted as it
// is made and freed. The platform's libraries (Direct3D, the sound)
// allocate elsewhere, so that the report can set the program's own memory
// apart from what the platform holds.
#pragma once

#include <cstdint>

// Bytes in use through operator new now.
int64_t HeapBytesInUse();
