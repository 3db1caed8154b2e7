// How the recording store tells how many lines the program's result file holds: through the
// open file, which a move or an unlink of its name does not take away.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "event_log.h"
#include "temp_dir.h"

namespace {

TEST(ResultFileLines, AreCountedInTheOpenFileWhateverBecameOfItsName) {
    TempDir dir;
    EXPECT_EQ(event_log::resultFileLines(), -1);  // none open
    const std::string name = dir.file("rows.csv"), moved = dir.file("elsewhere.csv");
    FILE* rows = fopen(name.c_str(), "w");
    ASSERT_NE(rows, nullptr);
    fputs("header,\nrow,\n", rows);
    fflush(rows);
    EXPECT_EQ(event_log::resultFileLines(), 2);
    ASSERT_EQ(rename(name.c_str(), moved.c_str()), 0);
    EXPECT_EQ(event_log::resultFileLines(), 2);
    ASSERT_EQ(unlink(moved.c_str()), 0);
    fputs("row,\n", rows);
    fflush(rows);
    EXPECT_EQ(event_log::resultFileLines(), 3);
    fclose(rows);
}

}  // namespace
