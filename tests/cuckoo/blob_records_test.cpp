// The cuckoo blob table's key hash and equality, and its plain functions from C++ and from C.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "blob_blob_table.h"
#include "c_caller.h"

namespace {

// Builds fixed-size keys from hex or text, checks their hash and equality against known answers,
// and then takes the table through inserts, finds, updates and erases. The rows of kHashCases are
// shared: the hash test runs through the whole list, while the equality and table tests pick rows
// 3 and 4 by index, because those two keys differ only after a zero byte. Reordering the rows
// would quietly take that case away from the later tests.
key_blob keyFromHex(const std::string& hex) {
    key_blob kb;
    EXPECT_EQ(hex.size(), 2 * sizeof kb.blob);
    for (size_t i = 0; i < sizeof kb.blob; ++i) {
        // Byte i comes from digits 2i and 2i+1, so "ff" parses to 255 and the cast keeps its bit
        // pattern even where char is signed. A string that is too short makes substr or stoul
        // throw instead of leaving bytes unset.
        kb.blob[i] = static_cast<char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    }
    return kb;
}

key_blob keyFromText(const char* text) {
    // The braces zero the whole key first, so the bytes after the text are defined and take part
    // in hashing and comparing. The text must fit in the blob; its terminator is not copied.
    key_blob kb{};
    std::memcpy(kb.blob, text, std::strlen(text));
    return kb;
}

mapped_blob valueFilledWith(char c) {
    mapped_blob mb;
    std::memset(mb.blob, c, sizeof mb.blob);
    return mb;
}

// CityHash64 v1.1 reference values: key bytes in hex, then the hash.
const struct HashCase {
    const char* keyHex;
    uint64_t hash;
} kHashCases[] = {
    {"0000000000000000000000000000000000000000000000", 0x22177d010829a60dULL},
    {"ffffffffffffffffffffffffffffffffffffffffffffff", 0x057a22c82c75ef89ULL},
    {"7573657236323834373831383630363637333737323131", 0xec4e496b83f2847dULL},
    {"7573657231000000000000000000000000000000000000", 0x50b301bcc8e6b92aULL},
    {"7573657231000000000000000000000000000000010000", 0xc737f6475afeb839ULL},
    {"000102030405060708090a0b0c0d0e0f10111213141516", 0x0662e334e298fddcULL},
    {"25eb8c48ff89cb854fc09081cc47edfc8619b214fe6592", 0x8fc2d29531c0f93bULL},
    {"d48bfcea9c9d8e3244d7d7e9f1f7de60568de989073f3d", 0x396f8ac7cb02d79bULL},
    {"163901803cd108d88d73afea79c81e4783c695313903c4", 0x3df687549ca561aeULL},
    {"18f12b4c1a34506d7329d20f40c4196fe2d7871a996816", 0xcee5f9aa8efa45c8ULL},
};

// Rows 3 and 4 expect different hashes, so a hash that stopped at the first zero byte could not
// satisfy both.
TEST(KeyHash, IsCityHash64OfAllTwentyThreeBytes) {
    for (const HashCase& c : kHashCases) {
        EXPECT_EQ(std::hash<key_blob>{}(keyFromHex(c.keyHex)), c.hash) << c.keyHex;
    }
}

// The last two pairs differ in the final byte alone and in the first byte alone, which catches a
// comparison that leaves out either end. Both argument orders are tried.
TEST(KeyEquality, ComparesEveryByte) {
    const struct {
        const char* lhsHex;
        const char* rhsHex;
        bool equal;
    } cases[] = {
        {kHashCases[3].keyHex, kHashCases[3].keyHex, true},
        // Equal up to a zero byte, different after it.
        {kHashCases[3].keyHex, kHashCases[4].keyHex, false},
        {"0000000000000000000000000000000000000000000000",
         "0000000000000000000000000000000000000000000001", false},
        {"0000000000000000000000000000000000000000000000",
         "0100000000000000000000000000000000000000000000", false},
    };
    for (const auto& c : cases) {
        const key_blob lhs = keyFromHex(c.lhsHex);
        const key_blob rhs = keyFromHex(c.rhsHex);
        EXPECT_EQ(std::equal_to<key_blob>{}(lhs, rhs), c.equal) << c.lhsHex << " " << c.rhsHex;
        EXPECT_EQ(std::equal_to<key_blob>{}(rhs, lhs), c.equal) << c.rhsHex << " " << c.lhsHex;
    }
}

TEST(BlobTable, InsertFindUpdateErase) {
    blob_blob_table* tbl = blob_blob_table_init(0);
    ASSERT_NE(tbl, nullptr);
    const key_blob key = keyFromHex(kHashCases[3].keyHex);
    const key_blob keyAfterZero = keyFromHex(kHashCases[4].keyHex);
    const mapped_blob first = valueFilledWith('a');
    const mapped_blob second = valueFilledWith('b');
    mapped_blob found;

    EXPECT_FALSE(blob_blob_table_find(tbl, &key, &found));
    // An update of an absent key must not create it; otherwise the first insert below would be
    // refused.
    EXPECT_FALSE(blob_blob_table_update(tbl, &key, &second));
    EXPECT_FALSE(blob_blob_table_erase(tbl, &key));

    EXPECT_TRUE(blob_blob_table_insert(tbl, &key, &first));
    // A duplicate insert is refused and must leave the stored value alone, which the comparison
    // with first confirms further down.
    EXPECT_FALSE(blob_blob_table_insert(tbl, &key, &second));
    // A key that differs only after a zero byte is a key of its own.
    EXPECT_FALSE(blob_blob_table_find(tbl, &keyAfterZero, &found));
    EXPECT_TRUE(blob_blob_table_insert(tbl, &keyAfterZero, &second));
    EXPECT_EQ(blob_blob_table_size(tbl), 2u);
    // A failed find has to stop the test here, since found has no defined contents until a find
    // succeeds.
    ASSERT_TRUE(blob_blob_table_find(tbl, &key, &found));
    EXPECT_EQ(std::memcmp(found.blob, first.blob, sizeof found.blob), 0);

    EXPECT_TRUE(blob_blob_table_update(tbl, &key, &second));
    ASSERT_TRUE(blob_blob_table_find(tbl, &key, &found));
    EXPECT_EQ(std::memcmp(found.blob, second.blob, sizeof found.blob), 0);

    EXPECT_TRUE(blob_blob_table_erase(tbl, &key));
    EXPECT_FALSE(blob_blob_table_find(tbl, &key, &found));
    EXPECT_FALSE(blob_blob_table_erase(tbl, &key));
    // Erasing one key must leave its near twin in place, so the size falls from 2 to 1.
    EXPECT_TRUE(blob_blob_table_contains(tbl, &keyAfterZero));
    EXPECT_EQ(blob_blob_table_size(tbl), 1u);
    blob_blob_table_free(tbl);
}

TEST(BlobTable, ServesCCode) {
    const key_blob key = keyFromText("user1");
    const mapped_blob value = valueFilledWith('v');
    // Starting from zero bytes, found can equal the 'v' value only if the C code really copied it
    // out.
    mapped_blob found = valueFilledWith('\0');
    ASSERT_TRUE(c_insert_then_find(&key, &value, &found));
    EXPECT_EQ(std::memcmp(found.blob, value.blob, sizeof found.blob), 0);
}

}  // namespace
