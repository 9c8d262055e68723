#pragma once

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// The Markdown rows every benchmark program prints: operation | value | baseline | ratio | goal |
// met; and the medians and the date they print them with.
namespace quorvel::bench {

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The date and time of the run, in UTC, for the line above a table.
inline std::string Today() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    return text;
}

inline std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

inline std::string Size(std::size_t bytes) {
    char text[32];
    if (bytes < (1U << 20)) {
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / (1 << 10));
    } else {
        std::snprintf(text, sizeof text, "%.2f MiB", static_cast<double>(bytes) / (1 << 20));
    }
    return text;
}

inline std::string Ratio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

inline const char* Met(bool met) {
    return met ? "yes" : "**no**";
}

inline void Row(const std::string& operation, const std::string& value, const std::string& baseline,
                const std::string& ratio, const std::string& goal, const char* met) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", operation.c_str(), value.c_str(),
                baseline.c_str(), ratio.c_str(), goal.c_str(), met);
}

} // namespace quorvel::bench
