; BLINKBIT.COM <file>: writes the video BIOS's copy of the mode control
; register (BIOS data 0040:0065) to <file>, one byte: its bit 5 is set
; while attribute bit 7 blinks, clear while it brightens the background
; (iCE colours). The DOSBox cases read it before and after ADSCREEN.EXE.
        org 0x100
%include "file_argument.inc"

        create_file_argument .fail, name

        push es
        mov ax, 0x40
        mov es, ax
        mov al, [es:0x65]
        pop es
        mov [state], al
        mov ah, 0x40
        mov cx, 1
        mov dx, state
        int 0x21
        jc .fail
        mov ah, 0x3E
        int 0x21
        mov ax, 0x4C00
        int 0x21
.fail:
        mov ax, 0x4C01
        int 0x21

state:  db 0
name:   times 128 db 0
