#include "conformance/StateBits.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "conformance/HexText.h"
#include "conformance/StateFields.h"

namespace conformance {
namespace {

// What parts fields in a line, as ParseStateCase's reading takes them.
constexpr auto kBlank = [] {
  std::array<bool, 256> blank{};
  blank[' '] = blank['\t'] = blank['\r'] = true;
  return blank;
}();

// A line's fields read in turn, each as what it must be: a word of hex
// digits or a given text, the field ending where it should. It reads in
// one pass, no field split off first: reading the tables is most of
// running them.
class Fields {
 public:
  explicit Fields(std::string_view line) : at_(line.data()), end_(line.data() + line.size()) {}

  // The next field, if it is `text`.
  bool Take(std::string_view text) {
    SkipBlanks();
    if (!Ends(text.size()) || std::string_view(at_, text.size()) != text) return false;
    at_ += text.size();
    return true;
  }
  // The next field, if it is exactly four hex digits.
  bool Word(std::uint16_t& word) {
    SkipBlanks();
    std::uint64_t value = 0;
    if (!Ends(4) || !Digits<4>(value)) return false;
    word = static_cast<std::uint16_t>(value);
    return true;
  }
  // SSSS:MMMMMMMMMMMMMMMM.
  bool Register(x87_f80& r) {
    SkipBlanks();
    std::uint64_t signExponent = 0;
    if (!Ends(21) || at_[4] != ':' || !Digits<4>(signExponent)) return false;
    ++at_;
    r.sign_exponent = static_cast<std::uint16_t>(signExponent);
    return Significand(r.significand);
  }
  // `count` bytes in hex; "-" for none.
  bool Bytes(std::size_t count, std::array<std::uint8_t, 128>& bytes) {
    if (count == 0) return Take("-");
    SkipBlanks();
    if (!Ends(2 * count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t byte = 0;
      if (!Digits<2>(byte)) return false;
      bytes[i] = static_cast<std::uint8_t>(byte);
    }
    return true;
  }
  // The next field, if it is "=".
  bool Same() {
    SkipBlanks();
    if (at_ == end_ || *at_ != '=' || !Ends(1)) return false;
    ++at_;
    return true;
  }
  bool AtEnd() {
    SkipBlanks();
    return at_ == end_;
  }

 private:
  const char* at_;
  const char* end_;
  void SkipBlanks() {
    while (at_ != end_ && kBlank[static_cast<unsigned char>(*at_)]) ++at_;
  }
  // Whether the field at `at_` is `size` characters long.
  bool Ends(std::size_t size) const {
    const auto left = static_cast<std::size_t>(end_ - at_);
    return size != 0 && left >= size &&
           (left == size || kBlank[static_cast<unsigned char>(at_[size])]);
  }
  // Sixteen hex digits, eight at a time in a word's bytes where they load
  // in order (a register's significand is half of what a table holds).
  bool Significand(std::uint64_t& value) {
    if constexpr (std::endian::native != std::endian::little) return Digits<16>(value);
    std::uint64_t high = 0, low = 0;
    if (!EightDigits(at_, high) || !EightDigits(at_ + 8, low)) return false;
    at_ += 16;
    value = high << 32 | low;
    return true;
  }
  static bool EightDigits(const char* text, std::uint64_t& value) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    // A byte's top bit set where it is at least n (every byte below 0x80).
    const auto atLeast = [](std::uint64_t v, unsigned n) { return v + (0x80 - n) * kOnes; };
    std::uint64_t v = 0;
    std::memcpy(&v, text, 8);
    const std::uint64_t lower = v | 0x20 * kOnes;
    const std::uint64_t digit = atLeast(v, '0') & ~atLeast(v, '9' + 1);
    const std::uint64_t letter = atLeast(lower, 'a') & ~atLeast(lower, 'f' + 1);
    if ((v & 0x80 * kOnes) != 0 || ((digit | letter) & 0x80 * kOnes) != 0x80 * kOnes) return false;
    // Each byte its digit's value, the first digit lowest; then packed,
    // the first digit highest.
    std::uint64_t n = (v & 0x0F * kOnes) + ((letter >> 7) & kOnes) * 9;
    n = (n & 0x000F000F000F000F) << 4 | (n >> 8 & 0x000F000F000F000F);
    n = (n & 0x000000FF000000FF) << 8 | (n >> 16 & 0x000000FF000000FF);
    value = (n & 0xFFFF) << 16 | (n >> 32 & 0xFFFF);
    return true;
  }
  // A template, so that each width's loop unrolls; accumulated in locals,
  // as a store through `value` might change the line.
  template <std::size_t N>
  bool Digits(std::uint64_t& value) {
    const char* digit = at_;
    unsigned bad = 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < N; ++i) {
      const unsigned d = kHexDigitOf[static_cast<unsigned char>(digit[i])];
      bad |= d;
      sum = sum << 4 | (d & 15);
    }
    at_ += N;
    value = sum;
    return (bad & 16) == 0;
  }
};

// One side's fields, MEM EFLAGS CW SW TW FOP R0..R7; where `equalsKept`,
// "=" keeps what `s` holds.
bool Side(Fields& f, std::size_t memoryBytes, bool equalsKept, UnitSideBits& s) {
  const auto kept = [&] { return equalsKept && f.Same(); };
  std::uint16_t eflags = 0;
  if (!kept() && !f.Bytes(memoryBytes, s.memory)) return false;
  if (!kept()) {
    if (!f.Word(eflags)) return false;
    s.eflags = eflags;
  }
  if (!kept() && !f.Word(s.state.control)) return false;
  if (!kept() && !f.Word(s.state.status)) return false;
  if (!kept() && !f.Word(s.state.tag)) return false;
  if (!kept() && (!f.Word(s.state.last_opcode) || s.state.last_opcode > 0x7FF)) return false;
  for (x87_f80& r : s.state.registers)
    if (!kept() && !f.Register(r)) return false;
  return true;
}

bool SameRegister(const x87_f80& a, const x87_f80& b) {
  return a.significand == b.significand && a.sign_exponent == b.sign_exponent;
}

// D9 /6 and D9 /4, the caller's addressing aside.
constexpr std::uint16_t kFnstenv = 0x130, kFldenv = 0x120;

}  // namespace

bool ReadStateCaseBits(std::string_view line, StateCaseBits& c) {
  Fields f(line.substr(0, line.find('#')));
  std::uint16_t insn = 0;
  if (!f.Take("unit") || !f.Word(insn) || (insn >> 8) < 0xD8 || (insn >> 8) > 0xDF) return false;
  c.opcode = static_cast<std::uint16_t>(((insn >> 8) & 7U) << 8 | (insn & 0xFFU));
  c.memoryBytes = static_cast<std::size_t>(OperandBytes(c.opcode));
  c.before = UnitSideBits{};
  if (!Side(f, c.memoryBytes, false, c.before) || !f.Take("->")) return false;
  if (f.Take("ok"))
    c.result = X87_OK;
  else if (f.Take("fault"))
    c.result = X87_FAULT;
  else if (f.Take("unsupported"))
    c.result = X87_UNSUPPORTED;
  else if (f.Take("undefined"))
    c.result = X87_UNDEFINED;
  else
    return false;
  c.after = c.before;
  return Side(f, c.memoryBytes, true, c.after) && f.AtEnd();
}

StateCaseBits BitsOf(const StateCase& c) {
  StateCaseBits bits;
  bits.opcode = c.opcode;
  bits.memoryBytes = c.before.memory.size();
  const auto side = [&](const UnitSide& s) {
    UnitSideBits b;
    b.state = s.state;
    std::copy(s.memory.begin(), s.memory.end(), b.memory.begin());
    b.eflags = s.eflags;
    return b;
  };
  bits.before = side(c.before);
  bits.result = c.result;
  bits.after = side(c.after);
  return bits;
}

UnitOutcome RunBits(const StateCaseBits& c, UnitExecute unit) {
  UnitOutcome outcome;
  outcome.after = c.before;
  // The state as frstor makes it: tags from the registers where not empty,
  // ES and B from the flags and masks. That is the environment as fldenv
  // loads it, the registers taken as they are: fnstenv and fldenv on the
  // model, not the 80 bytes of registers saved and loaded again.
  std::uint8_t environment[28];
  x87_execute(&outcome.after.state, kFnstenv, environment, nullptr);
  x87_execute(&outcome.after.state, kFldenv, environment, nullptr);
  std::fill(outcome.after.memory.begin() + static_cast<std::ptrdiff_t>(c.memoryBytes),
            outcome.after.memory.end(), 0);
  std::uint32_t eflags = c.before.eflags;
  outcome.result = unit(&outcome.after.state, c.opcode, outcome.after.memory.data(), &eflags);
  outcome.after.eflags = eflags & 0xFFFF;
  return outcome;
}

bool Agrees(const StateCaseBits& c, const UnitOutcome& outcome) {
  static const std::uint32_t kEflags = CountedBits("EFLAGS"), kControl = CountedBits("CW"),
                             kStatus = CountedBits("SW"), kTags = CountedBits("TW");
  const UnitSideBits &a = c.after, &b = outcome.after;
  if (c.result != outcome.result ||
      std::memcmp(a.memory.data(), b.memory.data(), c.memoryBytes) != 0 ||
      ((a.eflags ^ b.eflags) & kEflags) != 0 ||
      ((a.state.control ^ b.state.control) & kControl) != 0 ||
      ((a.state.status ^ b.state.status) & kStatus) != 0 ||
      ((a.state.tag ^ b.state.tag) & kTags) != 0 || a.state.last_opcode != b.state.last_opcode)
    return false;
  for (std::size_t r = 0; r < 8; ++r)
    if (!SameRegister(a.state.registers[r], b.state.registers[r])) return false;
  return true;
}

StateCase WithOutcome(const StateCase& c, const UnitOutcome& outcome) {
  StateCase got = c;
  got.expected = true;
  got.result = outcome.result;
  got.after.state = outcome.after.state;
  got.after.eflags = outcome.after.eflags;
  got.after.memory.assign(outcome.after.memory.begin(),
                          outcome.after.memory.begin() +
                              static_cast<std::ptrdiff_t>(c.before.memory.size()));
  return got;
}

}  // namespace conformance
