; VMODE.COM <hex>: sets the video mode given in hexadecimal (INT 10h
; function 0), for the cases of the programs' start in a mode they do
; not keep.
        org 0x100
%include "hex_argument.inc"
        read_hex_argument
        mov al, bl
        xor ah, ah
        int 0x10
        mov ax, 0x4C00
        int 0x21
