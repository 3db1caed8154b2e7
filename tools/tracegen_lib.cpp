// Trace pairs built from parameters: load keys "u" and a record number, run records drawn from
// the proportions with a seeded generator of our own, so the bytes never depend on the library.
#include "tracegen_lib.h"

#include <cstdio>
#include <cstring>

namespace {

// splitmix64: small, seedable, the same everywhere.
struct Random {
    static constexpr uint64_t step = 0x9E3779B97F4A7C15ULL;
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += step);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // The state only counts draws, so passing over n of them is one step.
    void skip(uint64_t n) { state += n * step; }
};

bool hasValue(uint8_t type) { return type == QINSERT || type == QUPDATE; }

// Pads with zeros to exactly keyLength bytes: length 16 and number 42 give "u", 13 zeros and "42".
// A number too long for the field loses its last digits, so length 3 turns 1234 into "u12", the
// same key as 12. The early return keeps keyLength - 1 from wrapping to a huge padding count.
void appendKey(std::string& out, uint32_t keyLength, uint64_t number) {
    if (keyLength == 0) return;
    std::string digits = std::to_string(number);
    std::string key = "u";
    if (digits.size() < keyLength - 1) key.append(keyLength - 1 - digits.size(), '0');
    key += digits;
    out.append(key, 0, keyLength);
}

// Takes one draw per byte, so a different field length also shifts every later draw from the same
// generator.
void appendValue(std::string& out, uint32_t fieldLength, Random& random) {
    for (uint32_t i = 0; i < fieldLength; ++i) out.push_back(static_cast<char>('a' + random.next() % 26));
}

void appendRecord(std::string& out, const TraceSpec& spec, uint8_t type, uint64_t keyNumber,
                  Random& random) {
    out.push_back(static_cast<char>(type));
    appendKey(out, spec.keyLength, keyNumber);
    if (hasValue(type)) appendValue(out, spec.fieldLength, random);
}

// The run record type that a draw from [0, 1) falls on; what the proportions leave are deletes.
uint8_t drawnType(const TraceSpec& spec, double draw) {
    if (draw < spec.readProportion) return QREAD;
    if (draw < spec.readProportion + spec.insertProportion) return QINSERT;
    if (draw < spec.readProportion + spec.insertProportion + spec.updateProportion) return QUPDATE;
    return QDELETE;
}

// The struct's memory is the file format here, so byte order and field layout are those of the
// machine that runs this.
std::string headerBytes(const TraceSpec& spec) {
    const traceConfig_t header = traceHeader(spec);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

uint64_t recordBytes(const TraceSpec& spec, uint8_t type) {
    return 1 + static_cast<uint64_t>(spec.keyLength) + (hasValue(type) ? spec.fieldLength : 0);
}

// A count past what memory can address stays at the largest one, so that reserving it fails
// at once instead of wrapping to a small size.
void addBytes(uint64_t& total, uint64_t bytes) {
    if (__builtin_add_overflow(total, bytes, &total)) total = UINT64_MAX;
}

enum class Trace { load, run };

// Draws the pair's records in file order and hands each to take(trace, type, key, random), which
// must draw the record's value, if it has one, from random before the next record is drawn.
template <typename Take>
void drawRecords(const TraceSpec& spec, Take&& take) {
    Random random{spec.seed};
    for (uint64_t r = 0; r < spec.recordCount; ++r) {
        const uint8_t type = static_cast<uint8_t>(spec.loadTypes[r % spec.loadTypes.size()]);
        take(Trace::load, type, r, random);
    }
    uint64_t nextInsertKey = spec.recordCount;
    for (uint64_t o = 0; o < spec.operationCount; ++o) {
        const uint8_t type = spec.runTypes.empty()
                                 ? drawnType(spec, random.unit())
                                 : static_cast<uint8_t>(spec.runTypes[o % spec.runTypes.size()]);
        const uint64_t key = type == QINSERT ? nextInsertKey++
                                             : (spec.recordCount ? random.next() % spec.recordCount : 0);
        take(Trace::run, type, key, random);
    }
}

}  // namespace

traceConfig_t traceHeader(const TraceSpec& spec) {
    // Starts uninitialised, so a field added to traceConfig_t must also be set below or its bytes
    // are indeterminate.
    traceConfig_t header;
    header.keyLength = spec.keyLength;
    header.fieldlength = spec.fieldLength;
    header.operationcount = spec.operationCount;
    header.recordcount = spec.recordCount;
    header.insertproportion = spec.insertProportion;
    header.readproportion = spec.readProportion;
    header.updateproportion = spec.updateProportion;
    header.requestdistribution = spec.requestDistribution;
    return header;
}

TraceSizes traceSizes(const TraceSpec& spec) {
    TraceSizes sizes{sizeof(traceConfig_t) + (spec.recordCount == 0),
                     sizeof(traceConfig_t) + (spec.operationCount == 0)};
    drawRecords(spec, [&](Trace trace, uint8_t type, uint64_t, Random& random) {
        addBytes(trace == Trace::load ? sizes.load : sizes.run, recordBytes(spec, type));
        if (hasValue(type)) random.skip(spec.fieldLength);
    });
    return sizes;
}

TracePair makeTracePair(const TraceSpec& spec) {
    // Filled to the exact size, so that the pair never holds more than its bytes, not even while
    // a string grows.
    const TraceSizes sizes = traceSizes(spec);
    const std::string header = headerBytes(spec);
    TracePair pair;
    pair.load.reserve(sizes.load);
    pair.load += header;
    pair.run.reserve(sizes.run);
    pair.run += header;
    drawRecords(spec, [&](Trace trace, uint8_t type, uint64_t key, Random& random) {
        appendRecord(trace == Trace::load ? pair.load : pair.run, spec, type, key, random);
    });
    // A body is never empty: a trace without records still carries one byte no walk reads.
    if (spec.recordCount == 0) pair.load.push_back('\0');
    if (spec.operationCount == 0) pair.run.push_back('\0');
    return pair;
}

// Kept apart from the driver's own walk, so a fault there cannot hide in the fixtures.
uint64_t recordOffset(const std::string& trace, const traceConfig_t& header, uint64_t n) {
    uint64_t offset = sizeof(traceConfig_t);
    for (uint64_t r = 0; r < n; ++r) {
        const uint8_t type = static_cast<uint8_t>(trace[offset]);
        offset += 1 + static_cast<uint64_t>(header.keyLength);
        if (hasValue(type)) offset += header.fieldlength;
    }
    return offset;
}

void applyVariant(TracePair& pair, Variant variant) {
    traceConfig_t header;
    // The load header is still identical at this point, so this one copy serves the walks over
    // both traces.
    memcpy(&header, pair.run.data(), sizeof header);
    switch (variant) {
        case Variant::none: break;
        case Variant::shortHeader: pair.run.resize(20); break;
        // Adding one always changes the byte, with 255 going to 0, so the headers differ whatever
        // distribution was chosen.
        case Variant::headerDiffers: pair.run[28] = static_cast<char>(pair.run[28] + 1); break;
        case Variant::badType:
            // Picks the middle record, number 50 of 100, so valid records come before the bad one.
            // There must be at least one operation for this to hit a counted record.
            pair.run[recordOffset(pair.run, header, header.operationcount / 2)] = 4;
            break;
        // The offset after the last counted record is the end of the body, so one less drops its
        // final byte.
        case Variant::truncated: pair.run.resize(recordOffset(pair.run, header, header.operationcount) - 1); break;
        case Variant::noU:
            // The extra 1 steps over the type byte to the first byte of the key.
            pair.load[recordOffset(pair.load, header, header.recordcount / 2) + 1] = 'x';
            break;
    }
}

// Names must match exactly. An unknown name returns false and leaves variant as it was.
bool parseVariant(const std::string& name, Variant& variant) {
    static const struct {
        const char* name;
        Variant variant;
    } names[] = {{"none", Variant::none},         {"short-header", Variant::shortHeader},
                 {"header-differs", Variant::headerDiffers}, {"bad-type", Variant::badType},
                 {"truncated", Variant::truncated}, {"no-u", Variant::noU}};
    for (const auto& entry : names) {
        if (name == entry.name) {
            variant = entry.variant;
            return true;
        }
    }
    return false;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered bytes may fail only when flushed there.
    return fclose(file) == 0 && written;
}
