; VMODE.COM <hex>: sets the video mode given in hexadecimal (INT 10h
; function 0), for the cases of the programs' start in a mode they do
; not keep.
        org 0x100
        mov si, 0x81
        xor bx, bx
.next:
        lodsb
        cmp al, ' '
        je .next
        cmp al, 13
        je .set
        or al, 0x20                     ; a to f in either case
        sub al, '0'
        cmp al, 9
        jbe .digit
        sub al, 'a' - '0' - 10
.digit:
        shl bl, 4
        or bl, al
        jmp .next
.set:
        mov al, bl
        xor ah, ah
        int 0x10
        mov ax, 0x4C00
        int 0x21
