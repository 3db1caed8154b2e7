// Reads a result file back as rows of cells, and tells whether every row is complete.
#ifndef TARNWELL_RESULT_FILE_H
#define TARNWELL_RESULT_FILE_H

#include <string>
#include <vector>

struct ResultFile {
    std::vector<std::vector<std::string>> rows;  // the header row first
    bool complete = true;  // every row has 60 cells, each ending with a comma, and a newline
};

ResultFile readResultFile(const std::string& path);

#endif
