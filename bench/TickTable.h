#pragma once

// The real program's table of tick times (--frame-times), read by its columns' names: the
// header names each column ("ticks", "drawn", "median", "p95", "p99", "max", ">16ms",
// "cpu max"), each right-aligned over its values, so a value is the text that ends where its
// column's name ends. A column the program adds or moves is then still read for what it is.

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class TickTable {
public:
    struct Row {
        int id = 0;
        std::map<std::string, double> values;
        // The value of the named column; -1 when the table has no such column.
        double Value(const std::string& column) const {
            const auto found = values.find(column);
            return found != values.end() ? found->second : -1;
        }
    };

    // The table in a program's output (the lines after "frame times").
    static TickTable Read(const std::string& output) {
        TickTable table;
        std::istringstream lines(output);
        std::vector<std::pair<std::string, size_t>> columns; // name, where it ends
        bool inTable = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("frame times", 0) == 0) {
                inTable = true;
                columns.clear();
                continue;
            }
            if (!inTable) {
                continue;
            }
            if (columns.empty()) {
                columns = Columns(line);
                continue;
            }
            std::istringstream words(line);
            Row row;
            if (!(words >> row.id)) {
                inTable = false; // the table has ended
                continue;
            }
            for (const auto& [name, end] : columns) {
                if (end > line.size()) {
                    continue;
                }
                size_t begin = end;
                while (begin > 0 && line[begin - 1] != ' ') {
                    --begin;
                }
                row.values[name] = std::atof(line.substr(begin, end - begin).c_str());
            }
            table.mRows[row.id] = row;
        }
        return table;
    }

    bool Empty() const { return mRows.empty(); }
    const Row* Find(int id) const {
        const auto found = mRows.find(id);
        return found != mRows.end() ? &found->second : nullptr;
    }

private:
    // The header's names: runs of text parted by two spaces or more (a name has at most one
    // space within it), each with where it ends; the first ("screen") is the rows' id.
    static std::vector<std::pair<std::string, size_t>> Columns(const std::string& header) {
        std::vector<std::pair<std::string, size_t>> columns;
        size_t i = 0;
        while (i < header.size()) {
            while (i < header.size() && header[i] == ' ') {
                ++i;
            }
            const size_t begin = i;
            while (i < header.size() &&
                   !(header[i] == ' ' && (i + 1 >= header.size() || header[i + 1] == ' '))) {
                ++i;
            }
            if (i > begin) {
                columns.emplace_back(header.substr(begin, i - begin), i);
            }
        }
        if (!columns.empty()) {
            columns.erase(columns.begin());
        }
        return columns;
    }

    std::map<int, Row> mRows;
};

} // namespace bench
