; Start-up of a DOS program compiled with g++ -m16, small model: the code
; segment from offset 0, one data segment for data, bss and stack
; (DS = SS = ES, as the compiled code takes them to be one). Also here:
; the handlers of Ctrl-C, Ctrl-Break and critical errors, and the memory
; routines the compiler calls.
;
; The compiled code calls with 32-bit near calls (o32 call, o32 ret) and
; passes its first three arguments in EAX, EDX and ECX (-mregparm=3, which
; makes every call shorter than pushing them); EBX, ESI, EDI and EBP are
; the callee's to keep.

        bits 16
        cpu 386

        extern __bss_start, __bss_end, __stack_top
        extern __init_array_start, __init_array_end
        extern DosMain

        global _start
        global dos_psp_segment, dos_break_flag, dos_critical_code
        global dos_install_handlers, dos_restore_handlers
        global memcpy, memmove, memset, memcmp
        global dos_far_copy

        section .start progbits alloc exec nowrite align=1

; Entry from DOS: CS:IP here, SS:SP the top of the stack, DS = ES = PSP.
_start:
        ; Below a 386 the flags' bits 12-15 are stuck: all set on an
        ; 8086, all clear in real mode on a 286.
        pushf
        pop ax
        and ax, 0x0FFF
        push ax
        popf
        pushf
        pop ax
        and ax, 0xF000
        cmp ax, 0xF000
        je old_processor
        pushf
        pop ax
        or ax, 0xF000
        push ax
        popf
        pushf
        pop ax
        test ax, 0xF000
        jz old_processor

        mov bx, es                      ; the PSP
        mov ax, ss
        mov ds, ax
        mov es, ax
        mov [cs:data_segment], ax
        cld
        mov di, __bss_start
        mov cx, __bss_end
        sub cx, di
        xor al, al
        rep stosb
        mov [dos_psp_segment], bx

        ; The program keeps only the memory it uses, so that the pool can
        ; be allocated from the rest.
        mov dx, __stack_top
        add dx, 15
        shr dx, 4
        mov ax, ds
        sub ax, bx
        add dx, ax
        mov es, bx
        mov bx, dx
        mov ah, 0x4A
        int 0x21
        push ds
        pop es

        movzx esp, sp
        xor ebp, ebp
        mov si, __init_array_start
.constructors:
        cmp si, __init_array_end
        jae .run
        mov eax, [si]
        call eax
        add si, 4
        jmp .constructors
.run:
        call dword DosMain
        mov ax, 0x4CFF
        int 0x21

old_processor:
        push cs
        pop ds
        mov dx, old_processor_text
        mov ah, 0x09
        int 0x21
        mov ax, 0x4C01
        int 0x21

old_processor_text:
        db "This program needs an 80386 or later processor.", 13, 10, "$"

; The data segment, kept where the handlers can find it whatever DS
; holds when they are called.
data_segment:
        dw 0

; INT 23h (Ctrl-C seen by DOS) and INT 1Bh (Ctrl-Break seen by the BIOS):
; noted for the program to act on, the interrupted work goes on.
break_handler:
        push ds
        mov ds, [cs:data_segment]
        mov byte [dos_break_flag], 1
        pop ds
        iret

; INT 24h: every critical error is failed at once; its code (DI's low
; byte) is kept with bit 8 set, so that the failed call can report 150
; plus the code.
critical_handler:
        push ds
        push ax
        mov ds, [cs:data_segment]
        mov ax, di
        mov ah, 1
        mov [dos_critical_code], ax
        pop ax
        pop ds
        mov al, 3
        iret

; void dos_install_handlers(): takes over INT 1Bh, 23h and 24h, keeping
; the old vectors.
dos_install_handlers:
        push ebx
        push di
        push es
        mov al, 0x1B
        mov di, saved_1b
        mov dx, break_handler
        call take_vector
        mov al, 0x23
        mov di, saved_23
        mov dx, break_handler
        call take_vector
        mov al, 0x24
        mov di, saved_24
        mov dx, critical_handler
        call take_vector
        mov byte [handlers_installed], 1
        pop es
        pop di
        pop ebx
        o32 ret

; AL the vector, DI where the old one is kept, DX the new handler in CS.
take_vector:
        push ax
        mov ah, 0x35
        int 0x21                        ; ES:BX the old vector
        mov [di], bx
        mov [di + 2], es
        pop ax
        push ds
        push cs
        pop ds
        mov ah, 0x25
        int 0x21
        pop ds
        ret

; void dos_restore_handlers(): puts the kept vectors back.
dos_restore_handlers:
        push si
        cmp byte [handlers_installed], 0
        je .done
        mov byte [handlers_installed], 0
        mov al, 0x1B
        mov si, saved_1b
        call give_back_vector
        mov al, 0x23
        mov si, saved_23
        call give_back_vector
        mov al, 0x24
        mov si, saved_24
        call give_back_vector
.done:
        pop si
        o32 ret

; AL the vector, SI where the old one was kept.
give_back_vector:
        mov dx, [si]
        mov cx, [si + 2]
        push ds
        mov ds, cx
        mov ah, 0x25
        int 0x21
        pop ds
        ret

; void* memcpy(void* to, const void* from, size_t count), and memmove:
; near data lies within the one data segment, so 16-bit counts suffice.
; EAX the target, EDX the source, ECX the count.
memcpy:
memmove:
        push si
        push di
        mov di, ax
        mov si, dx
        cmp di, si
        jbe .forward
        add dx, cx
        cmp di, dx
        jae .forward
        add si, cx                      ; overlapping, the target above:
        dec si                          ; copied from the end down
        add di, cx
        dec di
        std
        rep movsb
        cld
        jmp .done
.forward:
        rep movsb
.done:
        movzx eax, ax
        pop di
        pop si
        o32 ret

; void dos_far_copy(uint32_t to, uint32_t from, uint32_t count): copies
; between any two real-mode addresses, each a segment in the high word and
; an offset in the low word (EAX the target, EDX the source); the areas do
; not overlap and the count (ECX) is at most 65535.
dos_far_copy:
        push si
        push di
        push ds
        push es
        mov di, ax
        shr eax, 16
        mov es, ax
        mov si, dx
        shr edx, 16
        mov ds, dx
        cld
        rep movsb
        pop es
        pop ds
        pop di
        pop si
        o32 ret

; void* memset(void* to, int value, size_t count): EAX, EDX, ECX.
memset:
        push di
        push ax
        mov di, ax
        mov al, dl
        rep stosb
        pop ax
        movzx eax, ax
        pop di
        o32 ret

; int memcmp(const void* a, const void* b, size_t count): EAX, EDX, ECX.
memcmp:
        push si
        push di
        mov si, ax
        mov di, dx
        xor eax, eax
        jcxz .done
        repe cmpsb
        je .done
        movzx eax, byte [si - 1]
        movzx edx, byte [di - 1]
        sub eax, edx
.done:
        pop di
        pop si
        o32 ret

        section .data
dos_psp_segment:        dw 0
dos_break_flag:         db 0
handlers_installed:     db 0
dos_critical_code:      dw 0
saved_1b:               dd 0
saved_23:               dd 0
saved_24:               dd 0

        section .note.GNU-stack noalloc noexec nowrite progbits
