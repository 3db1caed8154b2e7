// The header row of the result file, text for text.
#include <gtest/gtest.h>

#include "result_under_test.h"

namespace {

std::string expectedHeader() {
    std::string header =
        "Interface,Workload,ConfigID,Number of threads,Preloaded records,Preload time used,"
        "Preload energy used UJ,Preload Operation per seconds,Preload Joule per operation,"
        "Number of operations in trace,Number executed of Operations,Target input Rate,"
        "Target input Rate adjusted,Target runtime,Total runtime,Average runtime per thread,"
        "Average sleep time per thread,Idle energy UJ,Run energy UJ,Operation per second,"
        "Joule per operation,";
    const char* labels[] = {"samples taken", "mean",   "median", "10.0th", "20.0th",
                            "30.0th",        "40.0th", "50.0th", "60.0th", "70.0th",
                            "80.0th",        "90.0th", "100.0th"};
    // The 21 fixed cells above plus 3 types times 13 labels make the 60 cells. The first label of
    // the first block comes out as "read latency samples taken".
    for (const char* type : {"read", "insert", "update"})
        for (const char* label : labels) header += std::string(type) + " latency " + label + ",";
    return header + "\n";
}

TEST(ResultHeader, IsTheSixtyCellsInTheirOrder) {
    ResultUnderTest file;
    file.close();
    const std::string content = readFile(file.path());
    EXPECT_EQ(content, expectedHeader());
    // Only the newline is cut, because cellsOf expects the row to end with its comma. For an empty
    // file size() - 1 wraps to the largest size_t, which substr clamps, so the checks fail without
    // an exception.
    EXPECT_EQ(cellsOf(content.substr(0, content.size() - 1)).size(), 60u);
}

}  // namespace
