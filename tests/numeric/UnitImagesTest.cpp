// The unit's pointers and images through the C interface, by hand-made
// cases with their reasons, on every build: the real-mode layouts (which
// a 64-bit process cannot run, so the processor manuals' figures are the
// reference), how many bytes each mode's image is, what x87_execute_at
// records for each kind of instruction, and what a state of another
// version or an unknown mode gets. The protected-mode and fxsave layouts
// are checked against the processor's own instructions in
// ImagesOnHardware.* and UnitDifferential.* (unit-tests, x86-64 hosts).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "x87/x87.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// fninit's state with ST(0) = 1 in R7, and the pointers given.
x87_state WithPointers(std::uint16_t fcs, std::uint64_t fip, std::uint16_t fds, std::uint64_t fdp,
                       std::uint16_t fop) {
  x87_state s{};
  x87_init(&s);
  x87_execute(&s, 0x1E8, nullptr, nullptr);  // fld1
  s.instruction_selector = fcs;
  s.instruction_pointer = fip;
  s.data_selector = fds;
  s.data_pointer = fdp;
  s.last_opcode = fop;
  return s;
}

// The bytes of an image at `from`, little-endian, as a number.
std::uint64_t At(const Bytes& image, std::size_t from, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | image[from + static_cast<std::size_t>(i)];
  return value;
}

struct Field {
  std::size_t at;
  int bytes;
  std::uint64_t expected;
};

// An environment stored in each layout, field by field.
TEST(UnitImages, EnvironmentLayoutsByMode) {
  struct Case {
    const char* why;
    int mode;
    x87_state s;
    std::vector<Field> fields;
  };
  const Case cases[] = {
      {"protected, 32-bit: FIP, FCS, FOP at 18, FDP, FDS, then ones",
       X87_MODE_PROTECTED_32,
       WithPointers(0x1234, 0x89ABCDEF, 0x5678, 0x01234567, 0x5AB),
       {{12, 4, 0x89ABCDEF},
        {16, 2, 0x1234},
        {18, 2, 0x5AB},
        {20, 4, 0x01234567},
        {24, 2, 0x5678},
        {26, 2, 0xFFFF},
        {2, 2, 0xFFFF}}},
      {"protected, 32-bit: a 64-bit mode pointer keeps its low 32 bits",
       X87_MODE_PROTECTED_32,
       WithPointers(0x33, 0x00007FFF12345678, 0, 0xFFFF800000000010, 0x5AB),
       {{12, 4, 0x12345678}, {20, 4, 0x00000010}}},
      {"protected, 16-bit: the pointers' low 16 bits and the selectors, no FOP",
       X87_MODE_PROTECTED_16,
       WithPointers(0x1234, 0x89ABCDEF, 0x5678, 0x01234567, 0x5AB),
       {{0, 2, 0x037F},
        {2, 2, 0x3800},
        {4, 2, 0x3FFF},
        {6, 2, 0xCDEF},
        {8, 2, 0x1234},
        {10, 2, 0x4567},
        {12, 2, 0x5678}}},
      // 1234:5678 is linear 12340 + 5678 = 179B8; F000:FFFF is FFFFF.
      {"real, 16-bit: linear bits 16-19 in bits 12-15 above FOP, and above zeros",
       X87_MODE_REAL_16,
       WithPointers(0x1234, 0x5678, 0xF000, 0xFFFF, 0x5AB),
       {{6, 2, 0x79B8}, {8, 2, 0x15AB}, {10, 2, 0xFFFF}, {12, 2, 0xF000}}},
      // FFFF:FFFF is 10FFEF, which 20 bits hold as 0FFEF, as the 8086 wraps.
      {"real, 16-bit: a linear address past 20 bits keeps its low 20",
       X87_MODE_REAL_16,
       WithPointers(0xFFFF, 0xFFFF, 0xFFFF, 0x0010, 0x7FF),
       {{6, 2, 0xFFEF}, {8, 2, 0x07FF}, {10, 2, 0x0000}, {12, 2, 0x0000}}},
      // 1234:00105678 is linear 001179B8: bits 16-31, 0011, in bits 12-27;
      // 8000:0FFF0000 is 10070000.
      {"real, 32-bit: linear bits 16-31 in bits 12-27 above FOP, reserved halves ones",
       X87_MODE_REAL_32,
       WithPointers(0x1234, 0x00105678, 0x8000, 0x0FFF0000, 0x5AB),
       {{12, 2, 0x79B8},
        {14, 2, 0xFFFF},
        {16, 4, 0x000115AB},
        {20, 2, 0x0000},
        {22, 2, 0xFFFF},
        {24, 4, 0x01007000},
        {0, 2, 0x037F},
        {4, 2, 0x3800},
        {8, 2, 0x3FFF}}},
  };
  for (const Case& c : cases) {
    Bytes image(32, 0xA5);
    ASSERT_EQ(x87_state_to_fstenv(&c.s, c.mode, image.data()), X87_OK) << c.why;
    for (const Field& f : c.fields)
      EXPECT_EQ(At(image, f.at, f.bytes), f.expected) << c.why << ", byte " << f.at;
    const std::size_t size =
        c.mode == X87_MODE_PROTECTED_32 || c.mode == X87_MODE_REAL_32 ? 28 : 14;
    for (std::size_t b = size; b < image.size(); ++b)
      EXPECT_EQ(image[b], 0xA5) << c.why << ": written past " << size << " bytes";
  }
}

// Loading each layout: what becomes of the pointers, the selectors and FOP.
TEST(UnitImages, EnvironmentLoadsByMode) {
  struct Case {
    const char* why;
    int mode;
    std::vector<Field> image;
    std::uint64_t fip, fdp;
    std::uint16_t fcs, fds, fop;
  };
  const Case cases[] = {
      {"real, 16-bit: the linear addresses, selectors 0, FOP from bits 0-10 (bit 11 not FOP)",
       X87_MODE_REAL_16,
       {{6, 2, 0x79B8}, {8, 2, 0x1DAB}, {10, 2, 0xFFFF}, {12, 2, 0xFFFF}},
       0x179B8,
       0xFFFFF,
       0,
       0,
       0x5AB},
      {"real, 32-bit: bits 12-27 above FOP are bits 16-31; bits 28-31 and the reserved halves "
       "are no part of them",
       X87_MODE_REAL_32,
       {{12, 4, 0xABCD79B8}, {16, 4, 0xF00115AB}, {20, 4, 0x12340010}, {24, 4, 0xFFFFFFFF}},
       0x001179B8,
       0xFFFF0010,
       0,
       0,
       0x5AB},
      {"protected, 16-bit: zero-extended, the selectors as given, FOP cleared (this processor)",
       X87_MODE_PROTECTED_16,
       {{6, 2, 0xBEEF}, {8, 2, 0xCAFE}, {10, 2, 0xF00D}, {12, 2, 0xD00D}},
       0xBEEF,
       0xF00D,
       0xCAFE,
       0xD00D,
       0},
      {"protected, 32-bit: FOP's low 11 bits",
       X87_MODE_PROTECTED_32,
       {{12, 4, 0x89ABCDEF}, {16, 4, 0xFFFF1234}, {20, 4, 0x01234567}, {24, 4, 0xFFFF5678}},
       0x89ABCDEF,
       0x01234567,
       0x1234,
       0x5678,
       0x7FF},
  };
  for (const Case& c : cases) {
    Bytes image(28, 0);
    for (const Field& f : c.image)
      for (int i = 0; i < f.bytes; ++i)
        image[f.at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(f.expected >> (8 * i));
    // CW 037F, TW all empty.
    image[0] = 0x7F;
    image[1] = 0x03;
    const std::size_t tags = c.mode == X87_MODE_PROTECTED_16 || c.mode == X87_MODE_REAL_16 ? 4 : 8;
    image[tags] = image[tags + 1] = 0xFF;
    x87_state s = WithPointers(0x1111, 0x2222, 0x3333, 0x4444, 0x555);
    ASSERT_EQ(x87_state_from_fstenv(&s, c.mode, image.data()), X87_OK) << c.why;
    EXPECT_EQ(s.instruction_pointer, c.fip) << c.why;
    EXPECT_EQ(s.data_pointer, c.fdp) << c.why;
    EXPECT_EQ(s.instruction_selector, c.fcs) << c.why;
    EXPECT_EQ(s.data_selector, c.fds) << c.why;
    EXPECT_EQ(s.last_opcode, c.fop) << c.why;
  }
}

// The whole state in each mode: the registers after the environment, ST(0)
// first, nothing written past the image; a load gives the state back, its
// pointers as the mode's image holds them.
TEST(UnitImages, SaveImagesRoundTripInEachMode) {
  struct Case {
    const char* why;
    int mode;
    std::size_t bytes;
    std::uint64_t fip;  // as loaded back
    std::uint16_t fcs, fop;
  };
  const Case cases[] = {
      {"protected, 32-bit", X87_MODE_PROTECTED_32, 108, 0x00105678, 0x1234, 0x5AB},
      {"protected, 16-bit: FIP's low 16 bits, FOP cleared", X87_MODE_PROTECTED_16, 94, 0x5678,
       0x1234, 0},
      {"real, 32-bit: the linear address, selector 0", X87_MODE_REAL_32, 108, 0x001179B8, 0, 0x5AB},
      {"real, 16-bit: the 20-bit linear address, selector 0", X87_MODE_REAL_16, 94, 0x179B8, 0,
       0x5AB},
  };
  for (const Case& c : cases) {
    const x87_state s = WithPointers(0x1234, 0x00105678, 0, 0, 0x5AB);
    Bytes image(128, 0xA5);
    ASSERT_EQ(x87_state_to_fsave_mode(&s, c.mode, image.data()), X87_OK) << c.why;
    const std::size_t registers = c.bytes - 80;
    EXPECT_EQ(At(image, registers, 8), 0x8000000000000000ULL) << c.why << ": ST(0) = 1 first";
    EXPECT_EQ(At(image, registers + 8, 2), 0x3FFFU) << c.why;
    for (std::size_t b = c.bytes; b < image.size(); ++b)
      EXPECT_EQ(image[b], 0xA5) << c.why << ": written past " << c.bytes << " bytes";
    x87_state back;
    ASSERT_EQ(x87_state_from_fsave_mode(&back, c.mode, image.data()), X87_OK) << c.why;
    EXPECT_EQ(back.version, static_cast<std::uint32_t>(X87_STATE_VERSION)) << c.why;
    EXPECT_EQ(back.instruction_pointer, c.fip) << c.why;
    EXPECT_EQ(back.instruction_selector, c.fcs) << c.why;
    EXPECT_EQ(back.last_opcode, c.fop) << c.why;
    EXPECT_EQ(back.tag, s.tag) << c.why;
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(back.registers[r].significand, s.registers[r].significand) << c.why << ", R" << r;
      EXPECT_EQ(back.registers[r].sign_exponent, s.registers[r].sign_exponent)
          << c.why << ", R" << r;
    }
  }
}

// fxsave's area by hand, for the builds without one to compare with: the
// abridged tags, FOP and the pointers while an exception is pending, the
// registers in 16-byte slots, the bytes not the x87's left alone.
TEST(UnitImages, FxsaveAreaFields) {
  x87_state s = WithPointers(0x1234, 0x00007FFF89ABCDEF, 0x5678, 0x0123456789ABCDEF, 0x5AB);
  s.control = 0x037E;
  s.status = static_cast<std::uint16_t>(s.status | 0x8081);  // IE unmasked: pending, ES and B
  for (const int layout : {X87_FXSAVE_32, X87_FXSAVE_64}) {
    Bytes area(512, 0xA5);
    ASSERT_EQ(x87_state_to_fxsave(&s, layout, area.data()), X87_OK);
    EXPECT_EQ(At(area, 4, 1), 0x80U) << "R7 alone not empty";
    EXPECT_EQ(At(area, 6, 2), 0x5ABU);
    if (layout == X87_FXSAVE_64) {
      EXPECT_EQ(At(area, 8, 8), 0x00007FFF89ABCDEFULL);
      EXPECT_EQ(At(area, 16, 8), 0x0123456789ABCDEFULL);
    } else {
      EXPECT_EQ(At(area, 8, 4), 0x89ABCDEFU);
      EXPECT_EQ(At(area, 12, 4), 0x1234U) << "FCS, then a reserved word 0";
      EXPECT_EQ(At(area, 16, 4), 0x89ABCDEFU);
      EXPECT_EQ(At(area, 20, 4), 0x5678U);
    }
    EXPECT_EQ(At(area, 32, 8), 0x8000000000000000ULL) << "ST(0) in the first slot";
    EXPECT_EQ(At(area, 40, 8), 0x3FFFU) << "its sign and exponent, then six bytes 0";
    for (std::size_t b = 24; b < 32; ++b) EXPECT_EQ(area[b], 0xA5) << "MXCSR, byte " << b;
    for (std::size_t b = 160; b < 512; ++b) EXPECT_EQ(area[b], 0xA5) << "byte " << b;
    x87_state back;
    ASSERT_EQ(x87_state_from_fxsave(&back, layout, area.data()), X87_OK);
    EXPECT_EQ(back.tag, s.tag) << "R7's class told from its value";
    EXPECT_EQ(back.instruction_selector, layout == X87_FXSAVE_64 ? 0 : 0x1234);
    EXPECT_EQ(back.data_pointer, layout == X87_FXSAVE_64 ? 0x0000456789ABCDEFULL : 0x89ABCDEFULL)
        << "bits 48-63 are bit 47 again (this processor), or the 32-bit layout's low half";
  }
  // Nothing pending: this processor's fxsave writes FOP and the pointers 0.
  s.control = 0x037F;
  s.status = 0x3800;
  Bytes area(512, 0xA5);
  x87_state_to_fxsave(&s, X87_FXSAVE_32, area.data());
  EXPECT_EQ(At(area, 6, 8), 0U);
  EXPECT_EQ(At(area, 14, 8), 0U);
}

// What x87_execute_at records, by kind of instruction, from a state whose
// pointers are all set.
TEST(UnitImages, ExecuteAtRecordsThePointers) {
  const x87_address where{0x00401000, 0x00602000, 0x001B, 0x0023};
  struct Case {
    const char* why;
    std::uint16_t opcode;
    const x87_address* where;
    std::uint64_t fip, fdp;
    std::uint16_t fcs, fds, fop;
  };
  const Case cases[] = {
      {"fld m64, a memory form: both pointers and selectors", 0x506, &where, 0x00401000, 0x00602000,
       0x1B, 0x23, 0x506},
      {"fadd st, st(1), a register form: FCS:FIP, FDS:FDP kept (this processor)", 0x0C1, &where,
       0x00401000, 0x4444, 0x1B, 0x3333, 0x0C1},
      {"fnstcw, a control instruction: nothing recorded, FOP kept", 0x13E, &where, 0x2222, 0x4444,
       0x1111, 0x3333, 0x555},
      {"fninit: all cleared", 0x3E3, &where, 0, 0, 0, 0, 0},
      {"fnsave: stored, then all cleared", 0x536, &where, 0, 0, 0, 0, 0},
      {"where NULL: fld m64 leaves them as they are", 0x506, nullptr, 0x2222, 0x4444, 0x1111,
       0x3333, 0x506},
  };
  for (const Case& c : cases) {
    x87_state s = WithPointers(0x1111, 0x2222, 0x3333, 0x4444, 0x555);
    std::uint8_t memory[108] = {};
    ASSERT_EQ(x87_execute_at(&s, c.opcode, X87_MODE_PROTECTED_32, memory, nullptr, c.where), X87_OK)
        << c.why;
    EXPECT_EQ(s.instruction_pointer, c.fip) << c.why;
    EXPECT_EQ(s.data_pointer, c.fdp) << c.why;
    EXPECT_EQ(s.instruction_selector, c.fcs) << c.why;
    EXPECT_EQ(s.data_selector, c.fds) << c.why;
    EXPECT_EQ(s.last_opcode, c.fop) << c.why;
  }
}

// fnstenv and fnsave write the mode's image and no more; fldenv and frstor
// read it; fnstenv after fldenv gives the pointers back.
TEST(UnitImages, EnvironmentInstructionsTakeTheMode) {
  struct Case {
    int mode;
    std::size_t environment, state;
  };
  const Case cases[] = {{X87_MODE_PROTECTED_32, 28, 108},
                        {X87_MODE_PROTECTED_16, 14, 94},
                        {X87_MODE_REAL_32, 28, 108},
                        {X87_MODE_REAL_16, 14, 94}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    const x87_state loaded = WithPointers(0, 0x0001ABCD, 0, 0x000E1234, 0x5AB);
    for (const auto& [store, load, bytes] :
         {std::tuple{std::uint16_t{0x136}, std::uint16_t{0x126}, c.environment},
          std::tuple{std::uint16_t{0x536}, std::uint16_t{0x526}, c.state}}) {
      x87_state s = loaded;
      Bytes memory(128, 0xA5);
      ASSERT_EQ(x87_execute_at(&s, store, c.mode, memory.data(), nullptr, nullptr), X87_OK);
      for (std::size_t b = bytes; b < memory.size(); ++b)
        ASSERT_EQ(memory[b], 0xA5) << "written past " << bytes << " bytes";
      x87_state t = loaded;  // its registers, for the tags an environment's load leaves
      x87_init(&t);
      ASSERT_EQ(x87_execute_at(&t, load, c.mode, memory.data(), nullptr, nullptr), X87_OK);
      EXPECT_EQ(t.instruction_pointer,
                loaded.instruction_pointer & (c.mode == X87_MODE_PROTECTED_16 ? 0xFFFF : ~0ULL));
      EXPECT_EQ(t.data_pointer,
                loaded.data_pointer & (c.mode == X87_MODE_PROTECTED_16 ? 0xFFFF : ~0ULL));
      EXPECT_EQ(t.last_opcode, c.mode == X87_MODE_PROTECTED_16 ? 0 : 0x5AB);
      Bytes again(128, 0xA5);
      ASSERT_EQ(x87_execute_at(&t, store, c.mode, again.data(), nullptr, nullptr), X87_OK);
      EXPECT_EQ(Bytes(again.begin(), again.begin() + 12),
                Bytes(memory.begin(), memory.begin() + 12))
          << "CW, SW and TW as stored before";
      EXPECT_EQ(Bytes(again.begin() + 6, again.begin() + 14),
                Bytes(memory.begin() + 6, memory.begin() + 14));
    }
  }
}

// A state of another version, a mode or layout not listed: refused,
// nothing touched; the loads and x87_init set the version.
TEST(UnitImages, UnknownVersionModeOrLayoutIsABadArgument) {
  x87_state good;
  x87_init(&good);
  EXPECT_EQ(good.version, static_cast<std::uint32_t>(X87_STATE_VERSION));
  x87_state other = good;
  other.version = X87_STATE_VERSION + 1;
  const x87_state before = other;
  Bytes image(512, 0xA5);
  const Bytes untouched = image;
  EXPECT_EQ(x87_execute(&other, 0x1E8, nullptr, nullptr), X87_BAD_ARGUMENT);
  EXPECT_EQ(x87_execute_at(&other, 0x1E8, X87_MODE_PROTECTED_32, nullptr, nullptr, nullptr),
            X87_BAD_ARGUMENT);
  EXPECT_EQ(x87_wait(&other), X87_BAD_ARGUMENT);
  EXPECT_EQ(x87_state_to_fsave(&other, image.data()), X87_BAD_ARGUMENT);
  EXPECT_EQ(x87_state_to_fstenv(&other, X87_MODE_REAL_16, image.data()), X87_BAD_ARGUMENT);
  EXPECT_EQ(x87_state_to_fsave_mode(&other, X87_MODE_REAL_16, image.data()), X87_BAD_ARGUMENT);
  EXPECT_EQ(x87_state_to_fxsave(&other, X87_FXSAVE_64, image.data()), X87_BAD_ARGUMENT);
  EXPECT_EQ(std::memcmp(&other, &before, sizeof other), 0);
  EXPECT_EQ(image, untouched);

  for (const int mode : {-1, 4}) {
    x87_state s = good;
    EXPECT_EQ(x87_execute_at(&s, 0x1E8, mode, nullptr, nullptr, nullptr), X87_BAD_ARGUMENT);
    EXPECT_EQ(x87_state_to_fstenv(&s, mode, image.data()), X87_BAD_ARGUMENT);
    EXPECT_EQ(x87_state_to_fsave_mode(&s, mode, image.data()), X87_BAD_ARGUMENT);
    EXPECT_EQ(x87_state_from_fstenv(&s, mode, image.data()), X87_BAD_ARGUMENT);
    EXPECT_EQ(x87_state_from_fsave_mode(&s, mode, image.data()), X87_BAD_ARGUMENT);
    EXPECT_EQ(x87_state_to_fxsave(&s, mode == 4 ? 2 : mode, image.data()), X87_BAD_ARGUMENT);
    EXPECT_EQ(x87_state_from_fxsave(&s, mode == 4 ? 2 : mode, image.data()), X87_BAD_ARGUMENT);
    EXPECT_EQ(std::memcmp(&s, &good, sizeof s), 0);
    EXPECT_EQ(image, untouched);
  }

  // Every load makes a state of this version, whatever it held.
  std::vector<std::uint8_t> zeros(512, 0);
  const auto loads = {
      +[](x87_state* s, const std::uint8_t* i) { return x87_state_from_fsave(s, i); },
      +[](x87_state* s, const std::uint8_t* i) {
        return x87_state_from_fstenv(s, X87_MODE_REAL_16, i);
      },
      +[](x87_state* s, const std::uint8_t* i) {
        return x87_state_from_fsave_mode(s, X87_MODE_PROTECTED_16, i);
      },
      +[](x87_state* s, const std::uint8_t* i) {
        return x87_state_from_fxsave(s, X87_FXSAVE_32, i);
      },
  };
  for (const auto load : loads) {
    x87_state s = before;
    s.version = 0;
    ASSERT_EQ(load(&s, zeros.data()), X87_OK);
    EXPECT_EQ(s.version, static_cast<std::uint32_t>(X87_STATE_VERSION));
  }
}

}  // namespace
