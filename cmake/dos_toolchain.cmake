# Cross build for MS-DOS on a 386 or later: the host's g++ making 16-bit
# real-mode code (-m16), nasm for the start-up code, ld to an ELF image
# laid out by dos/real/dos.ld, objcopy to the .EXE file.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The stack is kept aligned to 4 bytes only: nothing on a 386 needs more,
# and the code, which must fit one 64 KB segment, comes out smaller. The
# assembler's warnings fail the build: it only warns when it cuts an
# address above 0xFFFF to 16 bits, and the cut access then lands on
# another object, which no run can tell from a sound one.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
-fno-threadsafe-statics -fno-stack-protector -fno-pic -fno-pie \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-use-cxa-atexit \
-ffunction-sections -fdata-sections -mpreferred-stack-boundary=2 -Wa,--fatal-warnings \
-DAREAWALK_REAL_MODE")
# Release builds for size (-Os), so that the code keeps inside its 64 KB
# segment: CMake appends its own -O3 to any CMAKE_CXX_FLAGS_RELEASE_INIT,
# so the Release flags are set whole here (the dos preset's Release).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of a Release build")

set(AREAWALK_DOS ON CACHE BOOL "Build the DOS executables" FORCE)
