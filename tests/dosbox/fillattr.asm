; FILLATTR.COM <hex>: clears the 80 x 25 text screen in the attribute
; given in hexadecimal (INT 10h function 6) and puts the cursor in the top
; left corner, for the cases of a program that starts in the attribute of
; the cell under the cursor.
        org 0x100
%include "hex_argument.inc"
        read_hex_argument
        mov bh, bl
        mov ax, 0x0600
        xor cx, cx
        mov dx, 0x184F
        int 0x10
        mov ah, 0x02
        xor bh, bh
        xor dx, dx
        int 0x10
        mov ax, 0x4C00
        int 0x21
