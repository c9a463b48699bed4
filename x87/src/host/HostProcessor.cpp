// The processor whose x87 the hardware engine runs on, as CPUID names it.
#include <cpuid.h>

#include <cstdio>
#include <cstring>

#include "x87/HardwareX87Engine.h"

namespace x87 {

// Asks CPUID for the vendor, then the family, model and stepping, then the brand if the processor
// has one, and joins them into one line of text.
std::string HardwareX87Engine::Processor() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) return "a processor without CPUID";
  // The thirteenth byte stays zero to end the string; the name's pieces come in the order EBX,
  // EDX, ECX.
  char vendor[13] = {};
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  __get_cpuid(1, &a, &b, &c, &d);
  unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
  const unsigned stepping = a & 0xF;
  if (family == 0xF) family += (a >> 20) & 0xFF;
  // The extended model is the high digit: model 0xA with extended 9 gives 0x9A, printed as 154.
  if (family == 0x6 || family >= 0xF) model |= ((a >> 16) & 0xF) << 4;
  std::string brand;
  unsigned highest = 0;
  __get_cpuid(0x80000000, &highest, &b, &c, &d);
  if (highest >= 0x80000004) {
    char text[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      unsigned r[4];
      __get_cpuid(0x80000002 + leaf, &r[0], &r[1], &r[2], &r[3]);
      std::memcpy(text + 16 * leaf, r, 16);
    }
    brand = text;
    brand.erase(0, brand.find_first_not_of(' '));
    // With no nonblank left, npos + 1 wraps to 0 and the brand stays empty.
    brand.erase(brand.find_last_not_of(' ') + 1);
  }
  char line[96];
  std::snprintf(line, sizeof line, "%s family %u model %u stepping %u", vendor, family, model,
                stepping);
  return brand.empty() ? line : std::string(line) + ", " + brand;
}

}  // namespace x87
