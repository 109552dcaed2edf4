// The machine's clock behind Clock.
#include "platform/clock.h"

#include <ctime>

namespace gravo {

DateTime SystemClock::now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    DateTime d;
    // When the conversion fails, every field stays 0, month and day included.
    if (::localtime_r(&t, &local) == nullptr) return d;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 give 2024 and 1.
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    return d;
}

}  // namespace gravo
