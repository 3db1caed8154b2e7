// The sizes the fixture library foresees for a pair, against the pair it builds.
#include <gtest/gtest.h>

#include "tracegen_lib.h"

namespace {

TraceSpec specWith(uint32_t records, uint32_t operations, uint32_t fieldLength, float read,
                   float insert, float update, std::string loadTypes = {QINSERT}) {
    TraceSpec spec;
    spec.recordCount = records;
    spec.operationCount = operations;
    spec.fieldLength = fieldLength;
    spec.readProportion = read;
    spec.insertProportion = insert;
    spec.updateProportion = update;
    spec.loadTypes = std::move(loadTypes);
    spec.seed = 11;
    return spec;
}

// The run trace's size depends on every draw before it, the load values' included, so a sizing
// walk that lost one draw would count other record types. That the pair holds no more memory than
// these sizes is shown by the tool under an address-space limit, not by a string's capacity, which
// is the standard library's to choose.
TEST(TraceSizes, AreThoseOfTheBuiltPair) {
    const struct {
        const char* name;
        TraceSpec spec;
    } cases[] = {
        {"default mix", specWith(500, 2000, 100, 0.5f, 0.25f, 0.2f)},
        {"no records at all", specWith(0, 0, 100, 0.5f, 0.25f, 0.2f)},
        {"run keys without load records", specWith(0, 300, 100, 0.3f, 0.3f, 0.3f)},
        {"load of every type",
         specWith(401, 1000, 37, 0.1f, 0.3f, 0.5f, {QINSERT, QREAD, QUPDATE, QDELETE})},
        {"values of no bytes", specWith(200, 700, 0, 0.2f, 0.4f, 0.4f)},
        {"only inserts", specWith(100, 900, 100, 0.0f, 1.0f, 0.0f)},
        {"only deletes", specWith(100, 900, 100, 0.0f, 0.0f, 0.0f)},
        {"run types cycled in place of draws", [] {
             TraceSpec spec = specWith(100, 700, 50, 0.5f, 0.25f, 0.2f);
             spec.runTypes = {QUPDATE, QREAD, QINSERT, QDELETE};
             return spec;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TraceSizes sizes = traceSizes(c.spec);
        const TracePair pair = makeTracePair(c.spec);
        EXPECT_EQ(sizes.load, pair.load.size());
        EXPECT_EQ(sizes.run, pair.run.size());
    }
}

}  // namespace
