#pragma once

// Copies a file into the program's read-only data at build time: the
// assembler reads it (the build passes its path and rebuilds the including
// file when it changes) and computes its size, so nothing is read at run
// time. KELM_EMBEDDED_FILE(name, "path", alignment) declares
// `name_bytes` (the first byte, on an `alignment`-byte boundary) and
// `name_size`, both hidden from other modules; use it at file scope.

#include <cstdint>

// clang-format off
#define KELM_EMBEDDED_FILE(NAME, PATH, ALIGNMENT)                         \
  extern "C" {                                                            \
  [[gnu::visibility("hidden")]] extern const std::uint64_t NAME##_size;   \
  [[gnu::visibility("hidden")]] extern const char NAME##_bytes[];         \
  }                                                                       \
  asm(".pushsection .rodata." #NAME ", \"a\"\n"                           \
      ".balign 8\n"                                                       \
      ".globl " #NAME "_size\n"                                           \
      ".hidden " #NAME "_size\n"                                          \
      #NAME "_size:\n"                                                    \
      ".quad " #NAME "_end - " #NAME "_bytes\n"                           \
      ".balign " #ALIGNMENT "\n"                                          \
      ".globl " #NAME "_bytes\n"                                          \
      ".hidden " #NAME "_bytes\n"                                         \
      #NAME "_bytes:\n"                                                   \
      ".incbin \"" PATH "\"\n"                                            \
      #NAME "_end:\n"                                                     \
      ".popsection\n")
// clang-format on
