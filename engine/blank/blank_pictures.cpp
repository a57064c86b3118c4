/*
 * Forwards each measurement to the picture decoder, the second through its stricter size check.
 */
#include "engine/blank/blank_pictures.h"

bool MeasurePicture(const void* data, size_t length, int* width, int* height) {
  return PictureHeaderSize(data, length, width, height);
}

bool MeasureLoadablePicture(const void* data, size_t length, int* width, int* height) {
  return PictureSize(data, length, width, height);
}
