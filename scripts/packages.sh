# The Debian packages each part of the work needs; sourced by the other scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ make libgtest-dev libgmock-dev qt6-base-dev
                fonts-dejavu-core fonts-liberation)
# A display where there is none, the tools the end-to-end and installation
# tests drive the program and check its files with (the accessibility bus
# and its Python client among them), pkg-config for the library's users,
# dpkg-dev and unzip to make and open the packages, Google Benchmark,
# valgrind as a subject that dies on the instructions it lacks, and nasm
# for the executors.
TEST_PACKAGES=(xvfb xauth openbox xdotool xclip x11-utils imagemagick file pkg-config dpkg-dev unzip
               desktop-file-utils appstream libbenchmark-dev x11-xserver-utils
               dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 valgrind nasm)
# The 32-bit x86 and aarch64 builds of the numeric core: cross compilers,
# qemu-user, and GoogleTest's sources to build for them.
CROSS_PACKAGES=(g++-i686-linux-gnu g++-aarch64-linux-gnu qemu-user googletest)
# The 32-bit Windows build and its tests: the mingw-w64 cross compiler,
# GoogleTest's sources, Wine (32-bit, with its own fonts), and pefile to look
# inside the built program.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 googletest wine wine32:i386 fonts-wine python3-pefile)
# The whole-PC emulators the executors run in (ctest -L emulators and
# tools/emulator-report.sh, no gate; the test command does not install them):
# DOSBox, Bochs with its SDL display (the default build has a debugger that
# waits for a command), qemu-system.
EMULATOR_PACKAGES=(dosbox bochs bochs-sdl qemu-system-x86)
# The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
