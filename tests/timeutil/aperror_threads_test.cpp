// Concurrent first calls of the error printer: the reading of APERROR_PRINT and the default stream
// are set up once without a data race, and every call prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "aperror.h"

namespace {

constexpr int kThreads = 8;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(AperrorDeathTest, ConcurrentFirstCalls) {
    EXPECT_EXIT(
        {
            setenv("APERROR_PRINT", "1", 1);
            std::latch start(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&start] {
                    start.arrive_and_wait();
                    errno = EDOM;
                    aperror("thread: ");
                });
            for (auto& t : threads) t.join();
            exit(aperror_file == stderr ? 0 : 1);
        },
        testing::ExitedWithCode(0), testing::Truly([](const std::string& err) {
            // A caller's text and the error text are two writes, so lines may interleave.
            return occurrences(err, "thread: ") == kThreads &&
                   occurrences(err, "Numerical argument out of domain\n") == kThreads;
        }));
}

}  // namespace
