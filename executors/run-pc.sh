#!/bin/sh
# Runs the bare-PC executor under qemu-system or Bochs, headless: the job from
# standard input is written onto a copy of the disk image at sector 64, the
# PC boots it, and the results it wrote back there go to standard output.
# COM1 is kept in a file, shown when the run fails. A time bound
# (PC_SECONDS, 300 by default) ends a stuck run.
# usage: run-pc.sh qemu-486|qemu-pentium|bochs x87-executor.img < job > results
set -eu
emulator=$1 image=$2
seconds=${PC_SECONDS:-300}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/job"
# The records the job counts, from its header: what to read back.
count=$(od -An -tu4 -j8 -N4 "$dir/job" | tr -d ' ')
bytes=$((16 + 256 * count))
cp "$image" "$dir/disk"
dd if="$dir/job" of="$dir/disk" bs=512 seek=64 conv=notrunc status=none
# Whole cylinders of 16 heads and 63 sectors, as Bochs's flat disk wants.
cylinder=$((16 * 63 * 512))
size=$(wc -c < "$dir/disk")
cylinders=$(((size + cylinder - 1) / cylinder))
truncate -s $((cylinders * cylinder)) "$dir/disk"

status=0
case $emulator in
  qemu-486|qemu-pentium)
    timeout "$seconds" qemu-system-i386 -cpu "${emulator#qemu-}" -m 64 -display none -no-reboot \
      -monitor none -drive "file=$dir/disk,format=raw,if=ide,index=0" -serial "file:$dir/com1" \
      -device isa-debug-exit,iobase=0xf4,iosize=0x04 > "$dir/log" 2>&1 || status=$?
    # isa-debug-exit: 1 is the executor's 0.
    [ "$status" -eq 1 ] && status=0
    ;;
  bochs)
    cat > "$dir/bochsrc" <<RC
megs: 64
cpu: model=core2_penryn_t9600
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/bochs/VGABIOS-lgpl-latest
ata0: enabled=1, ioaddr1=0x1f0, ioaddr2=0x3f0, irq=14
ata0-master: type=disk, path="$dir/disk", mode=flat, cylinders=$cylinders, heads=16, spt=63
boot: disk
com1: enabled=1, mode=file, dev="$dir/com1"
display_library: sdl2
clock: sync=none
log: $dir/log
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
RC
    # Debian's Bochs has its debugger: "c" starts the PC.
    echo c > "$dir/commands"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$seconds" \
      bochs -q -f "$dir/bochsrc" -rc "$dir/commands" > "$dir/console" 2>&1 || status=$?
    ;;
  *)
    echo "run-pc.sh: no emulator '$emulator' (qemu-486, qemu-pentium or bochs)" >&2
    exit 2
    ;;
esac
results=$(dd if="$dir/disk" bs=512 skip=64 count=1 status=none | head -c 8)
if [ "$results" != "X87-RES1" ]; then
  [ "$status" -eq 124 ] && echo "run-pc.sh: $emulator took longer than $seconds s" >&2
  echo "run-pc.sh: $emulator wrote no results (exit $status); COM1 said:" >&2
  cat "$dir/com1" >&2 2>/dev/null || true
  exit 1
fi
tail -c +$((64 * 512 + 1)) "$dir/disk" | head -c "$bytes"
