; STUFFKEY.COM: puts one key, Enter (scan code 1Ch, character 0Dh), into
; the BIOS keyboard buffer, so that a program that waits for a key gets
; it at once.
        org 0x100
        mov ah, 0x05
        mov cx, 0x1C0D
        int 0x16
        mov ax, 0x4C00
        int 0x21
