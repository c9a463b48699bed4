; x87-executor.img: the executor for a bare PC, the 486's instructions alone.
; The boot sector loads the rest through the BIOS, enters 32-bit protected
; mode (CR0.NE set, so that #MF is exception 16) and reads the job from the
; disk at sector JOB_LBA by ATA PIO; each record runs as in the other
; executors, any exception in the instruction is its outcome, and the
; results are written back over the job. Progress and faults go to COM1;
; the end to qemu's isa-debug-exit port (exit status 1 done, 5 no job, 7 a
; disk fault or an exception outside an instruction) and to Bochs's shutdown
; port, then the processor halts.
cpu 486

%include "record.inc"

BODY_SECTORS equ 15                 ; after the boot sector, 7.5 KB
JOB_LBA      equ 64                 ; where the host puts the job
JOB_ADDRESS  equ 0x100000           ; where it is read to: above the first megabyte
JOB_LIMIT    equ 0x3F00000          ; 63 MB of job, in a PC of 64 MB or more
STACK_TOP    equ 0x7C00
COM1         equ 0x3F8
ATA          equ 0x1F0
CODE_SELECTOR equ 0x08
DATA_SELECTOR equ 0x10

bits 16
org 0x7C00

boot:
  cli
  xor ax, ax
  mov ds, ax
  mov es, ax
  mov ss, ax
  mov sp, STACK_TOP
  mov si, disk_address_packet         ; the body, by the BIOS's LBA read
  mov ah, 0x42
  int 0x13
  jc .stuck
  in al, 0x92                         ; the A20 line, by the fast gate
  or al, 2
  and al, 0xFE
  out 0x92, al
  lgdt [gdt_descriptor]
  mov eax, cr0
  and eax, ~0xC                       ; no EM, no TS: the x87 runs
  or eax, 0x23                        ; PE, MP, NE
  mov cr0, eax
  jmp CODE_SELECTOR:protected
.stuck:
  hlt
  jmp .stuck

disk_address_packet:
  db 0x10, 0
  dw BODY_SECTORS
  dw 0x7E00, 0
  dd 1, 0

align 8
gdt:
  dq 0
  dq 0x00CF9A000000FFFF               ; code: flat 4 GB, 32-bit
  dq 0x00CF92000000FFFF               ; data: flat 4 GB
gdt_end:
gdt_descriptor:
  dw gdt_end - gdt - 1
  dd gdt

times 510 - ($ - $$) db 0
dw 0xAA55

bits 32
protected:
  mov ax, DATA_SELECTOR
  mov ds, ax
  mov es, ax
  mov ss, ax
  mov fs, ax
  mov gs, ax
  mov esp, STACK_TOP
  call set_up_idt
  call set_up_serial
  fninit
  mov esi, banner
  call print

  mov eax, JOB_LBA                    ; the header, in the job's first sector
  mov ecx, 1
  mov edi, JOB_ADDRESS
  call ata_read
  cmp dword [JOB_ADDRESS], JOB_MAGIC_LOW
  jne bad_job
  cmp dword [JOB_ADDRESS + 4], JOB_MAGIC_HIGH
  jne bad_job
  cmp dword [JOB_ADDRESS + 12], RECORD_BYTES
  jne bad_job
  mov eax, [JOB_ADDRESS + 8]
  cmp eax, JOB_LIMIT / RECORD_BYTES
  ja bad_job
  mov [count], eax
  call print_number
  mov esi, records_text
  call print
  mov eax, [count]                    ; the sectors the job fills
  shl eax, 8
  add eax, HEADER_BYTES + 511
  shr eax, 9
  mov [sectors], eax
  mov ecx, eax
  mov eax, JOB_LBA
  mov edi, JOB_ADDRESS
  call ata_read

  mov ebx, JOB_ADDRESS + HEADER_BYTES
  xor ebp, ebp                        ; the record's number
.next:
  cmp ebp, [count]
  je .done
  call run_record
  cmp byte [ebx + REC_OUTCOME], OUTCOME_OTHER
  jne .progress
  call report_exception
.progress:
  inc ebp
  test ebp, 1023
  jnz .on
  mov al, '.'
  call put
.on:
  add ebx, RECORD_BYTES
  jmp .next
.done:
  mov dword [JOB_ADDRESS + 4], RESULT_MAGIC_HIGH
  mov eax, JOB_LBA
  mov ecx, [sectors]
  mov esi, JOB_ADDRESS
  call ata_write
  mov esi, done_text
  call print
  mov al, 0
  jmp finish

; The record at EBX: its instruction from its state, nothing else between
; frstor and fnsave. Interrupts stay off.
run_record:
  mov word [ebx + REC_OUTCOME], OUTCOME_OK
  mov ax, [ebx + REC_INSN]
  mov [instruction], ax
  movzx eax, word [ebx + REC_EFLAGS]
  and eax, ARITHMETIC_FLAGS
  or eax, 2
  lea esi, [ebx + REC_MEMORY]
  mov [saved_esp], esp
  mov byte [running], 1
  push eax
  popfd
  frstor [ebx + REC_IMAGE]
  jmp instruction                     ; the code just written, fetched afresh
instruction:
  db 0x90, 0x90
resume:
  fnsave [ebx + REC_IMAGE]
  pushfd
  mov byte [running], 0
  cmp word [ebx + REC_INSN], FNSTSW_AX
  jne .flags
  mov [ebx + REC_MEMORY], ax
.flags:
  pop eax
  mov [ebx + REC_EFLAGS], ax
  ret

; Every exception comes here with its vector on the stack. In the
; instruction it is the record's outcome (#MF 16, #UD 6, any other with its
; vector), and the run goes on at resume with the stack as it was; anywhere
; else it is the executor's own fault, reported, and the end.
exception:
  pop eax
  cmp byte [running], 0
  je .own
  mov esp, [saved_esp]
  mov cx, OUTCOME_FAULT
  cmp al, 16
  je .outcome
  mov cx, OUTCOME_UNSUPPORTED
  cmp al, 6
  je .outcome
  mov ch, al
  mov cl, OUTCOME_OTHER
.outcome:
  mov [ebx + REC_OUTCOME], cx
  jmp resume
.own:
  push eax
  mov esi, own_fault_text
  call print
  pop eax
  call print_number
  mov esi, newline
  call print
  mov al, 3
  jmp finish

; "record N: exception V" for the record at EBX, number EBP.
report_exception:
  mov esi, record_text
  call print
  lea eax, [ebp + 1]
  call print_number
  mov esi, exception_text
  call print
  movzx eax, byte [ebx + REC_OUTCOME + 1]
  call print_number
  mov esi, newline
  jmp print

; An interrupt gate for each of the 32 exceptions, to its stub.
set_up_idt:
  mov edi, idt
  mov eax, stubs
  mov ecx, 32
.gate:
  mov [edi], ax
  mov word [edi + 2], CODE_SELECTOR
  mov word [edi + 4], 0x8E00
  mov edx, eax
  shr edx, 16
  mov [edi + 6], dx
  add edi, 8
  add eax, STUB_BYTES
  loop .gate
  lidt [idt_descriptor]
  ret

%assign vector 0
align 16, int3
stubs:
%rep 32
  push dword vector
  jmp exception
  align 16, int3
%assign vector vector + 1
%endrep
STUB_BYTES equ 16

; COM1 at 115200 bits a second, 8N1, no interrupts.
set_up_serial:
  mov dx, COM1 + 1
  xor al, al
  out dx, al
  mov dx, COM1 + 3
  mov al, 0x80
  out dx, al
  mov dx, COM1
  mov al, 1
  out dx, al
  mov dx, COM1 + 1
  xor al, al
  out dx, al
  mov dx, COM1 + 3
  mov al, 3
  out dx, al
  ret

; AL to COM1, once it can take it.
put:
  push edx
  push eax
  mov dx, COM1 + 5
.wait:
  in al, dx
  test al, 0x20
  jz .wait
  pop eax
  mov dx, COM1
  out dx, al
  pop edx
  ret

; The text at ESI, to its 0.
print:
  lodsb
  test al, al
  jz .end
  call put
  jmp print
.end:
  ret

; EAX in decimal.
print_number:
  mov edi, number_end
  mov ecx, 10
.digit:
  xor edx, edx
  div ecx
  add dl, '0'
  dec edi
  mov [edi], dl
  test eax, eax
  jnz .digit
  mov esi, edi
  jmp print

; The drive's status once it is not busy; a fault ends the run.
ata_ready:
  mov dx, ATA + 7
.wait:
  in al, dx
  test al, 0x80
  jnz .wait
  test al, 0x21                       ; ERR, DF
  jnz disk_fault
  ret

; ECX sectors from LBA EAX, in commands of 128 sectors at most: the command
; in ata_command, each sector moved by ata_move (ata_in or ata_out).
ata_transfer:
  push ecx
  cmp ecx, 128
  jbe .count
  mov ecx, 128
.count:
  push eax
  push ecx
  call ata_ready
  mov dx, ATA + 6
  mov eax, [esp + 4]
  shr eax, 24
  and al, 0x0F
  or al, 0xE0
  out dx, al
  mov dx, ATA + 2
  mov al, cl
  out dx, al
  mov eax, [esp + 4]
  mov dx, ATA + 3
  out dx, al
  shr eax, 8
  mov dx, ATA + 4
  out dx, al
  shr eax, 8
  mov dx, ATA + 5
  out dx, al
  mov dx, ATA + 7
  mov al, [ata_command]
  out dx, al
  pop ecx
.sector:
  push ecx
  call ata_ready
  test al, 0x08                       ; DRQ
  jz disk_fault
  mov dx, ATA
  mov ecx, 256
  call [ata_move]
  pop ecx
  loop .sector
  call ata_ready
  pop eax
  pop ecx
  sub ecx, 128
  jbe .end
  add eax, 128
  jmp ata_transfer
.end:
  ret

ata_in:
  rep insw
  ret
ata_out:
  rep outsw
  ret

; ECX sectors from LBA EAX to EDI.
ata_read:
  mov byte [ata_command], 0x20
  mov dword [ata_move], ata_in
  jmp ata_transfer

; ECX sectors from ESI to LBA EAX, then the drive's cache flushed.
ata_write:
  mov byte [ata_command], 0x30
  mov dword [ata_move], ata_out
  call ata_transfer
  mov dx, ATA + 7
  mov al, 0xE7
  out dx, al
  jmp ata_ready

bad_job:
  mov esi, bad_job_text
  call print
  mov al, 2
  jmp finish
disk_fault:
  mov esi, disk_fault_text
  call print
  mov al, 3

; The end, with the status in AL: qemu's isa-debug-exit, Bochs's shutdown
; port, then a halt where neither is there.
finish:
  mov dx, 0xF4
  out dx, al
  mov dx, 0x8900
  mov esi, shutdown
  mov ecx, 8
  rep outsb
.halt:
  cli
  hlt
  jmp .halt

banner: db "x87-executor: ", 0
records_text: db " records", 13, 10, 0
done_text: db 13, 10, "x87-executor: done", 13, 10, 0
record_text: db "x87-executor: record ", 0
exception_text: db ": exception ", 0
own_fault_text: db "x87-executor: exception outside an instruction: ", 0
bad_job_text: db "x87-executor: the disk holds no job at sector 64 (no X87-JOB1 header of 256-byte records)", 13, 10, 0
disk_fault_text: db "x87-executor: the disk reports a fault", 13, 10, 0
newline: db 13, 10, 0
shutdown: db "Shutdown"

align 4
count: dd 0
sectors: dd 0
saved_esp: dd 0
ata_move: dd 0
ata_command: db 0
running: db 0
number: times 10 db 0
number_end: db 0
align 8
idt_descriptor:
  dw 32 * 8 - 1
  dd idt
idt: times 32 * 8 db 0

times 512 * (1 + BODY_SECTORS) - ($ - $$) db 0
