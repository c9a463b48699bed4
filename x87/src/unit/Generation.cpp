// A unit of an older processor: the instructions newer than its
// generation are #UD on it (Entry.cpp refuses them), the rest as on the
// newest. The 8087's and 287's units differ beyond their instructions
// (projective infinity, denormals, no stack fault flag), which the library
// does not model.
#include "x87/x87.h"

extern "C" int x87_init_generation(x87_state* s, int generation) {
  if (generation == X87_GENERATION_8087 || generation == X87_GENERATION_287) return X87_UNSUPPORTED;
  if (generation < X87_GENERATION_387 || generation > X87_GENERATION_SSE3) return X87_BAD_ARGUMENT;
  x87_init(s);
  s->generation = static_cast<uint8_t>(generation);
  return X87_OK;
}
