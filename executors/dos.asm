; X87EXEC.COM: the executor for DOS, in real mode, the 486's instructions
; alone. It reads the job from JOB.BIN and writes the results to RESULTS.BIN
; in the current directory, in the one record format (record.inc); frstor and
; fnsave take real mode's 94-byte image, which the host converts. #UD in the
; instruction (interrupt 6) is its outcome and the run goes on; a PC in real
; mode reports #MF through the interrupt controller, late, so the DOS
; executor reports none. Exit code: 0 done, 2 no job, 3 a file it cannot
; write.
cpu 486
bits 16
org 0x100

%include "record.inc"

start:
  mov ax, 0x3506                      ; the #UD vector, kept to put back
  int 0x21
  mov [old_ud], bx
  mov [old_ud + 2], es
  mov ax, 0x2506
  mov dx, on_invalid_opcode
  int 0x21

  mov ax, 0x3D00                      ; JOB.BIN, to read
  mov dx, job_name
  int 0x21
  jc bad_job
  mov [job], ax
  mov ah, 0x3C                        ; RESULTS.BIN, made anew
  xor cx, cx
  mov dx, results_name
  int 0x21
  jc cannot_write
  mov [results], ax

  mov dx, header
  mov cx, HEADER_BYTES
  call read_exactly
  jc bad_job
  cmp dword [header], JOB_MAGIC_LOW
  jne bad_job
  cmp dword [header + 4], JOB_MAGIC_HIGH
  jne bad_job
  cmp dword [header + 12], RECORD_BYTES
  jne bad_job
  mov dword [header + 4], RESULT_MAGIC_HIGH
  mov dx, header
  mov cx, HEADER_BYTES
  call write_all

.next:
  cmp dword [header + 8], 0
  je .done
  mov dx, record
  mov cx, RECORD_BYTES
  call read_exactly
  jc bad_job
  call run_record
  mov dx, record
  mov cx, RECORD_BYTES
  call write_all
  dec dword [header + 8]
  jmp .next
.done:
  mov ah, 0x3E
  mov bx, [results]
  int 0x21
  jc cannot_write
  mov al, 0
  jmp exit

; The record's instruction from its state, nothing else between frstor and
; fnsave. A memory form's r/m 110 is [disp16] in 16-bit addressing: [si].
run_record:
  mov word [record + REC_OUTCOME], OUTCOME_OK
  mov ax, [record + REC_INSN]
  cmp ah, 0xC0
  jae .register
  mov bl, ah
  and bl, 7
  cmp bl, 6
  jne .register
  xor ah, 6 ^ 4
.register:
  mov [instruction], ax
  mov ax, [record + REC_EFLAGS]
  and ax, ARITHMETIC_FLAGS
  or ax, 0x202
  mov si, record + REC_MEMORY
  push ax
  popf
  frstor [record + REC_IMAGE]
  jmp instruction                     ; the code just written, fetched afresh
instruction:
  db 0x90, 0x90
resume:
  fnsave [record + REC_IMAGE]
  pushf
  cmp word [record + REC_INSN], FNSTSW_AX
  jne .flags
  mov [record + REC_MEMORY], ax
.flags:
  pop ax
  mov [record + REC_EFLAGS], ax
  ret

; #UD: the outcome, and on at resume.
on_invalid_opcode:
  mov word [cs:record + REC_OUTCOME], OUTCOME_UNSUPPORTED
  push bp
  mov bp, sp
  mov word [bp + 2], resume
  pop bp
  iret

; CX bytes from the job to DX; carry set at its end or an error before them.
read_exactly:
  mov ah, 0x3F
  mov bx, [job]
  push cx
  int 0x21
  pop cx
  jc .short
  cmp ax, cx
  jne .short
  clc
  ret
.short:
  stc
  ret

; CX bytes from DX to the results, or exit 3.
write_all:
  mov ah, 0x40
  mov bx, [results]
  push cx
  int 0x21
  pop cx
  jc cannot_write
  cmp ax, cx
  jne cannot_write
  ret

bad_job:
  mov dx, bad_job_text
  mov al, 2
  jmp complain
cannot_write:
  mov dx, cannot_write_text
  mov al, 3
complain:
  push ax
  mov ah, 0x09
  int 0x21
  pop ax
exit:
  push ax
  push ds
  lds dx, [old_ud]
  mov ax, 0x2506
  int 0x21
  pop ds
  pop ax
  mov ah, 0x4C
  int 0x21

job_name: db "JOB.BIN", 0
results_name: db "RESULTS.BIN", 0
bad_job_text: db "X87EXEC: JOB.BIN is no job (no X87-JOB1 header of 256-byte records)", 13, 10, "$"
cannot_write_text: db "X87EXEC: cannot write RESULTS.BIN", 13, 10, "$"

align 4
old_ud: dd 0
job: dw 0
results: dw 0
header: times HEADER_BYTES db 0
align 16
record: times RECORD_BYTES db 0
