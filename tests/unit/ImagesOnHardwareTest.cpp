// Every image format a 64-bit process can run, on the processor and
// through the library: an image loaded by the processor's own instruction
// and stored again by its partner (fldenv and fnstenv, frstor and fnsave,
// with and without the operand-size prefix; fxrstor and fxsave, with and
// without REX.W), against the same image loaded into a state and stored
// from it by x87_state_from_* and x87_state_to_*. Seeded random images
// and edge cases; byte for byte, the bytes of fxsave's area that are not
// the x87's aside (those the library must leave as they were).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "x87/x87.h"

#if defined(__x86_64__)

namespace {

using Bytes = std::vector<std::uint8_t>;

// The caller's whole x87 and SSE state, kept around each run: fxrstor
// changes MXCSR and the XMM registers too.
struct alignas(16) Area {
  std::uint8_t bytes[512];
};

// The processor's run: `registers` (a 108-byte image, nothing pending)
// loaded first where the format is an environment alone, whose tags the
// processor then reads from the registers it holds.
using HostRun = void (*)(const std::uint8_t* registers, const std::uint8_t* in, std::uint8_t* out);

#define X87_AROUND(body)                                             \
  Area caller;                                                       \
  asm volatile("fxsave64 %0\n\tfninit" : "=m"(caller) : : "memory"); \
  body;                                                              \
  asm volatile("fninit\n\tfxrstor64 %0" : : "m"(caller) : "memory")

void HostFsave32(const std::uint8_t*, const std::uint8_t* in, std::uint8_t* out) {
  X87_AROUND(asm volatile("frstor (%0)\n\tfnsave (%1)" : : "r"(in), "r"(out) : "memory"));
}
void HostFsave16(const std::uint8_t*, const std::uint8_t* in, std::uint8_t* out) {
  X87_AROUND(asm volatile("data16 frstor (%0)\n\tdata16 fnsave (%1)"
                          :
                          : "r"(in), "r"(out)
                          : "memory"));
}
void HostFstenv32(const std::uint8_t* registers, const std::uint8_t* in, std::uint8_t* out) {
  X87_AROUND(asm volatile("frstor (%0)\n\tfldenv (%1)\n\tfnstenv (%2)"
                          :
                          : "r"(registers), "r"(in), "r"(out)
                          : "memory"));
}
void HostFstenv16(const std::uint8_t* registers, const std::uint8_t* in, std::uint8_t* out) {
  X87_AROUND(asm volatile("frstor (%0)\n\tdata16 fldenv (%1)\n\tdata16 fnstenv (%2)"
                          :
                          : "r"(registers), "r"(in), "r"(out)
                          : "memory"));
}
// The 14-byte environment, which has no FOP, stored as the 28-byte one,
// which shows what loading it did to FOP and to the pointers' upper bits.
void HostFstenv16To32(const std::uint8_t* registers, const std::uint8_t* in, std::uint8_t* out) {
  X87_AROUND(asm volatile("frstor (%0)\n\tdata16 fldenv (%1)\n\tfnstenv (%2)"
                          :
                          : "r"(registers), "r"(in), "r"(out)
                          : "memory"));
}
// The area is copied to aligned storage, as fxsave and fxrstor need it.
void HostFxsave32(const std::uint8_t*, const std::uint8_t* in, std::uint8_t* out) {
  Area a;
  std::memcpy(a.bytes, in, 512);
  X87_AROUND(asm volatile("fxrstor %0\n\tfxsave %0" : "+m"(a) : : "memory"));
  std::memcpy(out, a.bytes, 512);
}
void HostFxsave64(const std::uint8_t*, const std::uint8_t* in, std::uint8_t* out) {
  Area a;
  std::memcpy(a.bytes, in, 512);
  X87_AROUND(asm volatile("fxrstor64 %0\n\tfxsave64 %0" : "+m"(a) : : "memory"));
  std::memcpy(out, a.bytes, 512);
}

// The library's: the image into a state and out of it again.
using UnitRun = int (*)(const std::uint8_t* registers, const std::uint8_t* in, std::uint8_t* out);

template <int mode>
int UnitFsave(const std::uint8_t*, const std::uint8_t* in, std::uint8_t* out) {
  x87_state s;
  const int loaded = x87_state_from_fsave_mode(&s, mode, in);
  return loaded != X87_OK ? loaded : x87_state_to_fsave_mode(&s, mode, out);
}
template <int mode, int storedMode = mode>
int UnitFstenv(const std::uint8_t* registers, const std::uint8_t* in, std::uint8_t* out) {
  x87_state s;
  x87_state_from_fsave(&s, registers);
  const int loaded = x87_state_from_fstenv(&s, mode, in);
  return loaded != X87_OK ? loaded : x87_state_to_fstenv(&s, storedMode, out);
}
template <int layout>
int UnitFxsave(const std::uint8_t*, const std::uint8_t* in, std::uint8_t* out) {
  x87_state s;
  std::memcpy(out, in, 512);
  const int loaded = x87_state_from_fxsave(&s, layout, in);
  return loaded != X87_OK ? loaded : x87_state_to_fxsave(&s, layout, out);
}

// fxsave's bytes that are the x87's: its words, FOP and pointers (0-23)
// and its registers' slots (32-159).
bool X87Byte(std::size_t b) { return b < 24 || (b >= 32 && b < 160); }

struct Format {
  const char* name;
  std::size_t inBytes, bytes;
  bool fxsave;
  HostRun host;
  UnitRun unit;
};

const Format kFormats[] = {
    {"frstor/fnsave, 108 bytes", 108, 108, false, HostFsave32, UnitFsave<X87_MODE_PROTECTED_32>},
    {"o16 frstor/fnsave, 94 bytes", 94, 94, false, HostFsave16, UnitFsave<X87_MODE_PROTECTED_16>},
    {"fldenv/fnstenv, 28 bytes", 28, 28, false, HostFstenv32, UnitFstenv<X87_MODE_PROTECTED_32>},
    {"o16 fldenv/fnstenv, 14 bytes", 14, 14, false, HostFstenv16,
     UnitFstenv<X87_MODE_PROTECTED_16>},
    {"o16 fldenv, fnstenv: 14 bytes in, 28 out", 14, 28, false, HostFstenv16To32,
     UnitFstenv<X87_MODE_PROTECTED_16, X87_MODE_PROTECTED_32>},
    {"fxrstor/fxsave", 512, 512, true, HostFxsave32, UnitFxsave<X87_FXSAVE_32>},
    {"fxrstor64/fxsave64", 512, 512, true, HostFxsave64, UnitFxsave<X87_FXSAVE_64>},
};

void Put(Bytes& image, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What an fxrstor takes without #GP: MXCSR with its reserved bits clear.
void ValidMxcsr(Bytes& image) { Put(image, 24, 0x1F80, 4); }

// A state of registers for the environments' tags: random values of every
// class under a random TOP, random tags; all masked and nothing raised.
Bytes Registers(std::mt19937_64& random) {
  Bytes image(108);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  Put(image, 0, 0x037F, 2);
  Put(image, 4, random() & 0x3800, 2);
  return image;
}

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  std::string text;
  char digits[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

// The first byte where the processor's image and the library's differ, or
// where the library changed a byte not the x87's; empty where none.
std::string Difference(const Format& f, const Bytes& in, const Bytes& host, const Bytes& unit) {
  for (std::size_t b = 0; b < f.bytes; ++b) {
    const bool x87 = !f.fxsave || X87Byte(b);
    if (x87 && host[b] != unit[b])
      return "byte " + std::to_string(b) + ": processor " + Hex(&host[b], 1) + ", library " +
             Hex(&unit[b], 1);
    if (!x87 && unit[b] != in[b])
      return "byte " + std::to_string(b) + ", not the x87's, changed by the library";
  }
  return {};
}

// The processor's run again where it differs, twice at most: a context
// switch between its two instructions may lose FOP and the pointers.
std::string Compare(const Format& f, const Bytes& registers, const Bytes& in) {
  Bytes unit(f.bytes, 0xA5);
  if (f.unit(registers.data(), in.data(), unit.data()) != X87_OK) return "the library refused it";
  std::string why;
  for (int run = 0; run < 3; ++run) {
    Bytes host(f.bytes, 0xA5);
    f.host(registers.data(), in.data(), host.data());
    why = Difference(f, in, host, unit);
    if (why.empty()) break;
  }
  return why;
}

TEST(ImagesOnHardware, RandomImagesRoundTripAsOnTheProcessor) {
  std::mt19937_64 random(0x1A6E5ULL);
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    long mismatches = 0;
    for (int n = 0; n < 20000; ++n) {
      Bytes in(f.inBytes);
      for (auto& b : in) b = static_cast<std::uint8_t>(random());
      if (f.fxsave) ValidMxcsr(in);
      const Bytes registers = Registers(random);
      const std::string why = Compare(f, registers, in);
      if (!why.empty() && ++mismatches <= 5)
        ADD_FAILURE() << why << "\n  image " << Hex(in.data(), f.fxsave ? 160 : f.inBytes);
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Where the status word is: at 2 in fxsave's area and the 16-bit images.
std::size_t StatusAt(const Bytes& image, bool fxsave) {
  return fxsave || image.size() == 14 || image.size() == 94 ? 2 : 4;
}

// Edge images, each for a reason; an fxsave area's MXCSR valid in all.
struct Edge {
  const char* why;
  void (*make)(Bytes& image, bool fxsave);
};

const Edge kEdges[] = {
    {"every byte 0: every exception unmasked, none raised",
     [](Bytes& i, bool) { std::fill(i.begin(), i.end(), 0); }},
    {"every byte FF: TOP 7, every flag raised and masked, ES and B with nothing pending",
     [](Bytes& i, bool) { std::fill(i.begin(), i.end(), 0xFF); }},
    {"ES set with nothing unmasked: the load clears it, fxsave writes the pointers 0",
     [](Bytes& i, bool fx) {
       std::fill(i.begin(), i.end(), 0x5A);
       Put(i, 0, 0x037F, 2);
       Put(i, StatusAt(i, fx), 0x0080, 2);
     }},
    {"an unmasked invalid without ES: the load sets it, fxsave writes the pointers",
     [](Bytes& i, bool fx) {
       std::fill(i.begin(), i.end(), 0x5A);
       Put(i, 0, 0x037E, 2);
       Put(i, StatusAt(i, fx), 0x0001, 2);
     }},
    {"FOP and the selectors' reserved words all ones, a pending invalid to show them",
     [](Bytes& i, bool fx) {
       std::fill(i.begin(), i.end(), 0xFF);
       Put(i, 0, 0x037E, 2);
       if (fx) Put(i, 2, 0x0001, 2);
     }},
    {"pointers whose bit 47 is set and bits 48-63 clear, and the other way round",
     [](Bytes& i, bool fx) {
       std::fill(i.begin(), i.end(), 0);
       Put(i, 0, 0x037E, 2);
       Put(i, StatusAt(i, fx), 0x0001, 2);
       if (fx) {
         Put(i, 8, 0x0000800000001234ULL, 8);
         Put(i, 16, 0xFFFF7FFF00005678ULL, 8);
       }
     }},
};

TEST(ImagesOnHardware, EdgeImagesRoundTripAsOnTheProcessor) {
  std::mt19937_64 random(0xED6EULL);
  for (const Format& f : kFormats)
    for (const Edge& e : kEdges) {
      Bytes in(f.inBytes);
      e.make(in, f.fxsave);
      if (f.fxsave) ValidMxcsr(in);
      const std::string why = Compare(f, Registers(random), in);
      EXPECT_EQ(why, "") << f.name << ", " << e.why;
    }
}

}  // namespace

#endif
