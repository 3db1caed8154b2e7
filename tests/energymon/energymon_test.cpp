// The default meter record as a caller gets it, before any powercap file is read: its slots,
// its fixed answers and the copying of its source name.
#include "energymon.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(DefaultMeter, FillsEverySlotAndAnEmptyState) {
    energymon em{};
    int something = 0;
    em.state = &something;
    ASSERT_EQ(energymon_get_default(&em), 0);
    EXPECT_EQ(em.state, nullptr);
    ASSERT_TRUE(em.finit && em.fread && em.ffinish && em.fsource && em.finterval && em.fprecision &&
                em.fexclusive);
    EXPECT_EQ(em.finterval(&em), 1000u);
    EXPECT_EQ(em.fprecision(&em), 0u);
    EXPECT_EQ(em.fexclusive(), 0);
    // Not started: nothing to read and nothing to finish.
    EXPECT_EQ(em.fread(&em), 0u);
    EXPECT_NE(em.ffinish(&em), 0);
}

TEST(DefaultMeter, NeedsARecordToFill) {
    errno = 0;
    EXPECT_NE(energymon_get_default(nullptr), 0);
    EXPECT_EQ(errno, EINVAL);
}

TEST(DefaultMeter, CopiesItsSourceNameWithinTheGivenSize) {
    struct Case {
        size_t size;
        std::string buffer;  // all 16 bytes after the copy; '.' marks bytes left untouched
    };
    const Case cases[] = {
        {16, std::string("Intel RAPL\0.....", 16)}, {11, std::string("Intel RAPL\0.....", 16)},
        {10, std::string("Intel RAP\0......", 16)}, {5, std::string("Inte\0...........", 16)},
        {1, std::string("\0...............", 16)},  {0, std::string("................", 16)},
    };
    energymon em{};
    ASSERT_EQ(energymon_get_default(&em), 0);
    for (const Case& c : cases) {
        std::string buffer(16, '.');
        EXPECT_EQ(em.fsource(buffer.data(), c.size), buffer.data());
        EXPECT_EQ(buffer, c.buffer) << "size " << c.size;
    }
}

}  // namespace
