// Every public header of the library, in a C++17 translation unit.
#include <x87/ControlWord.h>
#include <x87/Engines.h>
#include <x87/Extended80.h>
#include <x87/ModelX87Engine.h>
#include <x87/ValueOperations.h>
#include <x87/X87Engine.h>
#include <x87/X87Flags.h>
#include <x87/X87Series.h>
#include <x87/x87.h>
#if defined(X87_HARDWARE_ENGINE)
#include <x87/HardwareX87Engine.h>
#include <x87/x87_hardware.h>
#endif
#if defined(X87_HOST_UNIT)
#include <x87/x87_host_unit.h>
#endif

static_assert(__cplusplus == 201703L, "built as C++17");

// The engines' interface in C++17: 1/3 on the model, its result 16 bytes.
static_assert(sizeof(x87::ExtendedResult) == 16, "a result in two registers");
int ModelThird() {
  const x87::ModelX87Engine model;
  const x87::Extended80 one = x87::Extended80::FromBits(0x3FFF, 0x8000000000000000ULL);
  const x87::Extended80 three = x87::Extended80::FromBits(0x4000, 0xC000000000000000ULL);
  const x87::ExtendedResult third = model.Divide(one, three, x87::ControlWord(0x037F));
  return third.value().significand == 0xAAAAAAAAAAAAAAABULL && third.flags != x87::X87Flags() ? 0
                                                                                              : 1;
}
