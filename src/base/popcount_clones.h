#pragma once

// A word loop that counts bits: the build targets every x86-64, where a
// count is a library call, so such a loop is also built for CPUs with the
// popcnt instruction and the loader picks the copy the CPU runs.
//
// ThreadSanitizer instruments the chooser that the loader runs while it
// relocates the program, before the sanitizer's runtime is set up, so the
// program would crash before main: its builds keep the one default copy.
#if defined(__SANITIZE_THREAD__)
#define PIXTRACE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PIXTRACE_THREAD_SANITIZER 1
#endif
#endif
#if defined(__x86_64__) && defined(__ELF__) && !defined(PIXTRACE_THREAD_SANITIZER)
#define PIXTRACE_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define PIXTRACE_POPCOUNT_CLONES
#endif
