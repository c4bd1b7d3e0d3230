"""ARWALK.EXE and ADSCREEN.EXE on a table of cases under the real-mode
check (real_mode.py), each beside the host build on the same board: the
list written, the exit code, what went to standard output and the files
left must agree, and so must the screens, where the host build's console
in memory paints as many columns as the video mode has. Then the check itself: each fault
program (faults.asm, assembled by the DOS build) must fail on its fault,
and the same program without one must pass.

    real_mode_test.py DOS_BUILD ARWALK MEMORY_SCREEN LINKER_SCRIPT

ARWALK and MEMORY_SCREEN are the host build's programs; the linker
script of the DOS build gives the size of the stack. Skipped (exit 0,
"no DOS build") when DOS_BUILD holds no ARWALK.EXE.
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


def many_areas(count):
    """Areas with long directories: the table passes 64 KB, and the list
    and the header pass the program's 32 KB buffers."""
    return [(b"AREA%d" % i, b"C:\\FILES\\%d\\" % i + b"D" * 80) for i in range(count)]


FOUR = [(b"UTILS", b"D0"), (b"GAMES", b"D1"), (b"Utils", b"D2"), (b"UPLOADS", b"D3")]

# Each case: its folder's name, the program (ARWALK.EXE unless named), its
# arguments, the board's areas, other files of the folder, the video mode
# and the keys waiting; a case with `expected` is not run on the host.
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


def run_on_host(case, drive, program, screen=None):
    environment = {"PATH": "/usr/bin:/bin", "DOSDRIVES": "C=" + drive,
                   "TELEGARD": "C:\\%s\\BOARD" % case["name"]}
    if case.get("program") == "ADSCREEN.EXE":
        environment["AREAWALK_SCREEN_PROGRAM"] = "adscreen"
    if case.get("keys") == [CTRL_C]:
        environment["AREAWALK_SCREEN_KEY"] = "3"
    if screen:
        environment["AREAWALK_SCREEN"] = screen
        columns = real_mode.VIDEO_MODES[case.get("video_mode", 3)][1]
        if columns != 80:
            environment["AREAWALK_SCREEN_COLUMNS"] = str(columns)
    run = subprocess.run([program] + case.get("arguments", []), cwd=os.path.join(drive, case["name"]),
                         env=environment, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return run.returncode, run.stdout


def check_case(case, dos_build, arwalk, memory_screen, stack_size, root):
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
        free_paragraphs=case.get("free_paragraphs"))
    outcome = machine.run()
    problems = list(outcome.faults)
    used = outcome.initial_sp - outcome.lowest_sp
    if used > stack_size:
        problems.append("the stack took %d bytes, more than its %d" % (used, stack_size))
    if "expected" in case:
        code, output = case["expected"]
        if outcome.exit_code != code or not bytes(outcome.output).startswith(output):
            problems.append("exit code %s and output %r, not %d and %r"
                            % (outcome.exit_code, bytes(outcome.output), code, output))
        if files_of(os.path.join(drives["dos"], name)) != files_of(os.path.join(drives["host"], name)):
            problems.append("the files are not as they were")
        return name, problems, outcome.figures()

    screen_file = os.path.join(root, name + ".screen")
    memory_code, _ = run_on_host(case, drives["memory"], memory_screen, screen_file)
    if program == "ARWALK.EXE":
        host_code, host_output = run_on_host(case, drives["host"], arwalk)
    else:
        host_code, host_output = memory_code, b""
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


def check_fault(dos_build, program, expected, drive):
    outcome = real_mode.Machine(os.path.join(dos_build, program), [], drive).run()
    if program == "CLEAN.COM":
        return [] if not outcome.faults and outcome.exit_code == 0 else outcome.faults
    if len(outcome.faults) == 1 and expected in outcome.faults[0]:
        return []
    return ["%s: expected a fault with %r, got %s" % (program, expected, outcome.faults)]


def main(dos_build, arwalk, memory_screen, linker_script):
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
    with open(linker_script) as f:
        stack_size = int(re.search(r"^STACK_SIZE = (0x[0-9A-Fa-f]+);", f.read(), re.M)[1], 0)
    failed = False
    with tempfile.TemporaryDirectory() as root:
        for program, expected in FAULTS + [("CLEAN.COM", "")]:
            problems = check_fault(dos_build, program, expected, root)
            print("%-12s %s" % (program, "; ".join(problems) or "as expected"))
            failed |= bool(problems)
        workers = min(len(CASES), len(os.sched_getaffinity(0)))
        with concurrent.futures.ProcessPoolExecutor(workers) as pool:
            runs = [pool.submit(check_case, case, dos_build, arwalk, memory_screen, stack_size,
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
    sys.exit(main(*(os.path.abspath(a) for a in sys.argv[1:5])))
