// A run body of very many records over little memory: one segment of whole records mapped again
// and again back to back, so that one worker can replay reads for seconds at full rate.
#ifndef TARNWELL_BENCH_REPEATED_BODY_H
#define TARNWELL_BENCH_REPEATED_BODY_H

#include <cstdint>

#include "fixture.h"

namespace bench {

class RepeatedBody {
   public:
    // At least records records: tile, whose body must fill whole pages, over and over. The pages
    // are mapped in advance, so no replay meets a page fault.
    RepeatedBody(const Trace& tile, uint64_t records);
    ~RepeatedBody();
    RepeatedBody(const RepeatedBody&) = delete;
    RepeatedBody& operator=(const RepeatedBody&) = delete;

    const char* data() const { return base_; }
    uint64_t bytes() const { return bytes_; }
    uint64_t records() const { return records_; }

   private:
    int fd_ = -1;
    char* base_ = nullptr;
    uint64_t bytes_ = 0;
    uint64_t records_ = 0;
};

}  // namespace bench

#endif
