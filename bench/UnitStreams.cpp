// The unit-stream benchmark: the streams of NativeStreams.h through the
// unit beside this machine's own x87, in one process, the unit's results
// checked against the x87's first. The unit runs each stream two ways:
// x87_execute, each instruction's opcode and operand address decoded
// beforehand, as an emulator's translation would have them, and x87_run
// of what x87_decode made of each opcode, as an emulator that decodes at
// translation time calls it. Linked as a user links the library: its C
// header and its static archive alone. Prints "WAY STREAM PICOSECONDS" a
// line, the time an instruction takes, for WAY x87, unit (x87_execute)
// and decoded (x87_run), and a last line "floor moves PICOSECONDS", the
// least a call that updates a state in memory costs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "NativeStreams.h"
#include "x87/x87.h"

namespace {

using namespace bench;

// One instruction as an emulator's translation hands it over: the opcode,
// and the address of its memory operand (an offset into StreamData) or
// none.
struct Decoded {
  std::uint16_t opcode;
  int offset;  // -1: no memory operand
};

// The asm of NativeStreams.h, instruction for instruction.
const Decoded kCompiled[] = {
    {0x500, 0},   // fld m64 a
    {0x408, 8},   // fmul m64 b
    {0x400, 16},  // fadd m64 c
    {0x1C0, -1},  // fld st(0)
    {0x0C9, -1},  // fmul st, st(1)
    {0x1FA, -1},  // fsqrt
    {0x1C9, -1},  // fxch
    {0x518, 40},  // fstp m64
    {0x300, 52},  // fild m32
    {0x6C1, -1},  // faddp
    {0x100, 48},  // fld m32
    {0x7E9, -1},  // fucomip
    {0x410, 24},  // fcom m64 g
    {0x7E0, 60},  // fnstsw ax
    {0x430, 32},  // fdiv m64 h
    {0x318, 56},  // fistp m32
};
const Decoded kRefill[] = {{0x1C0, -1}, {0x1C0, -1}};
const Decoded kMoves[] = {
    {0x1C9, -1},  // fxch st(1)
    {0x1C2, -1},  // fld st(2)
    {0x5DB, -1},  // fstp st(3)
    {0x1CB, -1},  // fxch st(3)
    {0x1C1, -1},  // fld st(1)
    {0x5DA, -1},  // fstp st(2)
};

struct Pass {
  std::vector<std::uint16_t> opcodes;
  std::vector<x87_decoded> decoded;
  std::vector<void*> memory;
  void Add(const Decoded* begin, const Decoded* end, StreamData* d) {
    for (const Decoded* i = begin; i != end; ++i) {
      opcodes.push_back(i->opcode);
      x87_decoded form{};
      if (x87_decode(i->opcode, X87_MODE_PROTECTED_32, &form) != X87_OK) std::abort();
      decoded.push_back(form);
      memory.push_back(i->offset < 0 ? nullptr : reinterpret_cast<std::uint8_t*>(d) + i->offset);
    }
  }
};

// The two ways the unit is called.
enum class Way { Execute, Run };
constexpr Way kWays[] = {Way::Execute, Way::Run};
const char* NameOf(Way w) { return w == Way::Execute ? "unit" : "decoded"; }

Pass PassOf(Stream s, StreamData* d) {
  Pass p;
  if (s == Stream::Overflowing) p.Add(std::begin(kRefill), std::end(kRefill), d);
  if (s == Stream::Compiled || s == Stream::Overflowing)
    p.Add(std::begin(kCompiled), std::end(kCompiled), d);
  if (s == Stream::Moves) p.Add(std::begin(kMoves), std::end(kMoves), d);
  return p;
}

// fninit and the starting loads, through the unit.
x87_state UnitStart(Stream s, StreamData* d) {
  x87_state state{};
  x87_init(&state);
  for (int i = 0; i < StartingLoads(s); ++i)
    if (x87_execute(&state, 0x500, &d->values[i], nullptr) != X87_OK) std::abort();
  return state;
}

void UnitRun(Stream s, Way w, x87_state& state, const Pass& p, long passes, std::uint32_t& eflags) {
  if (s == Stream::FsaveRoundTrip) {
    alignas(16) std::uint8_t image[108];
    for (long i = 0; i < passes; ++i) {
      x87_state_to_fsave(&state, image);
      x87_state_from_fsave(&state, image);
    }
    return;
  }
  const std::size_t n = p.opcodes.size();
  void* const* memory = p.memory.data();
  if (w == Way::Run) {
    const x87_decoded* decoded = p.decoded.data();
    for (long i = 0; i < passes; ++i)
      for (std::size_t k = 0; k < n; ++k) x87_run(&state, &decoded[k], memory[k], &eflags, nullptr);
    return;
  }
  const std::uint16_t* opcodes = p.opcodes.data();
  for (long i = 0; i < passes; ++i)
    for (std::size_t k = 0; k < n; ++k) x87_execute(&state, opcodes[k], memory[k], &eflags);
}

// The image's words and the registers in use, leaving out the pointers and
// FOP, which the unit keeps and this x87 may not, and the empty registers,
// whose contents the x87 had before fninit.
bool SameImage(const std::uint8_t* a, const std::uint8_t* b) {
  if (std::memcmp(a, b, 12) != 0) return false;
  const int top = (a[5] >> 3) & 7;
  const unsigned tags = a[8] | a[9] << 8;
  for (int i = 0; i < 8; ++i)
    if (((tags >> (2 * ((top + i) & 7))) & 3) != 3 &&
        std::memcmp(a + 28 + 10 * i, b + 28 + 10 * i, 10) != 0)
      return false;
  return true;
}

// Whether the unit ends where the x87 does after a few passes: the state
// and the memory the stream wrote.
bool Agrees(Stream s, Way w) {
  constexpr long kPasses = 3;
  StreamData native = Inputs(), unit = Inputs();
  alignas(16) std::uint8_t start[108], nativeEnd[108], unitEnd[108];
  NativeStart(s, &native, start);
  NativeRun(s, &native, kPasses, start, nativeEnd);
  x87_state state = UnitStart(s, &unit);
  x87_state_to_fsave(&state, unitEnd);
  if (!SameImage(start, unitEnd)) {
    std::fprintf(stderr, "unit-streams: %s: the unit's starting state is not the x87's\n",
                 NameOf(s));
    return false;
  }
  std::uint32_t eflags = 0;
  UnitRun(s, w, state, PassOf(s, &unit), kPasses, eflags);
  x87_state_to_fsave(&state, unitEnd);
  if (!SameImage(nativeEnd, unitEnd)) {
    std::fprintf(stderr,
                 "unit-streams: %s: the unit's state after %ld passes (%s) is not the x87's\n",
                 NameOf(s), kPasses, NameOf(w));
    return false;
  }
  if (std::memcmp(&native, &unit, sizeof native) != 0) {
    std::fprintf(stderr, "unit-streams: %s: the unit (%s) stored other bytes than the x87\n",
                 NameOf(s), NameOf(w));
    return false;
  }
  return true;
}

// The least any instruction costs through a call on a state in memory: TOP
// read from the status word and written back changed, as a push or a pop
// does, so that each call waits for the last one's store. No move can cost
// less (an exchange reads and writes two registers and the tags besides).
[[gnu::noinline]] void MoveTop(x87_state* s) {
  s->status = static_cast<std::uint16_t>((s->status + 0x0800U) & 0x3FFFU);
}

std::int64_t FloorPicoseconds() {
  x87_state state{};
  x87_init(&state);
  void (*volatile call)(x87_state*) = MoveTop;
  void (*const move)(x87_state*) = call;
  return PicosecondsEach(Stream::Moves, 5, [&](long passes) {
    for (long i = 0; i < passes * LengthOf(Stream::Moves); ++i) move(&state);
  });
}

}  // namespace

int main() {
  bool agree = true;
  for (const Stream s : kStreams)
    for (const Way w : kWays) agree = Agrees(s, w) && agree;
  if (!agree) return 1;
  for (const Stream s : kStreams) {
    StreamData native = Inputs(), unit = Inputs();
    alignas(16) std::uint8_t start[108], end[108];
    NativeStart(s, &native, start);
    const std::int64_t x87 =
        PicosecondsEach(s, 5, [&](long passes) { NativeRun(s, &native, passes, start, end); });
    std::printf("x87 %s %lld\n", NameOf(s), static_cast<long long>(x87));
    const Pass p = PassOf(s, &unit);
    const x87_state first = UnitStart(s, &unit);
    std::uint32_t eflags = 0;
    for (const Way w : kWays) {
      const std::int64_t model = PicosecondsEach(s, 5, [&](long passes) {
        x87_state state = first;
        UnitRun(s, w, state, p, passes, eflags);
      });
      std::printf("%s %s %lld\n", NameOf(w), NameOf(s), static_cast<long long>(model));
    }
  }
  std::printf("floor moves %lld\n", static_cast<long long>(FloorPicoseconds()));
  return 0;
}
