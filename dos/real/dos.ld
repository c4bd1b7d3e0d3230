/* A small-model DOS program: code in one segment from offset 0, data,
   bss and stack in a second one (DS = SS = ES), each at most 64 KB. The
   output starts with the 32-byte MZ header made from the layout below,
   so that objcopy -O binary gives the .EXE itself. The data segment's
   first 16 bytes hold nothing, so that no object lies at the null
   pointer's offset. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x2000;  /* a run of the lister uses at most about 4.5 KB */
/* A program whose deepest run needs less may link with a stack of its
   own size (--defsym=PROGRAM_STACK_SIZE=...), and then needs less free
   memory. */
PROVIDE(PROGRAM_STACK_SIZE = STACK_SIZE);
HEADER_SIZE = 32;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                              /* "MZ" */
    SHORT(__file_size % 512)                   /* bytes in the last page */
    SHORT((__file_size + 511) / 512)           /* pages in the file */
    SHORT(0)                                   /* relocation entries */
    SHORT(HEADER_SIZE / 16)                    /* header paragraphs */
    SHORT(__extra_paragraphs)                  /* least memory beyond the image */
    SHORT(__extra_paragraphs)                  /* most memory: the rest stays free */
    SHORT(__data_paragraph)                    /* SS, relative to the image */
    SHORT(__stack_top)                         /* SP */
    SHORT(0)                                   /* checksum */
    SHORT(_start)                              /* IP */
    SHORT(0)                                   /* CS, relative to the image */
    SHORT(0x1C)                                /* relocation table offset */
    SHORT(0)                                   /* overlay number */
    LONG(0)
  }

  .text 0 : AT(HEADER_SIZE)
  {
    KEEP(*(.start))
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __data_lma = HEADER_SIZE + ALIGN(__code_size, 16);
  __data_paragraph = (__data_lma - HEADER_SIZE) / 16;

  .data 0 : AT(__data_lma)
  {
    BYTE(0)
    . = 16;
    *(.rodata .rodata.*)
    *(.data.rel.ro .data.rel.ro.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) SORT_BY_INIT_PRIORITY(.ctors.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_size = SIZEOF(.data);
  __file_size = __data_lma + __data_size;

  .bss __data_size (NOLOAD) : AT(__file_size)
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
    . += PROGRAM_STACK_SIZE;
    __stack_top = .;
  }
  __extra_paragraphs = (__stack_top - __data_size + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }

  ASSERT(__code_size <= 0x10000, "the code does not fit in one 64 KB segment")
  ASSERT(__stack_top <= 0xFFF0, "data, bss and stack do not fit in one 64 KB segment")
}
