# The native build as a 32-bit program (i386), as the player runs its
# platform-free code: Debian's multilib compilers (gcc or clang, whichever
# CMAKE_C_COMPILER and CMAKE_CXX_COMPILER name) with -m32, Debian's i386
# libraries. File sizes and offsets are 64 bits wide, as on any 64-bit
# host: the authoring tool measures an author's file before it reads it,
# and a 32-bit off_t would make an 8 GiB file fail to measure (or, for the
# tests' own sparse files, be made empty).
set(CMAKE_C_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
