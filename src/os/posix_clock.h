#pragma once

// The clock through POSIX calls, for the real platform.

namespace pixtrace::posix {

// As Platform::SecondsSinceMidnight: the local time of day, in hundredths.
double SecondsSinceMidnight();
// As Platform::Sleep: sleeps on the monotonic clock, never spins, and
// returns at once for a span that is not above 0.
void Sleep(double seconds);

}  // namespace pixtrace::posix
