// The cuckoo blob table under several threads that insert and find disjoint keys at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "blob_blob_table.h"

namespace {

constexpr unsigned kThreads = 8;
// The smallest table safe to grow under concurrent inserts (see blob_blob_table.h); the keys
// overfill it, so it doubles while the threads work.
constexpr size_t kInitialSize = size_t{1} << 18;
constexpr uint32_t kKeysPerThread = 40000;

// Keys are mostly zero bytes and differ in the thread number and index.
key_blob keyOf(unsigned thread, uint32_t i) {
    key_blob kb{};
    kb.blob[0] = static_cast<char>(thread);
    std::memcpy(kb.blob + sizeof kb.blob - sizeof i, &i, sizeof i);
    return kb;
}

mapped_blob valueOf(unsigned thread, uint32_t i) {
    mapped_blob mb;
    for (size_t b = 0; b < sizeof mb.blob; ++b) {
        mb.blob[b] = static_cast<char>(thread * 31 + i + b);
    }
    return mb;
}

bool holds(const blob_blob_table* tbl, unsigned thread, uint32_t i) {
    const key_blob key = keyOf(thread, i);
    const mapped_blob want = valueOf(thread, i);
    mapped_blob found;
    return blob_blob_table_find(tbl, &key, &found) &&
           std::memcmp(found.blob, want.blob, sizeof found.blob) == 0;
}

// Each thread checks every key of its own right after inserting it and again at the end, while
// the others insert and find theirs. Failures are counted per thread and asserted after the join.
TEST(BlobTableThreads, DisjointInsertsAndFinds) {
    blob_blob_table* tbl = blob_blob_table_init(kInitialSize);
    ASSERT_NE(tbl, nullptr);
    const size_t initialBuckets = blob_blob_table_bucket_count(tbl);
    std::vector<uint32_t> failedInserts(kThreads), failedFinds(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (uint32_t i = 0; i < kKeysPerThread; ++i) {
                const key_blob key = keyOf(t, i);
                const mapped_blob value = valueOf(t, i);
                failedInserts[t] += !blob_blob_table_insert(tbl, &key, &value);
                failedFinds[t] += !holds(tbl, t, i);
            }
            for (uint32_t i = 0; i < kKeysPerThread; ++i) {
                failedFinds[t] += !holds(tbl, t, i);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    for (unsigned t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failedInserts[t], 0u) << "thread " << t;
        EXPECT_EQ(failedFinds[t], 0u) << "thread " << t;
    }
    EXPECT_GT(blob_blob_table_bucket_count(tbl), initialBuckets);
    EXPECT_EQ(blob_blob_table_size(tbl), size_t{kThreads} * kKeysPerThread);
    uint32_t missing = 0;
    for (unsigned t = 0; t < kThreads; ++t) {
        for (uint32_t i = 0; i < kKeysPerThread; ++i) {
            missing += !holds(tbl, t, i);
        }
    }
    EXPECT_EQ(missing, 0u);
    blob_blob_table_free(tbl);
}

}  // namespace
