// The local date and time, read for the date line of the report. The program
// binds the system clock; tests bind a fixed one, so that a dated report is
// the same on every run.
#pragma once

namespace gravo {

struct DateTime {
    int year = 0;    // four digits
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
};

// The machine's clock, in local time.
class SystemClock : public Clock {
public:
    DateTime now() override;
};

}  // namespace gravo
