#include "app/template_embedded.h"

#include "app/template_slots.h"

// The block is the raw output of the authoring tool, included byte for byte
// into read-only data. MARQUEE_TEMPLATE_BIN is its path, set by the build.
#define MARQUEE_STRINGIFY2(x) #x
#define MARQUEE_STRINGIFY(x) MARQUEE_STRINGIFY2(x)

#ifdef _WIN32
#define MARQUEE_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#define MARQUEE_SYMBOL(name) "_" name
#else
#define MARQUEE_READ_ONLY_SECTION ".section .rodata\n"
#define MARQUEE_SYMBOL(name) name
#endif

asm(MARQUEE_READ_ONLY_SECTION
    ".balign 16\n"
    MARQUEE_SYMBOL("marquee_template_block") ":\n"
    ".incbin \"" MARQUEE_STRINGIFY(MARQUEE_TEMPLATE_BIN) "\"\n"
    MARQUEE_SYMBOL("marquee_template_block_end") ":\n"
    ".text\n");

extern "C" const uint8_t marquee_template_block[];
extern "C" const uint8_t marquee_template_block_end[];

const uint8_t* EmbeddedTemplateBlock() { return marquee_template_block; }
