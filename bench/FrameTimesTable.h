#pragma once

// The real program's --frame-times table, read by the names in its header line rather than by
// the position of its columns, so that a column added to the table leaves the readers right:
//
//   frame times (ms a tick)
//   screen                          ticks  drawn   median      p95 ...      max  >16ms  cpu max
//       16  main menu                 412    412     1.21     2.10 ...     9.80      0     8.70
//   start to the first frame showing the main menu: 812.4 ms
//
// The header's names stand apart by two spaces or more ("cpu max" is one name); the screen's
// own name has no header and may hold spaces, so a row is its screen number, its name and then
// one value for each name after "screen", read from the row's end.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct FrameTimesRow {
    int id = 0;
    std::string name;
    std::map<std::string, double> values;

    // The value of the named column, or `missing` when the table has no such column.
    double Get(const std::string& column, double missing = -1) const {
        const auto found = values.find(column);
        return found != values.end() ? found->second : missing;
    }
};

struct FrameTimesTable {
    std::vector<std::string> columns; // the header's names after "screen"
    std::map<int, FrameTimesRow> rows;
    double bootMs = -1; // start to the first frame showing the main menu; -1 when never drawn

    const FrameTimesRow* Find(int id) const {
        const auto found = rows.find(id);
        return found != rows.end() ? &found->second : nullptr;
    }
};

// The names of a header line: what stands between runs of two spaces or more.
inline std::vector<std::string> HeaderNames(const std::string& line) {
    std::vector<std::string> names;
    std::string name;
    size_t blanks = 0;
    for (const char c : line) {
        if (c == ' ') {
            ++blanks;
            continue;
        }
        if (blanks >= 2 && !name.empty()) {
            names.push_back(name);
            name.clear();
        } else if (blanks == 1 && !name.empty()) {
            name += ' ';
        }
        blanks = 0;
        name += c;
    }
    if (!name.empty()) {
        names.push_back(name);
    }
    return names;
}

// Reads the table from what the program printed; a table with no rows when there is none.
inline FrameTimesTable ReadFrameTimes(const std::string& output) {
    FrameTimesTable table;
    std::istringstream lines(output);
    enum { kBefore, kHeader, kRows } where = kBefore;
    for (std::string line; std::getline(lines, line);) {
        double ms = 0;
        if (std::sscanf(line.c_str(), "start to the first frame showing the main menu: %lf", &ms) ==
            1) {
            table.bootMs = ms;
            where = kBefore;
            continue;
        }
        if (line.rfind("frame times", 0) == 0) {
            where = kHeader;
            continue;
        }
        if (where == kHeader) {
            std::vector<std::string> names = HeaderNames(line);
            if (names.empty() || names.front() != "screen") {
                where = kBefore;
                continue;
            }
            names.erase(names.begin());
            table.columns = names;
            where = kRows;
            continue;
        }
        if (where != kRows) {
            continue;
        }
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) {
            fields.push_back(word);
        }
        char* end = nullptr;
        if (fields.size() < table.columns.size() + 1) {
            continue;
        }
        FrameTimesRow row;
        row.id = static_cast<int>(std::strtol(fields[0].c_str(), &end, 10));
        if (end == fields[0].c_str() || *end != 0) {
            continue;
        }
        const size_t first = fields.size() - table.columns.size();
        for (size_t i = 1; i < first; ++i) {
            row.name += (i > 1 ? " " : "") + fields[i];
        }
        bool numbers = true;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const double value = std::strtod(fields[first + i].c_str(), &end);
            numbers = numbers && end != fields[first + i].c_str() && *end == 0;
            row.values[table.columns[i]] = value;
        }
        if (numbers) {
            table.rows[row.id] = row;
        }
    }
    return table;
}

} // namespace bench
