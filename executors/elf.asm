; x87-executor-elf: a freestanding i386 Linux program, no C library, the
; 486's instructions alone (nasm refuses any later one). It reads a job on
; standard input and writes its results on standard output: for each record,
; frstor its state, run its instruction on its memory operand, fnsave the
; state after. A signal the instruction raises (SIGFPE for #MF, SIGILL for
; #UD) is the record's outcome and the run goes on with the next record.
; Exit status: 0 done, 2 a job it cannot read, 3 output it cannot write.
cpu 486
bits 32

%include "record.inc"

SYS_EXIT         equ 1
SYS_READ         equ 3
SYS_WRITE        equ 4
SYS_RT_SIGRETURN equ 173
SYS_RT_SIGACTION equ 174
SA_SIGINFO       equ 0x4
SA_RESTORER      equ 0x04000000
UCONTEXT_EIP     equ 20 + 56         ; uc_mcontext after uc_flags, uc_link, uc_stack

BASE equ 0x08048000
org BASE

elf_header:
  db 0x7F, 'ELF', 1, 1, 1, 0          ; 32-bit, little-endian, current version, System V
  times 8 db 0
  dw 2                                ; an executable
  dw 3                                ; i386
  dd 1
  dd start
  dd program_header - $$
  dd 0                                ; no sections
  dd 0
  dw elf_header_end - elf_header
  dw program_header_end - program_header
  dw 1
  dw 0, 0, 0
elf_header_end:

; One segment, readable, writable and executable: the instruction is written
; into the code.
program_header:
  dd 1                                ; loadable
  dd 0
  dd BASE
  dd BASE
  dd file_end - $$
  dd file_end - $$
  dd 7
  dd 0x1000
program_header_end:

start:
  mov ebx, 4                          ; SIGILL
  call handle
  mov ebx, 5                          ; SIGTRAP
  call handle
  mov ebx, 7                          ; SIGBUS
  call handle
  mov ebx, 8                          ; SIGFPE
  call handle
  mov ebx, 11                         ; SIGSEGV
  call handle

  mov edi, header
  mov ecx, HEADER_BYTES
  call read_exactly
  jc bad_job
  cmp dword [header], JOB_MAGIC_LOW
  jne bad_job
  cmp dword [header + 4], JOB_MAGIC_HIGH
  jne bad_job
  cmp dword [header + 12], RECORD_BYTES
  jne bad_job
  mov dword [header + 4], RESULT_MAGIC_HIGH
  mov esi, header
  mov ecx, HEADER_BYTES
  call write_all

.next:
  cmp dword [header + 8], 0
  je .done
  mov edi, record
  mov ecx, RECORD_BYTES
  call read_exactly
  jc short_job
  call run_record
  mov esi, record
  mov ecx, RECORD_BYTES
  call write_all
  dec dword [header + 8]
  jmp .next
.done:
  xor ebx, ebx
  jmp exit

; The record's instruction from its state. Nothing between frstor and fnsave
; but the instruction: an exception it leaves pending is saved by the no-wait
; fnsave, which also resets the unit, and the next frstor loads a fresh state.
run_record:
  mov word [record + REC_OUTCOME], OUTCOME_OK
  mov ax, [record + REC_INSN]
  mov [instruction], ax
  movzx eax, word [record + REC_EFLAGS]
  and eax, ARITHMETIC_FLAGS
  or eax, 0x202
  mov esi, record + REC_MEMORY
  push eax
  popfd
  frstor [record + REC_IMAGE]
  jmp instruction                     ; the code just written, fetched afresh
instruction:
  db 0x90, 0x90
resume:
  fnsave [record + REC_IMAGE]
  pushfd
  cmp word [record + REC_INSN], FNSTSW_AX
  jne .flags
  mov [record + REC_MEMORY], ax
.flags:
  pop eax
  mov [record + REC_EFLAGS], ax
  ret

; A signal inside the instruction: its outcome, and on at resume, where
; fnsave saves the state as the signal left it.
on_signal:
  mov eax, [esp + 4]
  mov ecx, OUTCOME_FAULT
  cmp eax, 8
  je .outcome
  mov ecx, OUTCOME_UNSUPPORTED
  cmp eax, 4
  je .outcome
  mov ecx, eax
  shl ecx, 8
  or ecx, OUTCOME_OTHER
.outcome:
  mov [record + REC_OUTCOME], cx
  mov edx, [esp + 12]
  mov dword [edx + UCONTEXT_EIP], resume
  ret
restore:
  mov eax, SYS_RT_SIGRETURN
  int 0x80

; The handler for signal EBX.
handle:
  mov eax, SYS_RT_SIGACTION
  mov ecx, action
  xor edx, edx
  mov esi, 8
  int 0x80
  ret

; ECX bytes from standard input to EDI; carry set at the end of the input
; or an error before them.
read_exactly:
  mov eax, SYS_READ
  xor ebx, ebx
  push ecx
  mov edx, ecx
  mov ecx, edi
  int 0x80
  pop ecx
  test eax, eax
  jle .short
  add edi, eax
  sub ecx, eax
  jnz read_exactly
  clc
  ret
.short:
  stc
  ret

; ECX bytes from ESI to standard output, or exit 3.
write_all:
  mov eax, SYS_WRITE
  mov ebx, 1
  push ecx
  mov edx, ecx
  mov ecx, esi
  int 0x80
  pop ecx
  test eax, eax
  jle .failed
  add esi, eax
  sub ecx, eax
  jnz write_all
  ret
.failed:
  mov ebx, 3
  jmp exit

bad_job:
  mov esi, bad_job_text
  mov ecx, bad_job_text_end - bad_job_text
  jmp complain
short_job:
  mov esi, short_job_text
  mov ecx, short_job_text_end - short_job_text
complain:
  mov eax, SYS_WRITE
  mov ebx, 2
  mov edx, ecx
  mov ecx, esi
  int 0x80
  mov ebx, 2
exit:
  mov eax, SYS_EXIT
  int 0x80

bad_job_text: db "x87-executor: standard input is no job (no X87-JOB1 header of 256-byte records)", 10
bad_job_text_end:
short_job_text: db "x87-executor: the job ends before the records its header counts", 10
short_job_text_end:

align 4
action:
  dd on_signal
  dd SA_SIGINFO | SA_RESTORER
  dd restore
  dd 0, 0

header: times HEADER_BYTES db 0
align 16
record: times RECORD_BYTES db 0
file_end:
