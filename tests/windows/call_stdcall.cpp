// The stack-measuring call of call_stdcall.h, in i386 assembly: the compiler
// must not be the one that pushes and pops, or it would hide a wrong count.
#include "call_stdcall.h"

// cdecl: function at 8(%ebp), slots at 12, count at 16, result at 20.
asm(R"(
    .text
    .globl _CallStdcall
_CallStdcall:
    pushl %ebp
    movl  %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl  %esp, %esi          # restored on the way out, whatever the callee did
    movl  16(%ebp), %ecx
    leal  (,%ecx,4), %ebx
    subl  %ebx, %esp
    andl  $-16, %esp          # 16-byte aligned at the call
    addl  %ebx, %esp
    movl  %esp, %edi          # the stack pointer before the pushes
    movl  12(%ebp), %edx
1:  testl %ecx, %ecx
    jz    2f
    decl  %ecx
    pushl (%edx,%ecx,4)
    jmp   1b
2:  call  *8(%ebp)
    movl  20(%ebp), %ecx
    movl  %eax, (%ecx)
    movl  %esp, %eax
    subl  %edi, %eax
    movl  %esi, %esp
    popl  %ebx
    popl  %edi
    popl  %esi
    popl  %ebp
    ret
)");
