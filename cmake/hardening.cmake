# Every program, helper, test and benchmark of the build is compiled and
# linked with the hardening Debian's own packages get (dpkg-buildflags with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all), set here and nowhere else:
#  - position-independent executables;
#  - the strong stack protector and stack clash protection;
#  - fortified calls of the C library (they need the optimiser; the tests'
#    own files are compiled without it, tests/CMakeLists.txt);
#  - control-flow protection (indirect branch tracking, shadow stack) where
#    the compiler has it for the processor;
#  - format strings checked;
#  - full RELRO and immediate binding: every symbol is bound when the
#    program loads, so no call later enters the dynamic linker's lazy
#    binding, which saves the vector registers (and what the last copy of
#    the C library left in them, a row of a company among it) on the stack.
# scripts/test checks the last two on every program and test it builds
# (scripts/check-binding).
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "PELIKOR_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    add_compile_options(${flag})
  endif()
endforeach()
# A compiler that fortifies by itself is given the same level.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
# Debian's C library passes over fortification without the optimiser
# without a word; others warn, and files compiled without it
# (PELIKOR_UNOPTIMISED_OPTIONS, the tests' own) are then not fortified.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-O0 -D_FORTIFY_SOURCE=2 -Werror")
check_cxx_source_compiles("#include <cstdio>\nint main() { return 0; }" PELIKOR_FORTIFY_QUIET_UNOPTIMISED)
unset(CMAKE_REQUIRED_FLAGS)
set(PELIKOR_UNOPTIMISED_OPTIONS -O0)
if(NOT PELIKOR_FORTIFY_QUIET_UNOPTIMISED)
  # A group of its own: options are given once per compile, and a bare
  # -U_FORTIFY_SOURCE would be taken for the one above.
  list(APPEND PELIKOR_UNOPTIMISED_OPTIONS "SHELL:-U_FORTIFY_SOURCE")
endif()

add_link_options(LINKER:-z,relro LINKER:-z,now)
