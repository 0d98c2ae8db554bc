; VXLOAD.COM: runs the DOS program named on its command line through DOS's EXEC, whatever
; the program file's extension, and ends with that program's return code. The hand-off
; uses it for a program whose name COMMAND.COM will not run (such as PLUMAX2.CHN).
;
;     VXLOAD path
;
; The program gets the environment of VXLOAD, an empty command tail and the default file
; control blocks. When the name is missing or EXEC fails, a line goes to standard error
; and VXLOAD ends with return code 255.
;
; Built with: nasm -f bin -o VXLOAD.COM vxload.asm

bits 16
org 100h

start:
        mov     sp, stack_top
        ; A .COM program owns all free memory: keep what the image and its stack need, so
        ; that EXEC has room for the program.
        mov     bx, (image_end - $$ + 100h + 15) / 16
        mov     ah, 4Ah                 ; ES is the program's segment at entry
        int     21h
        jc      failed

        ; The name: the first word of the command tail at 81h (length byte at 80h).
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        mov     di, path
.blanks:
        jcxz    .named
        lodsb
        dec     cx
        cmp     al, ' '
        je      .blanks
        cmp     al, 9
        je      .blanks
.word:
        cmp     al, 13
        je      .named
        cmp     al, ' '
        je      .named
        cmp     al, 9
        je      .named
        cmp     di, path_end
        jae     failed
        stosb
        jcxz    .named
        lodsb
        dec     cx
        jmp     .word
.named:
        cmp     di, path
        je      failed
        mov     byte [di], 0

        mov     [tail_seg], cs
        mov     [fcb1_seg], cs
        mov     [fcb2_seg], cs
        push    cs
        pop     es
        mov     bx, parameters
        mov     dx, path
        mov     ax, 4B00h
        int     21h
        ; Early DOS versions keep no registers across EXEC but CS and IP.
        cli
        mov     bx, cs
        mov     ss, bx
        mov     sp, stack_top
        sti
        mov     ds, bx
        mov     es, bx
        jc      failed

        mov     ah, 4Dh                 ; the program's return code, in AL
        int     21h
        mov     ah, 4Ch
        int     21h

failed:
        push    cs
        pop     ds
        mov     ah, 40h
        mov     bx, 2                   ; standard error
        mov     cx, message_end - message
        mov     dx, message
        int     21h
        mov     ax, 4CFFh
        int     21h

message         db      'VXLOAD: cannot run the program named on its command line', 13, 10
message_end:

parameters:
                dw      0               ; the environment of VXLOAD
                dw      empty_tail
tail_seg        dw      0
                dw      5Ch             ; the file control blocks of VXLOAD's own PSP
fcb1_seg        dw      0
                dw      6Ch
fcb2_seg        dw      0

empty_tail      db      0, 13

path            times 128 db 0
path_end        equ     $ - 1

                times 256 db 0
stack_top:
image_end:
