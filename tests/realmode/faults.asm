; The faults the real-mode check must catch, one .COM for each, chosen by
; FAULT when assembling (nasm -DFAULT=<name>); with FAULT=NONE the same
; program does the same work without a fault and ends with exit code 0.
; A real 386 stops FARBYTE, FARWORD and FARCODE with a fault, where
; DOSBox runs the first two to a normal end. STRING32 is refused as a
; hazard: a string instruction with 32-bit addresses takes ESI, EDI and
; ECX whole, and faults as soon as their high halves are not zero. The
; last two are faults of the program: writes to memory it does not own.
        org 0x100

%define NONE 0
%define FARBYTE 1       ; a byte at 32-bit offset 10000h
%define FARWORD 2       ; a word at offset FFFFh: its second byte is past the end
%define FARCODE 3       ; a 32-bit return to offset 10000h
%define STRING32 4      ; a string instruction with 32-bit addresses
%define FOREIGN 5       ; a write into the interrupt vectors, not the program's
%define STRADDLE 6      ; a word whose second byte is past the program's memory

        mov ebx, 0xFFF0
        mov al, [ebx]                   ; near the end: still within the limit
%if FAULT == FARBYTE
        mov al, [ebx + 0x10]
%elif FAULT == FARWORD
        mov ax, [ebx + 0x0F]
%elif FAULT == FARCODE
        push dword 0x10000
        o32 ret
%elif FAULT == STRING32
        xor esi, esi
        a32 lodsb
%elif FAULT == FOREIGN
        xor ax, ax
        mov es, ax
        mov [es:0x200], ax
%elif FAULT == STRADDLE
        mov ax, 0x9FFF                  ; a .COM program owns all up to A000:0000
        mov es, ax
        mov [es:0x0F], ax
%endif
        mov ax, 0x4C00
        int 0x21
