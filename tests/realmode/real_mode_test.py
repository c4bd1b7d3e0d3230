"""ARWALK.EXE and ADSCREEN.EXE on a table of cases under the real-mode
check (real_mode.py), each beside the host build on the same board: the
list written, the exit code, what went to standard output and the files
left must agree, and so must the screens, where the host build's console
in memory paints as many columns as the video mode has. Every case runs
with no more free conventional memory than its program may need
(MOST_KB), and the least each program needs is measured and must stay
within it. Then the check itself: each fault
program (faults.asm, assembled by the DOS build) must fail on its fault,
and the same program without one must pass.

    real_mode_test.py DOS_BUILD ARWALK MEMORY_SCREEN

ARWALK and MEMORY_SCREEN are the host build's programs; each program's
map in DOS_BUILD gives the size of its stack, which the linker script
lays out (one size for every program, unless its link gives its own).
Skipped (exit 0, "no DOS build") when DOS_BUILD holds no ARWALK.EXE.
"""

import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
real_mode = None  # imported once there is a DOS build to check

CONFIG_SIZE = 7076
AREA_SIZE = 411
ENTER = 0x1C0D
CTRL_C = 0x2E03


def counted(record, offset, text):
    text = text[:255]
    record[offset] = len(text)
    record[offset + 1:offset + 1 + len(text)] = text


def config_record(data_directory):
    record = bytearray(CONFIG_SIZE)
    counted(record, 2, data_directory)
    return bytes(record)


def area_record(match_name, directory):
    record = bytearray(AREA_SIZE)
    counted(record, 41, match_name)
    counted(record, 59, directory)
    return bytes(record)


def many_lines(count):
    return b"".join(b"AREA%d\r\n" % i for i in range(count))


def shipped_art(name):
    """A piece of the real ANSI art in the tests' data."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "ansilove", name)
    with open(path, "rb") as f:
        return f.read()


ROWS_OF_BIG_ART = 600


def big_art():
    """ANSI art of more than 100 KB with its SAUCE record, more than the
    free memory ADSCREEN.EXE is given: rows that fill the 80 columns (the
    cursor wraps) and rows that end with CR LF, a colour every 8 columns,
    cursor moves forward and back."""
    rows = []
    for row in range(ROWS_OF_BIG_ART):
        cells = []
        for block in range(10):
            colour = (row + block) % 8
            cells.append(b"\x1b[%d;%d;%dm" % (row % 2, 30 + colour, 40 + (7 - colour)))
            cells.append(bytes(0xB0 + (row * 10 + block + i) % 44 for i in range(8)))
        line = b"".join(cells)
        if row % 3 == 1:
            line = line[:line.rindex(b"\x1b[")] + b"\x1b[4D\x1b[2CAB\r\n"
        rows.append(line)
    art = b"".join(rows) + b"\x1b[0m\r\n"
    record = bytearray(128)
    record[0:7] = b"SAUCE00"
    record[7:42] = b"Damson Alley at length".ljust(35)
    record[82:90] = b"20270104"
    record[90:94] = len(art).to_bytes(4, "little")
    record[94], record[95] = 1, 1  # character, ANSi
    record[96:98] = (80).to_bytes(2, "little")
    record[98:100] = ROWS_OF_BIG_ART.to_bytes(2, "little")
    return art + b"\x1a" + bytes(record)


def many_areas(count):
    """Areas with long directories: the table passes 64 KB, the list the
    program's 32 KB output buffer and the header its 16 KB list buffer."""
    return [(b"AREA%d" % i, b"C:\\FILES\\%d\\" % i + b"D" * 80) for i in range(count)]


FOUR = [(b"UTILS", b"D0"), (b"GAMES", b"D1"), (b"Utils", b"D2"), (b"UPLOADS", b"D3")]

# The most free conventional memory each program may need: every case runs
# with this much (a run that needs more ends with run-time error 203, or
# does not start), and the least each needs is measured and reported.
MOST_KB = {"ARWALK.EXE": 209, "ADSCREEN.EXE": 64}


def full_lists():
    """An include and an exclude list of 1000 entries each, the most a list
    loads, names and wildcards of many shapes."""
    include = b"".join((b"AREA%d*\r\n", b"?REA%d\r\n", b"*A%d\r\n", b"#:%d\r\n")[i % 4] % i
                       for i in range(1000))
    exclude = b"".join((b"AREA%d9\r\n", b"AR*%d7\r\n", b"#:%d\r\n")[i % 3] % (i * 3)
                       for i in range(1000))
    return {"INC.LST": include, "EXC.LST": exclude}


def wide_lists():
    """An include and an exclude list of long lines, each file past twice
    the 16 KB buffer ARWALK.EXE reads them through: entries cut to 20
    characters, a line end across a refill, and in the exclude list an
    end-of-file mark past the first refill with an entry behind it that
    is not read."""
    include = b"".join(b"AREA%d" % i + b"*" * (40 + i % 7) + b"\r\n" for i in range(0, 1000, 3))
    include += b"".join(b"NONE%d" % i + b"-" * 40 + b"\r\n" for i in range(666))
    # The first line made longer by as much as puts a CR last in the first
    # 16 KB and its LF first in the next.
    include = b"AREA0" + b"*" * (16383 - include.rindex(b"\r", 0, 16383)) + include[5:]
    exclude = b"".join(b"NOMATCH%d" % i + b"=" * 38 + b"\r\n" for i in range(700))
    exclude += b"AREA1*\r\n\x1AAREA2*\r\n"
    return {"INC.LST": include, "EXC.LST": exclude}


# A markup file: colours, a row longer than the screen, a code that is
# none, blanks kept at the end.
AD_MARKUP = (b"`0FDamson Alley `1E BBS `07\r\n\r\n"
             + b"`0A" + b"long " * 20 + b"`07\r\n"
             + b"`ZZ no colour\r\n"
             + b"`4F red   `07   \r\n")


def gone_and_there():
    """Areas whose directories are there, gone, a root and empty."""
    return [(b"UTILS", b"C:\\EXPLAIN\\FILES\\UTILS\\"), (b"GAMES", b"C:\\EXPLAIN\\FILES\\GAMES\\"),
            (b"ROOT", b"C:\\"), (b"EMPTY", b""), (b"REL", b"FILES")]

# Each case: its folder's name (8 characters at most, a DOS name), the
# program (ARWALK.EXE unless named), its arguments, the board's areas,
# other files and directories of the folder, the video mode, the screen's
# attribute and the cursor's row at the start, and the keys waiting; a
# case with `expected` (exit code and the start of the output, and
# `expected_files` beside the files laid out) is not run on the host.
CASES = [
    # The longest first, so that the others run beside it.
    dict(name="BIG", arguments=["LIST.TXT", "/O:HEADER.TXT", "/X:EXC.LST"],
         areas=many_areas(400),
         files={"HEADER.TXT": many_lines(4000), "EXC.LST": b"AREA1*\r\n#:7\r\n"}),
    dict(name="USAGE"),
    dict(name="WHOLE", arguments=["LIST.TXT"],
         areas=[(b"UTILS", b"C:\\FILES\\UTILS\\"), (b"games", b"c:\\files\\games  "),
                (b"EMPTY", b""), (b"HIGH", b"C:\\F\x81LES\\\xE9T\xE9\x7F\\")]),
    dict(name="INCLUDE", arguments=["LIST.TXT", "/I:INC.LST"], areas=FOUR,
         files={"INC.LST": b"ut*\r\n#:1\r\n"}),
    dict(name="EXCLUDE", arguments=["LIST.TXT", "-x:EXC.LST"], areas=FOUR,
         files={"EXC.LST": b"games\r\n#:3\r\n"}),
    dict(name="HEADER", arguments=["LIST.TXT", "/I:INC.LST", "/X:EXC.LST", "/o:HEADER.TXT"],
         areas=FOUR,
         files={"INC.LST": b"ut*\r\n#:1\r\n#:3\r\n", "EXC.LST": b"#:1\r\nutils\r\n",
                "HEADER.TXT": b"Board list\r\nlast line\x1Adropped\r\n"}),
    dict(name="APPEND", arguments=["LIST.TXT", "/A"], areas=[(b"A", b"NEW1"), (b"B", b"NEW2")],
         files={"LIST.TXT": b"OLD1\r\nOLD2\r\n\x1A"}),
    dict(name="LONGLIST", arguments=["LIST.TXT", "/I:INC.LST"], areas=[(b"A", b"D0")],
         files={"INC.LST": many_lines(1001)}),
    dict(name="RUNERROR", arguments=["LIST.TXT", "/A"], area_file=False,
         files={"LIST.TXT": b"OLD\r\n"}),
    # Less memory than the buffers need, which only DOS can play: the
    # host build's pool never comes short. The files stay as they were.
    dict(name="LOWMEM", arguments=["LIST.TXT", "/O:HEADER.TXT"], areas=FOUR,
         files={"HEADER.TXT": b"Board list\r\n"}, free_paragraphs=0x1000,
         expected=(203, b"Runtime error 203 at ")),
    dict(name="ADMODE3", program="ADSCREEN.EXE"),
    dict(name="ADMODE7", program="ADSCREEN.EXE", video_mode=7),
    dict(name="ADMODE1", program="ADSCREEN.EXE", video_mode=1),
    dict(name="ADBREAK", program="ADSCREEN.EXE", keys=[CTRL_C]),
    # ANSI art: iCE colours set the intensity toggle, put back at the end;
    # art taller than the screen, its last rows kept as it is read.
    dict(name="ADANS", program="ADSCREEN.EXE", arguments=["ART.ANS"],
         files={"ART.ANS": shipped_art("burps/bs-ansilove.ans")}, intensity=True),
    dict(name="ADANSTAL", program="ADSCREEN.EXE", arguments=["ART.ANS"], video_mode=1,
         files={"ART.ANS": shipped_art("nail/n-silove.ans")}),
    # Art larger than all the memory the program is given, painted as it
    # is read from the file.
    dict(name="ADANSBIG", program="ADSCREEN.EXE", arguments=["ART.ANS"],
         files={"ART.ANS": big_art()}),
    # The board's long options and the lists at their most.
    dict(name="AREAS20K", arguments=["LIST.TXT", "/X:EXC.LST"],
         areas=[(b"AREA%d" % i, b"C:\\F\\%d\\" % i) for i in range(20000)],
         files={"EXC.LST": b"AREA1*\r\n#:19999\r\n"}),
    dict(name="LISTS1K", arguments=["LIST.TXT", "/I:INC.LST", "/X:EXC.LST"],
         areas=[(b"AREA%d" % i, b"D%d" % i) for i in range(300)], files=full_lists()),
    dict(name="LISTS48K", arguments=["LIST.TXT", "/I:INC.LST", "/X:EXC.LST"],
         areas=[(b"AREA%d" % i, b"D%d" % i) for i in range(300)], files=wide_lists()),
    dict(name="CHECK", arguments=["--check", "/I:INC.LST", "/X:EXC.LST"], areas=FOUR,
         files={"INC.LST": b"ut*\r\nnone\r\n#:9\r\n", "EXC.LST": b"games\r\nGAM*\r\n"}),
    dict(name="OUTPUT", arguments=["--output=LIST.TXT", "/I:INC.LST"], areas=FOUR,
         files={"INC.LST": b"u*\r\n"}),
    dict(name="VERBOSE", arguments=["--verbose", "LIST.TXT", "/X:EXC.LST"], areas=FOUR,
         files={"EXC.LST": b"games\r\nnone\r\n"}),
    # DOS has no host paths: the list holds the directories as stored,
    # with the option's LF line ends; --explain shows the directory as
    # stored where DOS finds it.
    dict(name="HOSTPATH", arguments=["--host-paths", "LIST.TXT"], areas=FOUR,
         expected=(0, b""), expected_files={"LIST.TXT": b"D0\nD1\nD2\nD3\n"}),
    dict(name="EXPLAIN", arguments=["--explain", "/X:EXC.LST"], areas=gone_and_there(),
         directories=["FILES\\UTILS"], files={"EXC.LST": b"games\r\n"},
         expected=(0, b"0\tlisted\t\tUTILS\tC:\\EXPLAIN\\FILES\\UTILS\\\tC:\\EXPLAIN\\FILES\\UTILS\\\n"
                      b"1\texcluded\tEXC.LST:1:GAMES\tGAMES\tC:\\EXPLAIN\\FILES\\GAMES\\\t-\n"
                      b"2\tlisted\t\tROOT\tC:\\\tC:\\\n"
                      b"3\tlisted\t\tEMPTY\t\t-\n"
                      b"4\tlisted\t\tREL\tFILES\tFILES\n")),
    # The screen as it stood: another attribute, the cursor on the bottom
    # row (the usage and the advertisement scroll it), 40 columns in mode 0.
    dict(name="USAGEATR", attribute=0x1E),
    dict(name="USAGELOW", cursor_row=24),
    dict(name="USAGEM0", video_mode=0),
    dict(name="ADATTR", program="ADSCREEN.EXE", attribute=0x1F),
    dict(name="ADLOW", program="ADSCREEN.EXE", cursor_row=24, arguments=["AD.TXT"],
         files={"AD.TXT": AD_MARKUP}),
    dict(name="ADMODE0", program="ADSCREEN.EXE", video_mode=0),
    # adscreen's files and modes.
    dict(name="ADFILE", program="ADSCREEN.EXE", arguments=["AD.TXT"], files={"AD.TXT": AD_MARKUP}),
    dict(name="ADCHECK", program="ADSCREEN.EXE", arguments=["--check", "AD.TXT"],
         files={"AD.TXT": AD_MARKUP}),
    dict(name="ADCHKANS", program="ADSCREEN.EXE", arguments=["--check", "ART.ANS"],
         files={"ART.ANS": shipped_art("cleaner/cl!-al02.ans")}),
    dict(name="ADMARKUP", program="ADSCREEN.EXE", arguments=["--markup"]),
    dict(name="ADANSOUT", program="ADSCREEN.EXE", arguments=["--ans", "--title=Damson"]),
    dict(name="ADANSFIL", program="ADSCREEN.EXE", arguments=["--ans", "AD.TXT"],
         files={"AD.TXT": AD_MARKUP}),
    dict(name="ADANSART", program="ADSCREEN.EXE", arguments=["--ans", "ART.ANS"],
         files={"ART.ANS": shipped_art("burps/bs-ansilove.ans")}),
    # Art taller than one screen: the DOS build holds one screen of it for
    # --ans, and refuses it at the first row past it.
    dict(name="ADANSTLL", program="ADSCREEN.EXE", arguments=["--ans", "ART.ANS"],
         files={"ART.ANS": shipped_art("nail/n-silove.ans")},
         expected=(1, b"adscreen: ART.ANS: the art passes the 25 rows this build holds for --ans\n")),
    dict(name="ADHELP", program="ADSCREEN.EXE", arguments=["--help"],
         expected=(0, b"Usage: adscreen [--cp437 | --utf8] [--read=ans | --read=markup] [FILE]\r\n")),
    dict(name="ADVERSN", program="ADSCREEN.EXE", arguments=["--version"],
         expected=(0, b"adscreen ")),
]

# The fault programs, each with the start of what the check must say.
FAULTS = [
    ("FARBYTE.COM", "1 bytes at offset 0x10000 pass 0xFFFF"),
    ("FARWORD.COM", "2 bytes at offset 0xFFFF pass 0xFFFF"),
    ("FARCODE.COM", "the instruction pointer passes 0xFFFF"),
    ("STRING32.COM", "a string instruction with 32-bit addresses"),
    ("FOREIGN.COM", "a write of 2 bytes at 00200, outside the program's memory"),
    ("STRADDLE.COM", "a write of 2 bytes at 9FFFF, outside the program's memory"),
]


def lay_out(case, drive):
    folder = os.path.join(drive, case["name"])
    os.makedirs(os.path.join(folder, "BOARD", "DATA"))
    for directory in case.get("directories", []):
        os.makedirs(os.path.join(folder, *directory.split("\\")))
    data = "C:\\%s\\BOARD\\DATA\\" % case["name"]
    with open(os.path.join(folder, "BOARD", "CONFIG.TG"), "wb") as f:
        f.write(config_record(data.encode()))
    if case.get("area_file", True):
        with open(os.path.join(folder, "BOARD", "DATA", "FAREAS.DAT"), "wb") as f:
            f.write(b"".join(area_record(m, d) for m, d in case.get("areas", [])))
    for name, data in case.get("files", {}).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def files_of(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def mask_location(text):
    return re.sub(rb" at [0-9A-F]{4}:[0-9A-F]{4}\.", b" at ....:....", text)


# adscreen's modes that write text and paint nothing.
OUTPUT_MODES = {"--check", "--markup", "--ans", "--help", "--version"}


def run_on_host(case, drive, program, screen=None):
    environment = {"PATH": "/usr/bin:/bin", "DOSDRIVES": "C=" + drive,
                   "TELEGARD": "C:\\%s\\BOARD" % case["name"]}
    if case.get("program") == "ADSCREEN.EXE":
        environment["AREAWALK_SCREEN_PROGRAM"] = "adscreen"
    if case.get("keys") == [CTRL_C]:
        environment["AREAWALK_SCREEN_KEY"] = "3"
    if screen:
        environment["AREAWALK_SCREEN"] = screen
        environment["AREAWALK_SCREEN_ATTRIBUTE"] = str(case.get("attribute", 0x07))
        environment["AREAWALK_SCREEN_ROW"] = str(case.get("cursor_row", 0))
        columns = real_mode.VIDEO_MODES[case.get("video_mode", 3)][1]
        if columns != 80:
            environment["AREAWALK_SCREEN_COLUMNS"] = str(columns)
    run = subprocess.run([program] + case.get("arguments", []), cwd=os.path.join(drive, case["name"]),
                         env=environment, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return run.returncode, run.stdout


def stack_size_of(dos_build, program):
    """The stack `program` is linked with: from the end of its bss to the
    stack's top, as its map lays them out."""
    with open(os.path.join(dos_build, program[:-4] + ".ELF.map")) as f:
        layout = f.read()
    def address(symbol):
        return int(re.search(r"^\s+0x([0-9a-fA-F]+)\s+%s = \.$" % symbol, layout, re.M)[1], 16)
    return address("__stack_top") - address("__bss_end")


def check_case(case, dos_build, arwalk, memory_screen, stack_sizes, root):
    """The case's faults and differences, and the check's report."""
    name = case["name"]
    drives = {copy: os.path.join(root, copy) for copy in ("host", "memory", "dos")}
    for drive in drives.values():
        lay_out(case, drive)
    program = case.get("program", "ARWALK.EXE")
    machine = real_mode.Machine(
        os.path.join(dos_build, program), case.get("arguments", []), drives["dos"],
        "\\" + name, ["TELEGARD=C:\\%s\\BOARD" % name],
        video_mode=case.get("video_mode", 3), keys=case.get("keys", [ENTER]),
        free_paragraphs=case.get("free_paragraphs"),
        free_kb=None if "free_paragraphs" in case else MOST_KB[program],
        attribute=case.get("attribute", 0x07), cursor_row=case.get("cursor_row", 0))
    outcome = machine.run()
    problems = list(outcome.faults)
    used = outcome.initial_sp - outcome.lowest_sp
    stack_size = stack_sizes[program]
    if used > stack_size:
        problems.append("the stack took %d bytes, more than its %d" % (used, stack_size))
    if "expected" in case:
        code, output = case["expected"]
        if outcome.exit_code != code or not bytes(outcome.output).startswith(output):
            problems.append("exit code %s and output %r, not %d and %r"
                            % (outcome.exit_code, bytes(outcome.output), code, output))
        expected_files = files_of(os.path.join(drives["host"], name))
        expected_files.update(case.get("expected_files", {}))
        if files_of(os.path.join(drives["dos"], name)) != expected_files:
            problems.append("the files are not as they were, or as expected")
        return name, problems, outcome.figures()

    if program == "ADSCREEN.EXE" and OUTPUT_MODES & set(case.get("arguments", [])):
        # Text on standard output, the screen left as it stood.
        columns = real_mode.VIDEO_MODES[case.get("video_mode", 3)][1]
        if outcome.screen != b"\x20\x07" * (columns * 25) + b"\0\0":
            problems.append("the screen changed")
    screen_file = os.path.join(root, name + ".screen")
    memory_code, memory_output = run_on_host(case, drives["memory"], memory_screen, screen_file)
    if program == "ARWALK.EXE":
        host_code, host_output = run_on_host(case, drives["host"], arwalk)
    else:
        host_code, host_output = memory_code, memory_output
    if outcome.exit_code != host_code or memory_code != host_code:
        problems.append("exit code %s, the host build's %s (%s with the console in memory)"
                        % (outcome.exit_code, host_code, memory_code))
    output = bytes(outcome.output)
    if mask_location(output) != mask_location(host_output):
        problems.append("standard output %r, the host build's %r"
                        % (output[:300], host_output[:300]))
    if output.startswith(b"Runtime error ") and mask_location(output) == output:
        problems.append("a run-time error without its code location: %r" % output)
    dos_files = files_of(os.path.join(drives["dos"], name))
    host_files = files_of(os.path.join(drives["host"], name))
    for file in sorted(set(dos_files) | set(host_files)):
        if dos_files.get(file) != host_files.get(file):
            problems.append("%s differs from the host build's" % file)
    if not (program == "ADSCREEN.EXE" and OUTPUT_MODES & set(case.get("arguments", []))):
        with open(screen_file, "rb") as f:
            host_screen = f.read()
        problems += compare_screens(outcome.screen, host_screen, case.get("video_mode", 3),
                                    program == "ADSCREEN.EXE")
    if not outcome.blinking:
        problems.append("attribute bit 7 brightens backgrounds after the end: not put back")
    if case.get("intensity") and not outcome.intensity_set:
        problems.append("iCE colours without the intensity toggle set")
    return name, problems, outcome.figures()


def screen_rows(screen, columns):
    return [screen[row * columns * 2:(row + 1) * columns * 2] for row in range(25)]


def compare_screens(dos, host, mode, painted):
    """The host's screen model is as wide as the mode: 40 columns in modes
    0 and 1, where the rows wrap."""
    columns = real_mode.VIDEO_MODES[mode][1]
    dos_rows = screen_rows(dos, columns)
    host_rows = screen_rows(host, columns)
    if dos[-2:] != host[-2:]:
        return ["the cursor at %s, the host build's at %s" % (list(dos[-2:]), list(host[-2:]))]
    for row, (mine, theirs) in enumerate(zip(dos_rows, host_rows)):
        if mine != theirs:
            return ["screen row %d: %r, the host build's %r" % (row, mine[::2], theirs[::2])]
    if painted and all(row == b"\x20\x07" * columns for row in dos_rows):
        return ["nothing painted"]
    return []


def least_memory(dos_build, program, case, root):
    """The least free conventional memory, in KB, in which `program` ends the
    case as it does with all of it: found by halving."""
    lay_out(case, root)

    def run(free_kb):
        outcome = real_mode.Machine(
            os.path.join(dos_build, program), case.get("arguments", []), root,
            "\\" + case["name"], ["TELEGARD=C:\\%s\\BOARD" % case["name"]],
            keys=[ENTER], free_kb=free_kb).run()
        return outcome.faults, outcome.exit_code, bytes(outcome.output)

    whole = run(None)
    low, high = 0, 640  # a run in `high` KB ends as with all of it
    while high - low > 1:
        middle = (low + high) // 2
        if run(middle) == whole:
            high = middle
        else:
            low = middle
    return high


# The runs whose memory is measured: ARWALK.EXE's buffers and lists are
# taken at its start, whatever the board; ADSCREEN.EXE streams the art.
MEASURED = [
    ("ARWALK.EXE", dict(name="MEMLIST", arguments=["LIST.TXT", "/I:INC.LST", "/X:EXC.LST"],
                        areas=FOUR, files={"INC.LST": b"u*\r\n", "EXC.LST": b"games\r\n"})),
    ("ADSCREEN.EXE", dict(name="MEMART", arguments=["ART.ANS"],
                          files={"ART.ANS": shipped_art("nail/n-silove.ans")})),
]


def check_fault(dos_build, program, expected, drive):
    outcome = real_mode.Machine(os.path.join(dos_build, program), [], drive).run()
    if program == "CLEAN.COM":
        return [] if not outcome.faults and outcome.exit_code == 0 else outcome.faults
    if len(outcome.faults) == 1 and expected in outcome.faults[0]:
        return []
    return ["%s: expected a fault with %r, got %s" % (program, expected, outcome.faults)]


def main(dos_build, arwalk, memory_screen):
    if not os.path.exists(os.path.join(dos_build, "ARWALK.EXE")):
        print("no DOS build in %s: skipped" % dos_build)
        return 0
    global real_mode
    try:
        import real_mode
    except ImportError as error:
        print("the real-mode check needs Debian's python3-unicorn and python3-capstone "
              "for this Python (%s): %s" % (sys.executable, error))
        return 1
    stack_sizes = {program: stack_size_of(dos_build, program)
                   for program in ("ARWALK.EXE", "ADSCREEN.EXE")}
    failed = False
    with tempfile.TemporaryDirectory() as root:
        for program, expected in FAULTS + [("CLEAN.COM", "")]:
            problems = check_fault(dos_build, program, expected, root)
            print("%-12s %s" % (program, "; ".join(problems) or "as expected"))
            failed |= bool(problems)
        for program, case in MEASURED:
            least = least_memory(dos_build, program, case, os.path.join(root, case["name"]))
            within = least <= MOST_KB[program]
            print("%-12s needs %d KB of free conventional memory%s" % (
                program, least, "" if within else ", more than its %d KB" % MOST_KB[program]))
            failed |= not within
        workers = min(len(CASES), len(os.sched_getaffinity(0)))
        with concurrent.futures.ProcessPoolExecutor(workers) as pool:
            runs = [pool.submit(check_case, case, dos_build, arwalk, memory_screen, stack_sizes,
                                os.path.join(root, case["name"]))
                    for case in CASES]
            for run in runs:
                name, problems, report = run.result()
                print("%-12s %s" % (name, report))
                for problem in problems:
                    print("%-12s FAILED: %s" % ("", problem))
                failed |= bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    # Arguments past the third are passed over: each program's map, not
    # the linker script, gives its stack.
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:4])))
