; STUFFKEY.COM [C]: puts one key into the BIOS keyboard buffer, so that a
; program that waits for a key gets it at once: Enter (scan code 1Ch,
; character 0Dh), or Ctrl-C (scan code 2Eh, character 03h) when the
; command tail holds a C.
        org 0x100
        mov cx, 0x1C0D
        mov si, 0x81
.next:
        lodsb
        cmp al, 13
        je .stuff
        cmp al, 'C'
        jne .next
        mov cx, 0x2E03
.stuff:
        mov ah, 0x05
        int 0x16
        mov ax, 0x4C00
        int 0x21
