/*
 * Splits a result file into rows of cells and clears complete at the first sign of a cut-off row;
 * an empty file has no rows and stays complete.
 */
#include "result_file.h"

#include <sstream>

#include "temp_dir.h"

ResultFile readResultFile(const std::string& path) {
    const std::string content = readFile(path);
    ResultFile file;
    if (!content.empty() && content.back() != '\n') file.complete = false;
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
            cells.push_back(line.substr(start, comma - start));
        // start reaches the line's end only after a closing comma: "a,b," ends at 4 of 4, "a,b" at
        // 2 of 3.
        if (start != line.size() || cells.size() != 60) file.complete = false;
        file.rows.push_back(cells);
    }
    return file;
}
