; SCRDUMP.COM <file>: writes the shown text page to <file> as the PC holds
; it, a character byte and an attribute byte for each cell, row by row,
; then the cursor's column and row (BIOS data 0040:0050). The DOSBox
; cases compare it with the in-memory screen of the host build.
        org 0x100
%include "file_argument.inc"

        create_file_argument .fail, name

        push ds
        mov ax, 0x40
        mov es, ax
        mov al, [es:0x84]               ; rows - 1, 0 before EGA
        or al, al
        jnz .rows
        mov al, 24
.rows:
        inc al
        mul byte [es:0x4A]              ; columns
        shl ax, 1
        mov cx, ax
        mov dx, [es:0x4E]               ; the shown page's offset
        mov ax, 0xB800
        cmp byte [es:0x49], 7
        jne .colour
        mov ax, 0xB000
.colour:
        mov ds, ax
        mov ah, 0x40
        int 0x21
        pop ds
        jc .fail

        mov ax, [es:0x50]               ; column, then row, of page 0
        mov [cursor], ax
        mov ah, 0x40
        mov cx, 2
        mov dx, cursor
        int 0x21
        jc .fail
        mov ah, 0x3E
        int 0x21
        mov ax, 0x4C00
        int 0x21
.fail:
        mov ax, 0x4C01
        int 0x21

cursor: dw 0
name:   times 128 db 0
