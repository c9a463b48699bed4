// The whole unit against the machine's own: random states (registers of
// every class, random TOP and tags, every PC x RC, all 64 combinations of
// masks, flags already raised) loaded by frstor, random sequences of one to
// four instructions from their machine code, and the fnsave image (the
// pointers included), every memory operand and EFLAGS compared with what
// x87_execute_at gives, told where the processor's instructions and
// operands were. A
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

#include "conformance/StateMix.h"
#include "unit/HardwareSequence.h"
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

TEST(UnitDifferential, ModelMatchesTheHardwareOnRandomSequences) {
  const long sequences = Setting("X87_UNIT_SEQUENCES", 200000);
  const long maxLength = Setting("X87_UNIT_MAX_LENGTH", 4);
  ASSERT_GT(sequences, 0) << "X87_UNIT_SEQUENCES must be a positive count";
  ASSERT_GT(maxLength, 0);
  const std::vector<UnitForm> forms = AllForms();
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
  std::map<std::uint16_t, long> byLastOpcode;
  const std::uint16_t codeSelector = CodeSelector(), dataSelector = DataSelector();
  for (long n = 0; n < sequences; ++n) {
    std::uint8_t before[108], modelImage[108], hardwareImage[108];
    std::uint8_t modelMemory[kSlots * kSlotBytes], hardwareMemory[kSlots * kSlotBytes];
    random.State(before);
    const auto length = 1 + random.Below(static_cast<unsigned>(maxLength));
    unit_testing::Sequence sequence;
    for (unsigned k = 0; k < length; ++k) {
      const UnitForm& form = only.empty() ? forms[random.Below(static_cast<unsigned>(forms.size()))]
                                          : only[random.Below(static_cast<unsigned>(only.size()))];
      sequence.opcodes.push_back(form.opcode);
      random.Fill(form.operand, modelMemory + k * kSlotBytes, kSlotBytes);
    }
    std::memcpy(hardwareMemory, modelMemory, sizeof modelMemory);
    const std::uint32_t eflagsBefore =
        static_cast<std::uint32_t>(random.Bits()) & unit_testing::kArithmeticFlags;

    // The model first: where it faults or leaves an exception pending, the
    // sequence ends.
    x87_state s{};  // generation 0, the newest: the image has none
    x87_state_from_fsave(&s, before);
    std::uint32_t modelEflags = eflagsBefore;
    bool modelFaulted = false, pending = false;
    std::size_t ran = 0;
    const std::vector<std::uintptr_t> at = unit_testing::InstructionAddresses(sequence);
    for (; ran < sequence.opcodes.size(); ++ran) {
      const x87_address where{at[ran],
                              reinterpret_cast<std::uintptr_t>(hardwareMemory + ran * kSlotBytes),
                              codeSelector, dataSelector};
      const int result = x87_execute_at(&s, sequence.opcodes[ran], X87_MODE_PROTECTED_32,
                                        modelMemory + ran * kSlotBytes, &modelEflags, &where);
      ASSERT_NE(result, X87_UNDEFINED) << std::hex << sequence.opcodes[ran];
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

    // The hardware, judged against the model: an empty text where they
    // agree. A sequence that disagrees runs again, twice at most: on this
    // processor a context switch between its instructions can lose FOP,
    // which the kernel's save of the unit keeps only with an exception
    // pending.
    std::uint8_t initialMemory[kSlots * kSlotBytes];
    std::memcpy(initialMemory, hardwareMemory, sizeof initialMemory);
    std::uint32_t hardwareEflags = eflagsBefore;
    const auto judge = [&]() -> std::string {
      std::memcpy(hardwareMemory, initialMemory, sizeof hardwareMemory);
      hardwareEflags = eflagsBefore;
      std::memset(hardwareImage, 0, sizeof hardwareImage);
      const unit_testing::HardwareRun run = unit_testing::RunOnHardware(
          sequence, before, hardwareMemory, hardwareImage, hardwareEflags);

      std::ostringstream why;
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
    faults += modelFaulted ? 1 : 0;
    pendings += pending ? 1 : 0;
    std::string why = judge();
    for (int again = 0; again < 2 && !why.empty(); ++again) {
      const std::string retried = judge();
      if (retried.empty()) ++retries;
      why = retried;
    }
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
      "only when run again\n",
      sequences, faults, pendings, mismatches, retries);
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
