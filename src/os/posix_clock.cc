/*
 * Reads the wall clock for the time of day and sleeps towards a fixed deadline on the monotonic
 * clock.
 */
#include "os/posix_clock.h"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cmath>

namespace pixtrace::posix {

double SecondsSinceMidnight() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  time_t seconds = now.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  // A leap second (tm_sec 60) stays inside the day.
  int second = std::min(local.tm_sec, 59);
  // Cut off, not rounded: 987654321 ns gives 98, so 0.98 s.
  long hundredths = now.tv_nsec / 10000000;
  return local.tm_hour * 3600 + local.tm_min * 60 + second + hundredths / 100.0;
}

void Sleep(double seconds) {
  // Negated so that NaN returns here too.
  if (!(seconds > 0)) return;
  // The cap of 365 days keeps the cast to time_t in range, even for infinity.
  seconds = std::min(seconds, 86400.0 * 365);
  struct timespec until {};
  clock_gettime(CLOCK_MONOTONIC, &until);
  double whole = std::floor(seconds);
  until.tv_sec += static_cast<time_t>(whole);
  until.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
  if (until.tv_nsec >= 1000000000L) {
    until.tv_nsec -= 1000000000L;
    ++until.tv_sec;
  }
  // Since the deadline is absolute, resuming after a signal does not lengthen the sleep.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace pixtrace::posix
