"""A DOS .EXE or .COM run the way a real 386 in real mode would take it.

DOSBox and the emulator below both let a 32-bit effective address reach
past a segment's 64 KB, which a real 386 refuses with a fault. So every
executed instruction is decoded (capstone) and, before it runs, each of its
memory operands has its effective address computed from the registers:
the run fails when an access reaches past offset 0xFFFF, when the
instruction pointer leaves the first 64 KB of its segment, when a string
instruction uses 32-bit addresses (ESI/EDI/ECX), and when the program
writes to memory it does not own (its memory block, the blocks DOS gave
it, and the text page on the screen). The lowest stack pointer and the
highest effective address are reported.

DOS and the BIOS are played here, only as far as the programs call them:
files on one drive C: that a host folder holds, the environment and
command tail, memory blocks, the interrupt vectors, the date, the text
screen in modes 0, 1, 3 and 7 and a keyboard buffer. The video BIOS is a careless one:
it leaves changed every register it does not return.
"""

import ctypes
import datetime
import functools
import os
import struct

import capstone
from capstone import x86_const as cx
import unicorn
from unicorn import x86_const as ux

MEMORY_SIZE = 0x110000  # the first megabyte and the 64 KB above it
ENVIRONMENT_SEGMENT = 0x0800
PSP_SEGMENT = 0x1000
MEMORY_TOP_SEGMENT = 0xA000
BIOS_DATA = 0x400
STEP_LIMIT = 200_000_000

STRING_INSTRUCTIONS = {
    getattr(cx, "X86_INS_" + name + size)
    for name in ("MOVS", "STOS", "LODS", "CMPS", "SCAS", "INS", "OUTS")
    for size in ("B", "W", "D")
}
NO_ACCESS = {cx.X86_INS_LEA, cx.X86_INS_NOP}
GENERAL = ["eax", "ebx", "ecx", "edx", "esi", "edi", "ebp", "esp"]
WORDS = ["ax", "bx", "cx", "dx", "si", "di", "bp", "sp"]


def _register_map():
    """capstone's register numbers to unicorn's, with a mask for the width."""
    mapping = {}
    for name in GENERAL + WORDS:
        mask = 0xFFFFFFFF if name.startswith("e") else 0xFFFF
        mapping[getattr(cx, "X86_REG_" + name.upper())] = (
            getattr(ux, "UC_X86_REG_" + name.upper()), mask)
    return mapping


REGISTERS = _register_map()

# DOS error codes.
FILE_NOT_FOUND = 2
PATH_NOT_FOUND = 3
TOO_MANY_FILES = 4
ACCESS_DENIED = 5
INVALID_HANDLE = 6
NOT_ENOUGH_MEMORY = 8
INVALID_FUNCTION = 1
FILE_EXISTS = 80

VIDEO_MODES = {0: (0xB800, 40), 1: (0xB800, 40), 3: (0xB800, 80), 7: (0xB000, 80)}
ROWS = 25


class Fault(Exception):
    """What a real machine would not have done, with the place it happened."""


class Outcome:
    def __init__(self):
        self.exit_code = None
        self.output = bytearray()  # what went to standard output and error
        self.faults = []
        self.steps = 0
        self.lowest_sp = 0xFFFF
        self.initial_sp = 0
        self.highest_address = 0
        self.screen = b""  # characters and attributes, row by row, then the cursor
        self.blinking = True  # attribute bit 7 blinks at the end (INT 10h AX=1003h)
        self.intensity_set = False  # it was set to brighten backgrounds at some moment

    def figures(self):
        return ("steps %d, lowest SP 0x%04X (%d bytes below the first), "
                "highest effective address 0x%04X, exit code %s"
                % (self.steps, self.lowest_sp, self.initial_sp - self.lowest_sp,
                   self.highest_address, self.exit_code))

    def report(self):
        return "\n".join([self.figures()] + ["FAULT: " + fault for fault in self.faults])


class DosFile:
    def __init__(self, path, handle, writable):
        self.path = path
        self.file = handle
        self.writable = writable


class Machine:
    """One program on one machine: `drive` is the host folder that is C:,
    `directory` the current one on it ("\\CASE"), `environment` a list of
    "NAME=value" strings, `keys` the BIOS key words waiting; with
    `free_paragraphs` given, DOS has only that much memory beyond what the
    .EXE file asks for at least; with `free_kb` given, that many KB are
    free for the program from the header of its memory block on, as DOS
    tells a program's free conventional memory (a program that does not
    fit is not started). The screen starts blank in `attribute`, the cursor
    at the start of row `cursor_row`."""

    def __init__(self, program, arguments, drive, directory="", environment=(),
                 video_mode=3, keys=(0x1C0D,), redirected_output=True, free_paragraphs=None,
                 free_kb=None, attribute=0x07, cursor_row=0):
        self.drive = drive
        self.directory = directory.strip("\\").upper()
        self.outcome = Outcome()
        self.keys = list(keys)
        self.redirected_output = redirected_output
        self.blocks = {}  # segment -> paragraphs
        self.attributes = {}
        self.decoded = {}
        self.pending_sp = False
        self.at = 0
        self.uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
        self.uc.mem_map(0, MEMORY_SIZE)
        self.md = capstone.Cs(capstone.CS_ARCH_X86, capstone.CS_MODE_16)
        self.md.detail = True
        # Registers are read before most instructions: straight from the
        # library (as Debian's python3-unicorn 2.0 binds it), without the
        # binding's checks for the wide registers.
        self.value = ctypes.c_uint64()
        self.value_ref = ctypes.byref(self.value)
        self.read_register = functools.partial(unicorn.unicorn._uc.uc_reg_read, self.uc._uch)
        self.write_hooks = []
        self.free_paragraphs = free_paragraphs
        self.memory_top = MEMORY_TOP_SEGMENT
        if free_kb is not None:
            self.memory_top = min(PSP_SEGMENT - 1 + free_kb * 64, MEMORY_TOP_SEGMENT)
        self._set_video_mode(video_mode)
        segment, columns = VIDEO_MODES[video_mode]
        self.uc.mem_write(segment * 16, bytes([0x20, attribute]) * (columns * ROWS))
        self.cursor = (cursor_row, 0)
        self.too_big = False
        self._set_up_environment(environment, program)
        self._load(program, arguments)
        self.uc.hook_add(unicorn.UC_HOOK_CODE, self._step)
        self.uc.hook_add(unicorn.UC_HOOK_INTR, self._interrupt)
        self._guard_writes()

    # -- set-up ----------------------------------------------------------

    def _set_video_mode(self, mode):
        """The mode set as the BIOS sets it: the page cleared to blanks in 07
        (as DOS's CLS also leaves it), the cursor home."""
        segment, columns = VIDEO_MODES[mode]
        self.video_mode = mode
        self.cursor = (0, 0)
        self.uc.mem_write(segment * 16, b"\x20\x07" * (columns * ROWS))
        self.uc.mem_write(BIOS_DATA + 0x49, bytes([mode]))
        self.uc.mem_write(BIOS_DATA + 0x4A, struct.pack("<HH", columns, columns * ROWS * 2))
        self.uc.mem_write(BIOS_DATA + 0x4E, struct.pack("<H", 0))
        self.uc.mem_write(BIOS_DATA + 0x84, bytes([ROWS - 1]))
        self.uc.mem_write(BIOS_DATA + 0x65, bytes([0x29]))  # mode control: bit 5, blink

    def _set_up_environment(self, environment, program):
        block = b"".join(v.encode("latin-1") + b"\0" for v in environment) + b"\0"
        name = b"C:\\" + os.path.basename(program).upper().encode() + b"\0"
        block += struct.pack("<H", 1) + name
        self.uc.mem_write(ENVIRONMENT_SEGMENT * 16, block)
        self.environment_paragraphs = (len(block) + 15) // 16

    def _load(self, program, arguments):
        with open(program, "rb") as f:
            image = f.read()
        psp = bytearray(256)
        psp[0:2] = b"\xCD\x20"
        psp[0x18:0x2C] = bytes([1, 1, 1, 0, 2]) + b"\xFF" * 15
        psp[0x2C:0x2E] = struct.pack("<H", ENVIRONMENT_SEGMENT)
        psp[0x32:0x38] = struct.pack("<HHH", 20, 0x18, PSP_SEGMENT)
        tail = b"".join(b" " + a.encode("latin-1") for a in arguments)[:126]
        psp[0x80] = len(tail)
        psp[0x81:0x81 + len(tail) + 1] = tail + b"\r"
        self.uc.mem_write(PSP_SEGMENT * 16, bytes(psp))
        self.handles = {0: "CON", 1: "OUT" if self.redirected_output else "CON", 2: "CON",
                        3: "AUX", 4: "PRN"}
        load = PSP_SEGMENT + 16
        if image[:2] == b"MZ":
            (last, pages, _, header, minimum, maximum, ss, sp, _, ip, cs) = struct.unpack(
                "<11H", image[2:24])
            size = pages * 512 - (512 - last if last else 0) - header * 16
            self.uc.mem_write(load * 16, image[header * 16:header * 16 + size])
            if self.free_paragraphs is not None:
                self.memory_top = (PSP_SEGMENT + 16 + (size + 15) // 16 + minimum
                                   + self.free_paragraphs)
            paragraphs = 16 + (size + 15) // 16 + max(minimum, min(maximum, 0xFFFF))
            self.too_big = 16 + (size + 15) // 16 + minimum > self.memory_top - PSP_SEGMENT
            paragraphs = min(paragraphs, self.memory_top - PSP_SEGMENT)
            registers = {"cs": load + cs, "ip": ip, "ss": load + ss, "sp": sp}
            code = ((load + cs) * 16, (load + ss) * 16 if ss > cs else (load + cs) * 16 + 0x10000)
        else:
            self.uc.mem_write(PSP_SEGMENT * 16 + 0x100, image)
            self.uc.mem_write(PSP_SEGMENT * 16 + 0xFFFE, b"\0\0")
            paragraphs = self.memory_top - PSP_SEGMENT
            registers = {"cs": PSP_SEGMENT, "ip": 0x100, "ss": PSP_SEGMENT, "sp": 0xFFFE}
            code = (PSP_SEGMENT * 16, PSP_SEGMENT * 16 + 0x10000)
        self.blocks[PSP_SEGMENT] = paragraphs
        self.uc.mem_write(PSP_SEGMENT * 16 + 2, struct.pack("<H", self.memory_top))
        uc = self.uc
        for name in ("ds", "es", "fs", "gs"):
            uc.reg_write(getattr(ux, "UC_X86_REG_" + name.upper()), PSP_SEGMENT)
        uc.reg_write(ux.UC_X86_REG_CS, registers["cs"])
        uc.reg_write(ux.UC_X86_REG_SS, registers["ss"])
        uc.reg_write(ux.UC_X86_REG_ESP, registers["sp"])
        self.start = registers["cs"] * 16 + registers["ip"]
        self.code_base = registers["cs"] * 16
        self.outcome.initial_sp = self.outcome.lowest_sp = registers["sp"]
        self.uc.hook_add(unicorn.UC_HOOK_MEM_WRITE, self._code_written, begin=code[0],
                         end=code[1] - 1)

    def _code_written(self, uc, access, address, size, value, _):
        """Bytes written where code is: what was decoded there is decoded again
        when it runs next."""
        for at in range(address - 15, address + size):
            self.decoded.pop(at, None)

    # -- memory the program owns ------------------------------------------

    def _owned(self):
        """The linear ranges the program may write, in order."""
        ranges = [(ENVIRONMENT_SEGMENT * 16,
                   (ENVIRONMENT_SEGMENT + self.environment_paragraphs) * 16)]
        ranges += [(s * 16, (s + p) * 16) for s, p in self.blocks.items()]
        segment, columns = VIDEO_MODES[self.video_mode]
        page = struct.unpack("<H", self.uc.mem_read(BIOS_DATA + 0x4E, 2))[0]
        start = segment * 16 + page
        ranges.append((start, start + columns * ROWS * 2))
        return sorted(ranges)

    def _guard_writes(self):
        """A write hook on each range the program does not own, so that only
        writes there cost a call here. Each hook starts 3 bytes early, for a
        write that starts in owned memory and ends outside it."""
        for hook in self.write_hooks:
            self.uc.hook_del(hook)
        self.write_hooks = []
        self.foreign = []
        at = 0
        for begin, end in self._owned() + [(MEMORY_SIZE, MEMORY_SIZE)]:
            if begin > at:
                self.foreign.append((at, begin))
                self.write_hooks.append(self.uc.hook_add(
                    unicorn.UC_HOOK_MEM_WRITE, self._write_near_foreign,
                    begin=max(at - 3, 0), end=begin - 1))
            at = max(at, end)

    def _write_near_foreign(self, uc, access, address, size, value, _):
        if any(address < end and begin < address + size for begin, end in self.foreign):
            self._fault("a write of %d bytes at %05X, outside the program's memory"
                        % (size, address))

    def _check_dos_buffer(self, segment, offset, count, what):
        if count == 0:
            return
        if offset + count > 0x10000:
            self._fault("%s: %d bytes at %04X:%04X pass the segment's end"
                        % (what, count, segment, offset))
        begin = segment * 16 + offset
        if not any(b <= begin and begin + count <= e for b, e in self._owned()):
            self._fault("%s: %d bytes at %04X:%04X, outside the program's memory"
                        % (what, count, segment, offset))

    # -- the instruction check ----------------------------------------------

    def _fault(self, text):
        """Ends the run at the instruction the check stands at."""
        self.outcome.faults.append("%04X:%04X %s" % (self.code_base // 16,
                                                     self.at - self.code_base, text))
        self.uc.emu_stop()

    def _decode(self, address, size):
        code = bytes(self.uc.mem_read(address, size))
        instruction = next(self.md.disasm(code, address), None)
        if instruction is None or instruction.size != size:
            raise Fault("%05X: %s is no instruction capstone reads as unicorn does"
                        % (address, code.hex()))
        text = instruction.mnemonic + " " + instruction.op_str
        if instruction.id in STRING_INSTRUCTIONS and instruction.addr_size != 2:
            raise Fault("a string instruction with 32-bit addresses: " + text)
        operands = []
        if instruction.id not in NO_ACCESS:
            for operand in instruction.operands:
                if operand.type != cx.X86_OP_MEM:
                    continue
                memory = operand.mem
                base = REGISTERS.get(memory.base) if memory.base else None
                index = REGISTERS.get(memory.index) if memory.index else None
                if (memory.base and base is None) or (memory.index and index is None):
                    raise Fault("an address this check cannot compute: " + text)
                operands.append((base, index, memory.scale, memory.disp,
                                 0xFFFF if instruction.addr_size == 2 else 0xFFFFFFFF,
                                 max(operand.size, 1), text))
        _, written = instruction.regs_access()
        moves_sp = any(r in (cx.X86_REG_SP, cx.X86_REG_ESP) for r in written)
        return tuple(operands), moves_sp

    def _step(self, uc, address, size, _):
        outcome = self.outcome
        outcome.steps += 1
        self.at = address
        if outcome.steps > STEP_LIMIT:
            self._fault("no end after %d instructions" % STEP_LIMIT)
            return
        read, value, ref = self.read_register, self.value, self.value_ref
        if self.pending_sp:
            read(ux.UC_X86_REG_SP, ref)
            sp = value.value & 0xFFFF  # the library writes only the register's width
            if sp < outcome.lowest_sp:
                outcome.lowest_sp = sp
        ip = address - self.code_base
        if not 0 <= ip <= 0xFFFF - size + 1:
            self.code_base = uc.reg_read(ux.UC_X86_REG_CS) * 16
            ip = address - self.code_base
            if not 0 <= ip <= 0xFFFF - size + 1:
                self._fault("the instruction pointer passes 0xFFFF")
                return
        plan = self.decoded.get(address)
        if plan is None:
            try:
                plan = self._decode(address, size)
            except Fault as fault:
                self._fault(str(fault))
                return
            self.decoded[address] = plan
        operands, self.pending_sp = plan
        for base, index, scale, displacement, wrap, width, text in operands:
            offset = displacement
            if base:
                read(base[0], ref)
                offset += value.value & base[1]
            if index:
                read(index[0], ref)
                offset += (value.value & index[1]) * scale
            offset &= wrap
            last = offset + width - 1
            if last > outcome.highest_address:
                outcome.highest_address = last
            if last > 0xFFFF:
                self._fault("%d bytes at offset 0x%X pass 0xFFFF: %s" % (width, offset, text))
                return

    # -- interrupts -----------------------------------------------------------

    def _interrupt(self, uc, number, _):
        handler = {0x21: self._dos, 0x10: self._video, 0x16: self._keyboard,
                   0x15: self._system, 0x2F: self._multiplex, 0x20: self._end_com}.get(number)
        if handler is None:
            self._fault("INT %02Xh, which this machine does not serve" % number)
            return
        handler(uc)
        if number == 0x10:
            self._video_leftovers()

    def _video_leftovers(self):
        """BIOSes differ in what their video services keep: some change BP,
        SI or DI, some (written for the 386) the high halves of the
        registers. Whatever a caller does not get back is left changed."""
        for name in ("ebp", "esi", "edi"):
            self._set(name, 0xDEADBEEF)
        for name in ("eax", "ebx", "ecx", "edx"):
            self._set(name, 0xDEAD0000 | (self._reg(name) & 0xFFFF))

    def _reg(self, name):
        return self.uc.reg_read(getattr(ux, "UC_X86_REG_" + name.upper()))

    def _set(self, name, value):
        self.uc.reg_write(getattr(ux, "UC_X86_REG_" + name.upper()), value)

    def _carry(self, failed, error=None):
        flags = self._reg("eflags")
        self._set("eflags", (flags | 1) if failed else (flags & ~1))
        if failed:
            self._set("ax", error)

    def _zero_flag(self, on):
        flags = self._reg("eflags")
        self._set("eflags", (flags | 0x40) if on else (flags & ~0x40))

    def _string_at(self, segment, offset):
        data = bytearray()
        while len(data) < 256:
            byte = self.uc.mem_read(segment * 16 + ((offset + len(data)) & 0xFFFF), 1)[0]
            if byte == 0:
                break
            data.append(byte)
        return bytes(data)

    def _end_com(self, uc):
        self.outcome.exit_code = 0
        uc.emu_stop()

    def _system(self, uc):
        ah = self._reg("ah")
        self._carry(ah != 0x86, INVALID_FUNCTION << 8)

    def _multiplex(self, uc):
        if self._reg("ax") == 0x1000:
            self._set("al", 0)  # SHARE not installed, as on a plain DOS

    def _keyboard(self, uc):
        ah = self._reg("ah")
        if ah == 0x01:
            self._zero_flag(not self.keys)
            if self.keys:
                self._set("ax", self.keys[0])
        elif ah == 0x00:
            if not self.keys:
                self._fault("a key read with none left in the buffer")
                return
            self._set("ax", self.keys.pop(0))
        else:
            self._fault("INT 16h function %02Xh, which this machine does not serve" % ah)

    def _video(self, uc):
        ah = self._reg("ah")
        if ah == 0x0F:
            self._set("al", self.video_mode)
            self._set("ah", VIDEO_MODES[self.video_mode][1])
            self._set("bh", 0)
        elif ah == 0x00:
            mode = self._reg("al") & 0x7F
            if mode not in VIDEO_MODES:
                self._fault("video mode %d, which this machine does not have" % mode)
                return
            self._set_video_mode(mode)
            self._guard_writes()
        elif self._reg("ax") & 0xFFFF == 0x1003:
            control = self.uc.mem_read(BIOS_DATA + 0x65, 1)[0]
            blink = (self._reg("bl") & 1) == 1
            self.outcome.intensity_set |= not blink
            control = (control | 0x20) if blink else (control & ~0x20)
            self.uc.mem_write(BIOS_DATA + 0x65, bytes([control & 0xFF]))
        elif ah == 0x02:
            self.cursor = (self._reg("dh"), self._reg("dl"))
        elif ah == 0x03:
            self._set("dh", self.cursor[0])
            self._set("dl", self.cursor[1])
            self._set("cx", 0x0607)
        else:
            self._fault("INT 10h function %02Xh, which this machine does not serve" % ah)

    def screen(self):
        """The text page and the cursor: a character and an attribute for each
        cell, row by row, then the cursor's column and row."""
        segment, columns = VIDEO_MODES[self.video_mode]
        cells = bytes(self.uc.mem_read(segment * 16, columns * ROWS * 2))
        return cells + bytes([self.cursor[1], self.cursor[0]])

    # -- DOS -------------------------------------------------------------------

    def _host_path(self, name):
        """A DOS name to the host path of the same file on C:, or an error."""
        text = name.decode("latin-1")
        if len(text) >= 2 and text[1] == ":":
            if text[0].upper() != "C":
                return None, PATH_NOT_FOUND
            text = text[2:]
        parts = [] if text.startswith("\\") else [p for p in self.directory.split("\\") if p]
        for part in text.replace("/", "\\").split("\\"):
            if part in ("", "."):
                continue
            if part == "..":
                if parts:
                    parts.pop()
                continue
            stem, _, extension = part.upper().partition(".")
            parts.append(stem[:8] + ("." + extension[:3] if extension else ""))
        path = os.path.join(self.drive, *parts)
        if not os.path.isdir(os.path.dirname(path)):
            return None, PATH_NOT_FOUND
        return path, parts

    def _new_handle(self, entry):
        for handle in range(20):
            if handle not in self.handles:
                self.handles[handle] = entry
                self.uc.mem_write(PSP_SEGMENT * 16 + 0x18 + handle, bytes([handle]))
                return handle
        return None

    def _open(self, name, mode, create=None):
        path, parts = self._host_path(name)
        if path is None:
            return None, parts
        exists = os.path.exists(path)
        if os.path.isdir(path) or (create is None and not exists):
            return None, ACCESS_DENIED if os.path.isdir(path) else FILE_NOT_FOUND
        if create == "new" and exists:
            return None, FILE_EXISTS
        read_only = self.attributes.get(path, 0x20) & 0x01
        if (create or mode & 3) and read_only:
            return None, ACCESS_DENIED
        if create:
            handle = open(path, "w+b")
            self.attributes[path] = 0x20 | (self._reg("cx") & 0x07)
        else:
            handle = open(path, "r+b" if mode & 3 else "rb")
        dos_handle = self._new_handle(DosFile(path, handle, bool(create or mode & 3)))
        if dos_handle is None:
            handle.close()
            return None, TOO_MANY_FILES
        return dos_handle, None

    def _dos(self, uc):
        ah = self._reg("ah")
        function = getattr(self, "_dos_%02x" % ah, None)
        if function is None:
            self._fault("INT 21h function %02Xh, which this machine does not serve" % ah)
            return
        function()

    def _name(self, segment_register="ds", register="dx"):
        return self._string_at(self._reg(segment_register), self._reg(register))

    def _answer(self, result, error):
        if result is None:
            self._carry(True, error)
        else:
            self._carry(False)
            self._set("ax", result)

    def _dos_09(self):
        ds, dx = self._reg("ds"), self._reg("dx")
        text = bytearray()
        while len(text) < 1000:
            byte = self.uc.mem_read(ds * 16 + dx + len(text), 1)[0]
            if byte == ord("$"):
                break
            text.append(byte)
        self.outcome.output += text

    def _dos_19(self):
        self._set("al", 2)

    def _dos_25(self):
        vector = self._reg("al") * 4
        self.uc.mem_write(vector, struct.pack("<HH", self._reg("dx"), self._reg("ds")))

    def _dos_2a(self):
        """The date, the host's own, so that a SAUCE record's is the host build's."""
        today = datetime.date.today()
        self._set("cx", today.year)
        self._set("dh", today.month)
        self._set("dl", today.day)
        self._set("al", today.isoweekday() % 7)

    def _dos_35(self):
        offset, segment = struct.unpack("<HH", self.uc.mem_read(self._reg("al") * 4, 4))
        self._set("bx", offset)
        self._set("es", segment)

    def _dos_3c(self):
        self._answer(*self._open(self._name(), 2, create="always"))

    def _dos_5b(self):
        self._answer(*self._open(self._name(), 2, create="new"))

    def _dos_3d(self):
        self._answer(*self._open(self._name(), self._reg("al")))

    def _dos_3e(self):
        handle = self._reg("bx")
        entry = self.handles.pop(handle, None)
        if entry is None:
            self._carry(True, INVALID_HANDLE)
            return
        if isinstance(entry, DosFile):
            entry.file.close()
        self.uc.mem_write(PSP_SEGMENT * 16 + 0x18 + handle, b"\xFF")
        self._carry(False)

    def _dos_3f(self):
        handle, count = self._reg("bx"), self._reg("cx")
        segment, offset = self._reg("ds"), self._reg("dx")
        entry = self.handles.get(handle)
        if entry is None:
            self._carry(True, INVALID_HANDLE)
            return
        self._check_dos_buffer(segment, offset, count, "a read")
        data = entry.file.read(count) if isinstance(entry, DosFile) else b""
        self.uc.mem_write(segment * 16 + offset, data)
        self._carry(False)
        self._set("ax", len(data))

    def _dos_40(self):
        handle, count = self._reg("bx"), self._reg("cx")
        segment, offset = self._reg("ds"), self._reg("dx")
        entry = self.handles.get(handle)
        if entry is None:
            self._carry(True, INVALID_HANDLE)
            return
        if offset + count > 0x10000:
            self._fault("a write of %d bytes from %04X:%04X passes the segment's end"
                        % (count, segment, offset))
            return
        data = bytes(self.uc.mem_read(segment * 16 + offset, count))
        if isinstance(entry, DosFile):
            if not entry.writable:
                self._carry(True, ACCESS_DENIED)
                return
            if count == 0:
                entry.file.truncate()
            entry.file.write(data)
        elif entry in ("OUT", "CON"):
            self.outcome.output += data
        self._carry(False)
        self._set("ax", count)

    def _dos_41(self):
        path, parts = self._host_path(self._name())
        if path is None:
            self._carry(True, parts)
        elif not os.path.exists(path):
            self._carry(True, FILE_NOT_FOUND)
        elif os.path.isdir(path) or self.attributes.get(path, 0) & 0x01:
            self._carry(True, ACCESS_DENIED)
        else:
            os.remove(path)
            self._carry(False)

    def _dos_42(self):
        entry = self.handles.get(self._reg("bx"))
        if not isinstance(entry, DosFile):
            self._carry(True, INVALID_HANDLE)
            return
        distance = (self._reg("cx") << 16) | self._reg("dx")
        if distance & 0x80000000:
            distance -= 1 << 32
        origin = self._reg("al")
        entry.file.flush()  # the size on the disk holds what was written
        base = {0: 0, 1: entry.file.tell(), 2: os.fstat(entry.file.fileno()).st_size}[origin]
        position = max(base + distance, 0)
        entry.file.seek(position)
        self._carry(False)
        self._set("ax", position & 0xFFFF)
        self._set("dx", position >> 16)

    def _dos_43(self):
        path, parts = self._host_path(self._name())
        if path is None:
            self._carry(True, parts)
        elif not os.path.exists(path):
            self._carry(True, FILE_NOT_FOUND)
        elif self._reg("al") == 0:
            self._carry(False)
            self._set("cx", 0x10 if os.path.isdir(path) else self.attributes.get(path, 0x20))
        else:
            self.attributes[path] = self._reg("cx")
            self._carry(False)

    def _dos_44(self):
        if self._reg("al") != 0:
            self._carry(True, INVALID_FUNCTION)
            return
        entry = self.handles.get(self._reg("bx"))
        if entry is None:
            self._carry(True, INVALID_HANDLE)
            return
        self._carry(False)
        self._set("dx", 0x0002 if isinstance(entry, DosFile) or entry == "OUT" else 0x80D3)

    def _dos_47(self):
        segment, offset = self._reg("ds"), self._reg("si")
        self._check_dos_buffer(segment, offset, 64, "the current directory")
        self.uc.mem_write(segment * 16 + offset, self.directory.encode() + b"\0")
        self._carry(False)

    def _dos_48(self):
        wanted = self._reg("bx")
        at, largest = self._free_space()
        if wanted > largest:
            self._carry(True, NOT_ENOUGH_MEMORY)
            self._set("bx", largest)
            return
        self.blocks[at] = wanted
        self._guard_writes()
        self._carry(False)
        self._set("ax", at)

    def _free_space(self):
        """Where the free memory above the last block starts, and its size."""
        end = max(s + p + 1 for s, p in self.blocks.items())  # one for its header
        return end, max(self.memory_top - end, 0)

    def _dos_4a(self):
        segment, wanted = self._reg("es"), self._reg("bx")
        if segment not in self.blocks:
            self._carry(True, 9)
            return
        above = [s for s in self.blocks if s > segment]
        limit = (min(above) - 1 if above else self.memory_top) - segment
        if wanted > limit:
            self._carry(True, NOT_ENOUGH_MEMORY)
            self._set("bx", limit)
            return
        self.blocks[segment] = wanted
        self._guard_writes()
        self._carry(False)

    def _dos_4c(self):
        self.outcome.exit_code = self._reg("al")
        self.uc.emu_stop()

    def _dos_56(self):
        source, _ = self._host_path(self._name())
        target, parts = self._host_path(self._name("es", "di"))
        if source is None or target is None:
            self._carry(True, PATH_NOT_FOUND)
        elif not os.path.isfile(source):
            self._carry(True, FILE_NOT_FOUND)
        elif os.path.exists(target):
            self._carry(True, ACCESS_DENIED)
        else:
            os.rename(source, target)
            if source in self.attributes:
                self.attributes[target] = self.attributes.pop(source)
            self._carry(False)

    def _dos_60(self):
        path, parts = self._host_path(self._name("ds", "si"))
        if path is None:
            self._carry(True, parts)
            return
        text = ("C:\\" + "\\".join(parts)).encode("latin-1") + b"\0"
        segment, offset = self._reg("es"), self._reg("di")
        self._check_dos_buffer(segment, offset, 128, "the true name")
        self.uc.mem_write(segment * 16 + offset, text)
        self._carry(False)

    # -- the run ---------------------------------------------------------------

    def run(self):
        if self.too_big:
            self.outcome.faults.append("the program does not fit in the memory DOS has")
            return self.outcome
        try:
            self.uc.emu_start(self.start, 0xFFFFFFFF)
        except unicorn.UcError as error:
            self._fault("the emulator stopped: %s" % error)
        if self.outcome.exit_code is None and not self.outcome.faults:
            self.outcome.faults.append("the program stopped without ending through DOS")
        for entry in self.handles.values():
            if isinstance(entry, DosFile):
                entry.file.close()
        self.outcome.screen = self.screen()
        self.outcome.blinking = (self.uc.mem_read(BIOS_DATA + 0x65, 1)[0] & 0x20) != 0
        return self.outcome
