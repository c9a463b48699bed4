// The whole unit against the machine's own: random states (registers of
// every class, random TOP and tags, every PC x RC, all 64 combinations of
// masks, flags already raised) loaded by frstor, random sequences of one to
// four instructions from their machine code, and the fnsave image (the
// pointers included), every memory operand and EFLAGS compared with what
// x87_execute_at gives, told where the processor's instructions and
// operands were. A
// sequence stops after an instruction that leaves an unmasked exception
// pending; the model must then refuse the next waiting instruction, and
// the hardware must fault on an fwait there. The transcendentals are among
// the instructions: bit for bit where the model's result is exact, one ulp
// and C1 allowed where it is not, and that last place taken from the
// hardware so that everything after compares bit for bit.
// X87_UNIT_SEQUENCES sets how many (200000 by default; 100000000 and more
// for the long run by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conformance/StateMix.h"
#include "unit/HardwareSequence.h"
#include "unit/LastPlace.h"
#include "x87/x87.h"
#include "x87/x87_host_unit.h"

namespace {

using unit_testing::kSlotBytes;
using unit_testing::kSlots;
using unit_testing::MemoryModRm;

using conformance::UnitForm;

// A form as the sequences encode it: a memory form addressing its slot,
// [esi or rsi + disp32].
UnitForm Encoded(UnitForm form) {
  if ((form.opcode & 0xFF) < 0xC0)
    form.opcode = static_cast<std::uint16_t>((form.opcode & 0x738) | MemoryModRm(0));
  return form;
}

std::vector<UnitForm> AllForms() {
  std::vector<UnitForm> forms;
  for (const UnitForm& f : conformance::UnitForms()) forms.push_back(Encoded(f));
  return forms;
}

// The selectors the processor's instructions run with, FCS and FDS.
std::uint16_t CodeSelector() {
  std::uint16_t selector = 0;
  asm("mov %%cs, %0" : "=r"(selector));
  return selector;
}
std::uint16_t DataSelector() {
  std::uint16_t selector = 0;
  asm("mov %%ds, %0" : "=r"(selector));
  return selector;
}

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
      << Little(image, 8, 2) << " fop " << Little(image, 18, 2) << " fcs:fip "
      << Little(image, 16, 2) << ':' << Little(image, 12, 4) << " fds:fdp " << Little(image, 24, 2)
      << ':' << Little(image, 20, 4) << " st:";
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

bool Transcendental(std::uint16_t opcode) {
  return (x87_instruction(opcode)->flags & X87_TRANSCENDENTAL) != 0;
}

// After a transcendental (`op`, run by the model from `prior` to `model`),
// the hardware's state after the same instructions (`hardware`): where the
// model's result is inexact, the registers the instruction writes may be
// one ulp away, and C1 (the direction of the rounding) may differ; those
// the model takes over from the hardware, so that what follows compares
// bit for bit. Where the model's result is exact (no PE), it claims the
// bits. Returns how many registers and C1s it took over, or -1 where the
// states differ beyond that.
int TakeLastPlace(const x87_state& prior, x87_state& model, const x87_state& hardware,
                  std::uint16_t op) {
  x87_state clean = prior;
  clean.status &= static_cast<std::uint16_t>(~0x7FU);  // the flags as the instruction raises them
  x87_execute(&clean, op, nullptr, nullptr);
  if ((clean.status & 0x20) == 0) return 0;
  const int top = (model.status >> 11) & 7;
  const int written = op == 0x1FB || op == 0x1F2 ? 2 : 1;  // fsincos and fptan push
  int taken = 0;
  for (int i = 0; i < written; ++i) {
    x87_f80& m = model.registers[(top + i) & 7];
    const x87_f80& h = hardware.registers[(top + i) & 7];
    if (m.sign_exponent == h.sign_exponent && m.significand == h.significand) continue;
    if (unit_testing::UlpDistance(m, h) > 1) return -1;
    m = h;
    ++taken;
  }
  if (((model.status ^ hardware.status) & 0x0200) != 0) {
    model.status ^= 0x0200;
    ++taken;
  }
  return taken;
}

TEST(UnitDifferential, ModelMatchesTheHardwareOnRandomSequences) {
  const long sequences = Setting("X87_UNIT_SEQUENCES", 200000);
  const long maxLength = Setting("X87_UNIT_MAX_LENGTH", 4);
  ASSERT_GT(sequences, 0) << "X87_UNIT_SEQUENCES must be a positive count";
  ASSERT_GT(maxLength, 0);
  // Every form, the transcendentals among them.
  std::vector<UnitForm> forms = AllForms();
  for (const UnitForm& f : conformance::TranscendentalUnitForms()) forms.push_back(Encoded(f));
  // X87_UNIT_ONLY=DD8E (first byte and ModR/M in hex): that form alone, to
  // look into one instruction's mismatches.
  std::vector<UnitForm> only;
  if (const char* text = std::getenv("X87_UNIT_ONLY")) {
    const auto code = static_cast<unsigned>(std::strtoul(text, nullptr, 16));
    for (const UnitForm& f : forms)
      if (f.opcode == (((code >> 8) & 7U) << 8 | (code & 0xFFU))) only.push_back(f);
    ASSERT_FALSE(only.empty()) << "X87_UNIT_ONLY names no form: " << text;
  }
  conformance::StateMix random(0x0587C0DEULL +
                               static_cast<std::uint64_t>(Setting("X87_UNIT_SEED", 1)));
  long mismatches = 0, faults = 0, pendings = 0, retries = 0;
  long transcendentals = 0, withTranscendentals = 0, lastPlaces = 0;
  std::map<std::uint16_t, long> byLastOpcode;
  const std::uint16_t codeSelector = CodeSelector(), dataSelector = DataSelector();
  for (long n = 0; n < sequences; ++n) {
    std::uint8_t before[108], modelImage[108], hardwareImage[108];
    std::uint8_t initialMemory[kSlots * kSlotBytes];
    std::uint8_t modelMemory[kSlots * kSlotBytes], hardwareMemory[kSlots * kSlotBytes];
    random.State(before);
    const auto length = 1 + random.Below(static_cast<unsigned>(maxLength));
    unit_testing::Sequence drawn;
    for (unsigned k = 0; k < length; ++k) {
      const UnitForm& form = only.empty() ? forms[random.Below(static_cast<unsigned>(forms.size()))]
                                          : only[random.Below(static_cast<unsigned>(only.size()))];
      drawn.opcodes.push_back(form.opcode);
      random.Fill(form.operand, initialMemory + k * kSlotBytes, kSlotBytes);
    }
    const std::uint32_t eflagsBefore =
        static_cast<std::uint32_t>(random.Bits()) & unit_testing::kArithmeticFlags;

    // The model, then the hardware judged against it: an empty text where
    // they agree. Where the model faults or leaves an exception pending,
    // the sequence ends. After a transcendental the model takes the
    // hardware's last place where it is allowed to differ, from a run of
    // the hardware up to there. A sequence that disagrees runs again,
    // twice at most: on this processor a context switch between its
    // instructions can lose FOP, which the kernel's save of the unit keeps
    // only with an exception pending.
    unit_testing::Sequence sequence;
    bool modelFaulted = false, pending = false;
    std::size_t ran = 0;
    int taken = 0;
    x87_state s{};  // generation 0, the newest: the image has none
    std::uint32_t modelEflags = eflagsBefore, hardwareEflags = eflagsBefore;
    const auto hardwareAfter = [&](std::size_t instructions, std::uint8_t* image) {
      unit_testing::Sequence prefix = drawn;
      prefix.opcodes.resize(instructions);
      std::memcpy(hardwareMemory, initialMemory, sizeof hardwareMemory);
      hardwareEflags = eflagsBefore;
      std::memset(image, 0, 108);
      return unit_testing::RunOnHardware(prefix, before, hardwareMemory, image, hardwareEflags);
    };
    const auto judge = [&]() -> std::string {
      std::ostringstream why;
      std::memcpy(modelMemory, initialMemory, sizeof modelMemory);
      x87_state_from_fsave(&s, before);
      modelEflags = eflagsBefore;
      modelFaulted = pending = false;
      taken = 0;
      const std::vector<std::uintptr_t> at = unit_testing::InstructionAddresses(drawn);
      for (ran = 0; ran < drawn.opcodes.size(); ++ran) {
        const std::uint16_t op = drawn.opcodes[ran];
        const x87_state prior = s;
        const x87_address where{
            at[ran], reinterpret_cast<std::uintptr_t>(hardwareMemory + ran * kSlotBytes),
            codeSelector, dataSelector};
        const int result = x87_execute_at(&s, op, X87_MODE_PROTECTED_32,
                                          modelMemory + ran * kSlotBytes, &modelEflags, &where);
        if (result == X87_UNDEFINED) {
          why << "the model does not run " << std::hex << op;
          return why.str();
        }
        if (result == X87_FAULT) {
          modelFaulted = true;
          break;
        }
        if (Transcendental(op)) {
          std::uint8_t image[108];
          const unit_testing::HardwareRun run = hardwareAfter(ran + 1, image);
          x87_state hardware{};
          x87_state_from_fsave(&hardware, image);
          const int lastPlace = run.faulted ? -1 : TakeLastPlace(prior, s, hardware, op);
          if (lastPlace < 0) {
            why << "the results of instruction " << ran << " are further apart than a last place";
            return why.str();
          }
          taken += lastPlace;
        }
        if ((s.status & 0x80) != 0) {
          pending = true;
          ++ran;
          break;
        }
      }
      sequence = drawn;
      sequence.opcodes.resize(modelFaulted ? ran + 1 : ran);
      x87_state_to_fsave(&s, modelImage);

      const unit_testing::HardwareRun run = hardwareAfter(sequence.opcodes.size(), hardwareImage);
      if (modelFaulted) {
        if (!run.faulted || run.faultAt != ran)
          why << "the model faults at instruction " << ran << ", the hardware "
              << (run.faulted ? "at " + std::to_string(run.faultAt) : std::string("not at all"));
      } else if (run.faulted) {
        why << "the hardware faults at instruction " << run.faultAt << ", the model not at all";
      } else {
        if (std::memcmp(modelImage, hardwareImage, 108) != 0) why << "the saved state differs";
        for (std::size_t k = 0; k < ran; ++k) {
          std::size_t from = k * kSlotBytes;
          for (std::size_t b = 0; b < kSlotBytes; ++b) {
            if (modelMemory[from + b] != hardwareMemory[from + b]) {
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
          x87_state again = s;
          if (x87_execute(&again, 0x1D0, nullptr, nullptr) != X87_FAULT ||
              std::memcmp(&again, &s, sizeof s) != 0)
            why << " the model runs a waiting instruction with an exception pending";
          unit_testing::Sequence waiting = sequence;
          waiting.waitAfter = true;
          std::uint8_t unused[108];
          std::uint32_t flags = eflagsBefore;
          std::uint8_t memory[kSlots * kSlotBytes];
          std::memcpy(memory, initialMemory, sizeof memory);
          const unit_testing::HardwareRun waited =
              unit_testing::RunOnHardware(waiting, before, memory, unused, flags);
          if (!waited.faulted || waited.faultAt != sequence.opcodes.size())
            why << " the hardware does not fault on the fwait after a pending exception";
        }
      }
      return why.str();
    };
    std::string why = judge();
    for (int again = 0; again < 2 && !why.empty(); ++again) {
      const std::string retried = judge();
      if (retried.empty()) ++retries;
      why = retried;
    }
    faults += modelFaulted ? 1 : 0;
    pendings += pending ? 1 : 0;
    const auto inSequence = static_cast<long>(
        std::count_if(sequence.opcodes.begin(), sequence.opcodes.end(), Transcendental));
    transcendentals += inSequence;
    withTranscendentals += inSequence > 0 ? 1 : 0;
    lastPlaces += taken;
    if (why.empty()) continue;
    ++mismatches;
    ++byLastOpcode[sequence.opcodes.empty() ? 0 : sequence.opcodes.back()];
    if (mismatches <= 10) {
      std::ostringstream ops;
      for (const std::uint16_t op : sequence.opcodes)
        ops << std::hex << ' ' << (0xD8 | (op >> 8)) << ':' << (op & 0xFF);
      ADD_FAILURE() << why << "\n  sequence" << ops.str() << "\n  before   "
                    << DescribeLittle(before) << "\n  model    " << DescribeLittle(modelImage)
                    << "\n  hardware " << DescribeLittle(hardwareImage) << "\n  memory 0 "
                    << Hex(hardwareMemory, 0, 16) << " eflags " << std::hex << eflagsBefore;
    }
  }
  std::printf(
      "%ld sequences (%ld faulting, %ld left pending), %ld mismatch(es), %ld agreeing "
      "only when run again; %ld transcendental instructions in %ld sequences, %ld last places "
      "(a register or C1) taken from the hardware\n",
      sequences, faults, pendings, mismatches, retries, transcendentals, withTranscendentals,
      lastPlaces);
  for (const auto& [opcode, count] : byLastOpcode)
    std::printf("  last instruction %X:%02X: %ld\n", 0xD8 | (opcode >> 8), opcode & 0xFF, count);
  EXPECT_EQ(mismatches, 0);
}

// The tools' hardware unit, x87_hw_execute, against the model instruction
// by instruction: the state and the memory operand after each.
TEST(UnitDifferential, HardwareUnitCallMatchesTheModel) {
  const long sequences = Setting("X87_UNIT_SEQUENCES", 200000) / 4;
  const std::vector<UnitForm> forms = AllForms();
  conformance::StateMix random(0x0587CA11ULL);
  long mismatches = 0;
  for (long n = 0; n < sequences; ++n) {
    std::uint8_t before[108];
    random.State(before);
    x87_state model{}, hardware;  // generation 0, the newest: the image has none
    x87_state_from_fsave(&model, before);
    hardware = model;
    for (int k = 0; k < 4; ++k) {
      const UnitForm& form = forms[random.Below(static_cast<unsigned>(forms.size()))];
      std::uint8_t modelMemory[kSlotBytes], hardwareMemory[kSlotBytes];
      random.Fill(form.operand, modelMemory, kSlotBytes);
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
