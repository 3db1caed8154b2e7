// The XDR coding of a timeval: its 8 bytes, decoding back, signed fields, values too wide for a
// field, and streams that fail part way.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "time_fields.h"
#include "tv_util.h"

namespace {

using Bytes = std::array<unsigned char, 8>;
const Bytes kWire{0x57, 0x5C, 0x1A, 0x95, 0x00, 0x07, 0xA1, 0x20};
const Fields kValue{1465653909, 500'000};
constexpr int64_t kUntouched = 77;

TEST(XdrTimeval, MemoryStreams) {
    const struct {
        unsigned size;  // of the stream
        bool_t want;
        Bytes wantBytes;    // encoding {1465653909, 500000}
        Fields wantFields;  // decoding kWire into {kUntouched, kUntouched}
    } cases[] = {
        {8, 1, kWire, kValue},
        {4, 0, {0x57, 0x5C, 0x1A, 0x95}, {kValue.first, kUntouched}},
        {3, 0, {}, {kUntouched, kUntouched}},
    };
    for (const auto& c : cases) {
        Bytes bytes{};
        XDR stream;
        xdrmem_create(&stream, reinterpret_cast<char*>(bytes.data()), c.size, XDR_ENCODE);
        struct timeval time = tv(kValue);
        EXPECT_EQ(xdr_timeval(&stream, &time), c.want) << c.size;
        EXPECT_EQ(bytes, c.wantBytes) << c.size;

        Bytes wire = kWire;
        xdrmem_create(&stream, reinterpret_cast<char*>(wire.data()), c.size, XDR_DECODE);
        time = tv({kUntouched, kUntouched});
        EXPECT_EQ(xdr_timeval(&stream, &time), c.want) << c.size;
        EXPECT_EQ(fields(time), c.wantFields) << c.size;
    }
}

// Negative and boundary fields: each value encodes to its bytes, and those bytes, written here
// by hand, decode back to the value, so a decode that does not sign-extend is caught.
TEST(XdrTimeval, SignedFieldsBothWays) {
    constexpr int64_t kMin32 = INT32_MIN;
    constexpr int64_t kMax32 = INT32_MAX;
    const struct {
        Fields value;
        Bytes wire;
    } cases[] = {
        {{-1, -1}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{kMin32, kMax32}, {0x80, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF}},
        {{kMax32, kMin32}, {0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}},
        {{-5, -999'999}, {0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xF0, 0xBD, 0xC1}},
    };
    for (const auto& c : cases) {
        Bytes bytes{};
        XDR stream;
        xdrmem_create(&stream, reinterpret_cast<char*>(bytes.data()), bytes.size(), XDR_ENCODE);
        struct timeval time = tv(c.value);
        EXPECT_EQ(xdr_timeval(&stream, &time), 1) << c.value.first;
        EXPECT_EQ(bytes, c.wire) << c.value.first;

        Bytes wire = c.wire;
        xdrmem_create(&stream, reinterpret_cast<char*>(wire.data()), wire.size(), XDR_DECODE);
        time = tv({kUntouched, kUntouched});
        EXPECT_EQ(xdr_timeval(&stream, &time), 1) << c.value.first;
        EXPECT_EQ(fields(time), c.value) << c.value.first;
    }

    // The seconds keep their sign when the stream ends before the microseconds.
    Bytes wire = cases[0].wire;
    XDR stream;
    xdrmem_create(&stream, reinterpret_cast<char*>(wire.data()), 4, XDR_DECODE);
    struct timeval time = tv({kUntouched, kUntouched});
    EXPECT_EQ(xdr_timeval(&stream, &time), 0);
    EXPECT_EQ(fields(time), Fields(-1, kUntouched));
}

// Each field at the edges of the signed 32-bit range and just past them: a value that fits is
// coded whole, one that does not is refused before either field reaches the stream, so a
// refused tv_usec leaves no seconds behind it.
TEST(XdrTimeval, EncodingRefusesAFieldPastTheSigned32BitRange) {
    constexpr int64_t kTwoTo31 = int64_t{1} << 31;
    constexpr unsigned char kFill = 0xA5;
    const struct {
        int64_t edge;
        bool fits;
    } cases[] = {
        {INT32_MAX, true},  {INT32_MIN, true},          {kTwoTo31, false},
        {kTwoTo31 + 5, false}, {-kTwoTo31 - 1, false},
    };
    for (const auto& [edge, fits] : cases) {
        for (const Fields& value : {Fields{edge, 0}, Fields{0, edge}}) {
            SCOPED_TRACE(testing::Message() << "{" << value.first << ", " << value.second << "}");
            Bytes bytes;
            bytes.fill(kFill);
            XDR stream;
            xdrmem_create(&stream, reinterpret_cast<char*>(bytes.data()), bytes.size(), XDR_ENCODE);
            struct timeval time = tv(value);
            EXPECT_EQ(xdr_timeval(&stream, &time), fits ? 1 : 0);
            EXPECT_EQ(xdr_getpos(&stream), fits ? 8u : 0u);
            if (!fits) {
                Bytes untouched;
                untouched.fill(kFill);
                EXPECT_EQ(bytes, untouched);
            }
            EXPECT_EQ(fields(time), value);
        }
    }
}

// A stream that refuses every field and counts how often it is asked for one.
int refusals;
bool_t refuseGet(XDR*, long*) {
    ++refusals;
    return 0;
}
bool_t refusePut(XDR*, const long*) {
    ++refusals;
    return 0;
}

TEST(XdrTimeval, AFailedFirstFieldLeavesTheSecondAlone) {
    XDR::xdr_ops refusing{};
    refusing.x_getlong = refuseGet;
    refusing.x_putlong = refusePut;
    for (const xdr_op op : {XDR_ENCODE, XDR_DECODE}) {
        XDR stream{};
        stream.x_op = op;
        stream.x_ops = &refusing;
        refusals = 0;
        struct timeval time = tv({kUntouched, kUntouched});
        EXPECT_EQ(xdr_timeval(&stream, &time), 0) << op;
        EXPECT_EQ(refusals, 1) << op;
    }
}

}  // namespace
