#pragma once
// Record date text: "dd/MM/yyyy HH:mm:ss" in the device's local time, read
// back day-first, always. Used for UserData.SaveDate and the cloud's
// last-update date, which are compared as points in time.
#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

class RecordDate {
public:
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..days in month
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    // Field order is most significant first, so this orders local wall-clock
    // times; only the repeated hour when clocks go back can compare out of order.
    auto operator<=>(const RecordDate&) const = default;

    static RecordDate Now();
    static RecordDate FromLocal(std::chrono::system_clock::time_point when);
    // None unless the text is exactly the form above with a real calendar date.
    static std::optional<RecordDate> Parse(std::string_view text);

    std::string Format() const;
    // The point in time this local date names (the earlier one when ambiguous).
    std::chrono::system_clock::time_point ToTimePoint() const;
};
