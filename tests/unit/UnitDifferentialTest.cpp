// The whole unit against the machine's own: random states (registers of
// every class, random TOP and tags, every PC x RC, all 64 combinations of
// masks, flags already raised) loaded by frstor, random sequences of one to
// four instructions from their machine code, and the fnsave image, every
// memory operand and EFLAGS compared with what x87_execute gives. A
// sequence stops after an instruction that leaves an unmasked exception
// pending; the model must then refuse the next waiting instruction, and
// the hardware must fault on an fwait there. X87_UNIT_SEQUENCES sets how
// many (200000 by default; 100000000 and more for the long run by hand).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conformance/OperandMix.h"
#include "unit/HardwareSequence.h"
#include "x87/x87.h"
#include "x87/x87_hardware.h"

namespace {

using unit_testing::kSlotBytes;
using unit_testing::kSlots;
using unit_testing::MemoryModRm;

// What an instruction's memory operand holds before it runs.
enum class Operand {
  None,
  Float32,
  Float64,
  Int16,
  Int32,
  Int64,
  Extended,
  Bcd,
  Control,
  Environment,
  State,
  Output
};

struct Form {
  std::uint16_t opcode;
  Operand operand;
};

Operand MemoryOperand(unsigned group, unsigned reg) {
  static constexpr Operand kArithmetic[] = {Operand::Float32, Operand::Int32, Operand::Float64,
                                            Operand::Int16};
  if (group % 2 == 0) return kArithmetic[group / 2];
  switch (group * 8 + reg) {
    case 1 * 8 + 0:
      return Operand::Float32;
    case 1 * 8 + 4:
      return Operand::Environment;
    case 1 * 8 + 5:
      return Operand::Control;
    case 3 * 8 + 0:
      return Operand::Int32;
    case 3 * 8 + 5:
      return Operand::Extended;
    case 5 * 8 + 0:
      return Operand::Float64;
    case 5 * 8 + 4:
      return Operand::State;
    case 7 * 8 + 0:
      return Operand::Int16;
    case 7 * 8 + 4:
      return Operand::Bcd;
    case 7 * 8 + 5:
      return Operand::Int64;
    default:
      return Operand::Output;
  }
}

// Every non-transcendental x87 instruction, each register form and each
// memory form once.
std::vector<Form> AllForms() {
  std::vector<Form> forms;
  const auto memory = [&](unsigned group, std::initializer_list<unsigned> regs) {
    for (const unsigned reg : regs)
      forms.push_back(
          {static_cast<std::uint16_t>(group << 8 | MemoryModRm(reg)), MemoryOperand(group, reg)});
  };
  const auto registers = [&](unsigned group, unsigned from, unsigned to) {
    for (unsigned m = from; m <= to; ++m)
      forms.push_back({static_cast<std::uint16_t>(group << 8 | m), Operand::None});
  };
  memory(0, {0, 1, 2, 3, 4, 5, 6, 7});
  memory(1, {0, 2, 3, 4, 5, 6, 7});
  memory(2, {0, 1, 2, 3, 4, 5, 6, 7});
  memory(3, {0, 1, 2, 3, 5, 7});
  memory(4, {0, 1, 2, 3, 4, 5, 6, 7});
  memory(5, {0, 1, 2, 3, 4, 6, 7});
  memory(6, {0, 1, 2, 3, 4, 5, 6, 7});
  memory(7, {0, 1, 2, 3, 4, 5, 6, 7});
  registers(0, 0xC0, 0xFF);
  registers(1, 0xC0, 0xD0);
  registers(1, 0xD8, 0xE1);
  registers(1, 0xE4, 0xE5);
  registers(1, 0xE8, 0xEE);
  registers(1, 0xF4, 0xF8);
  registers(1, 0xFA, 0xFA);
  registers(1, 0xFC, 0xFD);
  registers(2, 0xC0, 0xDF);
  registers(2, 0xE9, 0xE9);
  registers(3, 0xC0, 0xDF);
  registers(3, 0xE0, 0xE4);
  registers(3, 0xE8, 0xF7);
  registers(4, 0xC0, 0xFF);
  registers(5, 0xC0, 0xEF);
  registers(6, 0xC0, 0xD7);
  registers(6, 0xD9, 0xD9);
  registers(6, 0xE0, 0xFF);
  registers(7, 0xC0, 0xE0);
  registers(7, 0xE8, 0xF7);
  for (Form& f : forms)
    if (f.opcode == 0x7E0) f.operand = Operand::Output;  // fnstsw ax, into the slot
  return forms;
}

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed), mix_(seed ^ 0xA5A5A5A5ULL) {}
  std::uint64_t Bits() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return static_cast<unsigned>(Bits() % n); }
  x87::Extended80 Extended() { return mix_.Next(); }

 private:
  std::uint64_t state_;
  conformance::OperandMix mix_;
};

void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A control word of every mask combination, precision and rounding; the
// reserved precision 01 is left out.
std::uint16_t RandomControl(Random& r) {
  static constexpr unsigned kPrecisions[] = {0, 2, 3};
  return static_cast<std::uint16_t>((r.Bits() & 0xF0FF) | kPrecisions[r.Below(3)] << 8 |
                                    r.Below(4) << 10);
}

// A whole random state as fnsave writes it, its status word consistent:
// flags raised mostly under their masks, now and then one pending.
void RandomImage(Random& r, std::uint8_t image[108]) {
  for (int i = 0; i < 108; ++i) image[i] = static_cast<std::uint8_t>(r.Bits());
  const std::uint16_t control = RandomControl(r);
  unsigned flags = static_cast<unsigned>(r.Bits()) & 0x3F;
  if (r.Below(8) != 0) flags &= control & 0x3FU;
  const bool pending = (flags & ~control & 0x3FU) != 0;
  unsigned status = flags | (static_cast<unsigned>(r.Bits()) & 0x4700) | r.Below(8) << 11;
  if ((flags & 1U) != 0 && r.Below(2) != 0) status |= 0x40;  // a stack fault
  if (pending) status |= 0x8080;
  unsigned tag = 0;
  for (int reg = 0; reg < 8; ++reg) tag |= (r.Below(4) == 0 ? 3U : r.Below(3)) << (2 * reg);
  Put(image, control, 2);
  Put(image + 4, status, 2);
  Put(image + 8, tag, 2);
  for (int i = 0; i < 8; ++i) {
    const x87::Extended80 x = r.Extended();
    Put(image + 28 + 10 * i, x.significand, 8);
    Put(image + 36 + 10 * i, x.signExponent, 2);
  }
}

std::uint64_t RandomFloat(Random& r, int exponentBits, int fractionBits) {
  const std::uint64_t maxExponent = (1ULL << exponentBits) - 1;
  const std::uint64_t fraction = r.Bits() & ((1ULL << fractionBits) - 1);
  std::uint64_t exponent = 0;
  switch (r.Below(5)) {
    case 0:
      exponent = 0;  // zeros and denormals
      break;
    case 1:
      exponent = maxExponent;  // infinities and NaNs
      break;
    case 2:
      exponent = r.Bits() & maxExponent;
      break;
    default:
      exponent = (maxExponent >> 1) - 8 + r.Below(17);  // near one
  }
  const std::uint64_t small = r.Below(4) == 0 ? fraction & 0xF : fraction;
  return (r.Bits() & 1U) << (exponentBits + fractionBits) | exponent << fractionBits | small;
}

std::uint64_t RandomInteger(Random& r, int bits) {
  const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
  const std::uint64_t sign = 1ULL << (bits - 1);
  switch (r.Below(4)) {
    case 0: {
      static constexpr std::int64_t kSmall[] = {0, 1, -1, 2, -2, 7, 100};
      return static_cast<std::uint64_t>(kSmall[r.Below(7)]) & mask;
    }
    case 1:
      return (r.Below(2) != 0 ? sign : sign - 1) & mask;
    default:
      return (r.Bits() >> r.Below(static_cast<unsigned>(bits))) & mask;
  }
}

void Fill(Random& r, Operand operand, std::uint8_t* slot) {
  for (std::size_t i = 0; i < kSlotBytes; ++i) slot[i] = static_cast<std::uint8_t>(r.Bits());
  switch (operand) {
    case Operand::Float32:
      return Put(slot, RandomFloat(r, 8, 23), 4);
    case Operand::Float64:
      return Put(slot, RandomFloat(r, 11, 52), 8);
    case Operand::Int16:
      return Put(slot, RandomInteger(r, 16), 2);
    case Operand::Int32:
      return Put(slot, RandomInteger(r, 32), 4);
    case Operand::Int64:
      return Put(slot, RandomInteger(r, 64), 8);
    case Operand::Extended: {
      const x87::Extended80 x = r.Extended();
      Put(slot, x.significand, 8);
      return Put(slot + 8, x.signExponent, 2);
    }
    case Operand::Bcd: {
      // Valid digits only: what other nibbles give is the processor's own.
      const int digits = 1 + static_cast<int>(r.Below(18));
      std::memset(slot, 0, 10);
      for (int d = 0; d < digits; ++d)
        slot[d / 2] = static_cast<std::uint8_t>(slot[d / 2] | r.Below(10) << (4 * (d % 2)));
      slot[9] = static_cast<std::uint8_t>(r.Bits() & 0x80);
      return;
    }
    case Operand::Control:
      return Put(slot, RandomControl(r), 2);
    case Operand::Environment:
    case Operand::State: {
      std::uint8_t image[108];
      RandomImage(r, image);
      std::memcpy(slot, image, operand == Operand::State ? 108 : 28);
      return;
    }
    case Operand::None:
    case Operand::Output:
      return;
  }
}

// The bytes of an image the model leaves out: instruction and data
// pointers and selectors.
bool Compared(std::size_t byte) { return !(byte >= 12 && byte < 18) && !(byte >= 20 && byte < 26); }

std::string Hex(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
  std::string text;
  char digits[4];
  for (std::size_t i = from; i < to; ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    text += digits;
  }
  return text;
}

std::string Little(const std::uint8_t* image, std::size_t from, std::size_t bytes) {
  std::string text;
  for (std::size_t i = from + bytes; i-- > from;) text += Hex(image, i, i + 1);
  return text;
}

// An image's words and registers, for a report.
std::string DescribeLittle(const std::uint8_t* image) {
  std::ostringstream out;
  out << "cw " << Little(image, 0, 2) << " sw " << Little(image, 4, 2) << " tw "
      << Little(image, 8, 2) << " fop " << Little(image, 18, 2) << " st:";
  for (int i = 0; i < 8; ++i)
    out << ' ' << Little(image, 36 + 10 * static_cast<std::size_t>(i), 2) << ':'
        << Little(image, 28 + 10 * static_cast<std::size_t>(i), 8);
  return out.str();
}

long Setting(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 ? value : 0;
}

TEST(UnitDifferential, ModelMatchesTheHardwareOnRandomSequences) {
  const long sequences = Setting("X87_UNIT_SEQUENCES", 200000);
  const long maxLength = Setting("X87_UNIT_MAX_LENGTH", 4);
  ASSERT_GT(sequences, 0) << "X87_UNIT_SEQUENCES must be a positive count";
  ASSERT_GT(maxLength, 0);
  const std::vector<Form> forms = AllForms();
  // X87_UNIT_ONLY=DD8E (first byte and ModR/M in hex): that form alone, to
  // look into one instruction's mismatches.
  std::vector<Form> only;
  if (const char* text = std::getenv("X87_UNIT_ONLY")) {
    const auto code = static_cast<unsigned>(std::strtoul(text, nullptr, 16));
    for (const Form& f : forms)
      if (f.opcode == (((code >> 8) & 7U) << 8 | (code & 0xFFU))) only.push_back(f);
    ASSERT_FALSE(only.empty()) << "X87_UNIT_ONLY names no form: " << text;
  }
  Random random(0x0587C0DEULL + static_cast<std::uint64_t>(Setting("X87_UNIT_SEED", 1)));
  long mismatches = 0, faults = 0, pendings = 0;
  std::map<std::uint16_t, long> byLastOpcode;
  for (long n = 0; n < sequences; ++n) {
    std::uint8_t before[108], modelImage[108], hardwareImage[108];
    std::uint8_t modelMemory[kSlots * kSlotBytes], hardwareMemory[kSlots * kSlotBytes];
    RandomImage(random, before);
    const auto length = 1 + random.Below(static_cast<unsigned>(maxLength));
    unit_testing::Sequence sequence;
    for (unsigned k = 0; k < length; ++k) {
      const Form& form = only.empty() ? forms[random.Below(static_cast<unsigned>(forms.size()))]
                                      : only[random.Below(static_cast<unsigned>(only.size()))];
      sequence.opcodes.push_back(form.opcode);
      Fill(random, form.operand, modelMemory + k * kSlotBytes);
    }
    std::memcpy(hardwareMemory, modelMemory, sizeof modelMemory);
    const std::uint32_t eflagsBefore =
        static_cast<std::uint32_t>(random.Bits()) & unit_testing::kArithmeticFlags;

    // The model first: where it faults or leaves an exception pending, the
    // sequence ends.
    x87_state s;
    x87_state_from_fsave(&s, before);
    std::uint32_t modelEflags = eflagsBefore;
    bool modelFaulted = false, pending = false;
    std::size_t ran = 0;
    for (; ran < sequence.opcodes.size(); ++ran) {
      const int result =
          x87_execute(&s, sequence.opcodes[ran], modelMemory + ran * kSlotBytes, &modelEflags);
      ASSERT_NE(result, X87_UNSUPPORTED) << std::hex << sequence.opcodes[ran];
      if (result == X87_FAULT) {
        modelFaulted = true;
        break;
      }
      if ((s.status & 0x80) != 0) {
        pending = true;
        ++ran;
        break;
      }
    }
    sequence.opcodes.resize(modelFaulted ? ran + 1 : ran);
    x87_state_to_fsave(&s, modelImage);

    std::uint32_t hardwareEflags = eflagsBefore;
    std::memset(hardwareImage, 0, sizeof hardwareImage);
    const unit_testing::HardwareRun run = unit_testing::RunOnHardware(
        sequence, before, hardwareMemory, hardwareImage, hardwareEflags);

    std::ostringstream why;
    if (modelFaulted) {
      ++faults;
      if (!run.faulted || run.faultAt != ran)
        why << "the model faults at instruction " << ran << ", the hardware "
            << (run.faulted ? "at " + std::to_string(run.faultAt) : std::string("not at all"));
    } else if (run.faulted) {
      why << "the hardware faults at instruction " << run.faultAt << ", the model not at all";
    } else {
      for (std::size_t b = 0; b < 108; ++b)
        if (Compared(b) && modelImage[b] != hardwareImage[b]) {
          why << "the saved state differs";
          break;
        }
      for (std::size_t k = 0; k < ran; ++k) {
        std::size_t from = k * kSlotBytes;
        for (std::size_t b = 0; b < kSlotBytes; ++b) {
          // Pointers in a stored environment or state are the hardware's own.
          const bool image = sequence.opcodes[k] == 0x1B6 || sequence.opcodes[k] == 0x5B6;
          if ((!image || Compared(b)) && modelMemory[from + b] != hardwareMemory[from + b]) {
            why << " memory operand " << k << " differs: model "
                << Hex(modelMemory, from, from + 16) << " hardware "
                << Hex(hardwareMemory, from, from + 16);
            break;
          }
        }
      }
      if (modelEflags != hardwareEflags)
        why << " eflags differ: model " << std::hex << modelEflags << " hardware "
            << hardwareEflags;
      if (pending) {
        ++pendings;
        x87_state again = s;
        if (x87_execute(&again, 0x1D0, nullptr, nullptr) != X87_FAULT ||
            std::memcmp(&again, &s, sizeof s) != 0)
          why << " the model runs a waiting instruction with an exception pending";
        sequence.waitAfter = true;
        std::memcpy(hardwareMemory, modelMemory, sizeof hardwareMemory);
        std::uint8_t unused[108];
        std::uint32_t flags = eflagsBefore;
        std::uint8_t memory[kSlots * kSlotBytes];
        std::memcpy(memory, modelMemory, sizeof memory);
        const unit_testing::HardwareRun waited =
            unit_testing::RunOnHardware(sequence, before, memory, unused, flags);
        if (!waited.faulted || waited.faultAt != sequence.opcodes.size())
          why << " the hardware does not fault on the fwait after a pending exception";
      }
    }
    if (why.str().empty()) continue;
    ++mismatches;
    ++byLastOpcode[sequence.opcodes.empty() ? 0 : sequence.opcodes.back()];
    if (mismatches <= 10) {
      std::ostringstream ops;
      for (const std::uint16_t op : sequence.opcodes)
        ops << std::hex << ' ' << (0xD8 | (op >> 8)) << ':' << (op & 0xFF);
      ADD_FAILURE() << why.str() << "\n  sequence" << ops.str() << "\n  before   "
                    << DescribeLittle(before) << "\n  model    " << DescribeLittle(modelImage)
                    << "\n  hardware " << DescribeLittle(hardwareImage) << "\n  memory 0 "
                    << Hex(hardwareMemory, 0, 16) << " eflags " << std::hex << eflagsBefore;
    }
  }
  std::printf("%ld sequences (%ld faulting, %ld left pending), %ld mismatch(es)\n", sequences,
              faults, pendings, mismatches);
  for (const auto& [opcode, count] : byLastOpcode)
    std::printf("  last instruction %X:%02X: %ld\n", 0xD8 | (opcode >> 8), opcode & 0xFF, count);
  EXPECT_EQ(mismatches, 0);
}

// The tools' hardware unit, x87_hw_execute, against the model instruction
// by instruction: the state and the memory operand after each.
TEST(UnitDifferential, HardwareUnitCallMatchesTheModel) {
  const long sequences = Setting("X87_UNIT_SEQUENCES", 200000) / 4;
  const std::vector<Form> forms = AllForms();
  Random random(0x0587CA11ULL);
  long mismatches = 0;
  for (long n = 0; n < sequences; ++n) {
    std::uint8_t before[108];
    RandomImage(random, before);
    x87_state model, hardware;
    x87_state_from_fsave(&model, before);
    hardware = model;
    for (int k = 0; k < 4; ++k) {
      const Form& form = forms[random.Below(static_cast<unsigned>(forms.size()))];
      std::uint8_t modelMemory[kSlotBytes], hardwareMemory[kSlotBytes];
      Fill(random, form.operand, modelMemory);
      std::memcpy(hardwareMemory, modelMemory, kSlotBytes);
      std::uint32_t modelEflags =
          static_cast<std::uint32_t>(random.Bits()) & unit_testing::kArithmeticFlags;
      std::uint32_t hardwareEflags = modelEflags;
      const int m = x87_execute(&model, form.opcode, modelMemory, &modelEflags);
      const int h = x87_hw_execute(&hardware, form.opcode, hardwareMemory, &hardwareEflags);
      std::uint8_t modelImage[108], hardwareImage[108];
      x87_state_to_fsave(&model, modelImage);
      x87_state_to_fsave(&hardware, hardwareImage);
      const bool same = m == h && std::memcmp(modelImage, hardwareImage, 108) == 0 &&
                        std::memcmp(modelMemory, hardwareMemory, kSlotBytes) == 0 &&
                        modelEflags == hardwareEflags;
      if (!same && ++mismatches <= 10)
        ADD_FAILURE() << "after " << std::hex << (0xD8 | (form.opcode >> 8)) << ':'
                      << (form.opcode & 0xFF) << "\n  model    " << DescribeLittle(modelImage)
                      << "\n  hardware " << DescribeLittle(hardwareImage) << "\n  memory "
                      << Hex(modelMemory, 0, 16) << " / " << Hex(hardwareMemory, 0, 16);
      if (!same || m != X87_OK) break;
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << sequences << " sequences";
}

}  // namespace
