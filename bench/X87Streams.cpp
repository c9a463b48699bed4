// The unit-stream benchmark's streams on the x87 this program runs on: the
// machine's own, or qemu-user's when run under it (bench/unit-stream.sh
// builds it for i686 too). Prints "x87 STREAM PICOSECONDS" a line, the time
// an instruction takes.
#include <cstdio>

#include "NativeStreams.h"

int main() {
  using namespace bench;
  StreamData d = Inputs();
  for (const Stream s : kStreams) {
    alignas(16) std::uint8_t start[108], end[108];
    NativeStart(s, &d, start);
    const std::int64_t ps =
        PicosecondsEach(s, 5, [&](long passes) { NativeRun(s, &d, passes, start, end); });
    std::printf("x87 %s %lld\n", NameOf(s), static_cast<long long>(ps));
  }
  return 0;
}
