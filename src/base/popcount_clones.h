#pragma once

// A word loop that counts bits: the build targets every x86-64, where a
// count is a library call, so such a loop is also built for CPUs with the
// popcnt instruction and the loader picks the copy the CPU runs.
#if defined(__x86_64__) && defined(__ELF__)
#define PIXTRACE_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define PIXTRACE_POPCOUNT_CLONES
#endif
