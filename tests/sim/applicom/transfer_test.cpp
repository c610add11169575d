// The memory back-end's transfers: write-then-read round trips for every
// unit, the layout of bits, bytes and 32-bit items in the buffer, which area
// each function reaches, and readident.
#include <algorithm>
#include <cstring>
#include <vector>

#include "applicom_fixture.h"

namespace applicomtest {
namespace {

// Tells WordsOf how many buffer words a transfer's count fills.
enum class Unit { Bit, Byte, Word, Bcd, Double };

// A pair of write and read functions for one unit, with the count and start address that the round
// trip uses.
struct RoundTrip {
    const char* name;
    ApplicomTransferFn write;
    ApplicomTransferFn read;
    Unit unit;
    uint16_t count;
    uint32_t address;
};

// Each buffer word holds 16 bits, 2 bytes or 1 word, and each 32-bit item takes 2 words. For
// example, 37 bits need (37 + 15) / 16 = 3 words and 5 bytes need 3 words. The trailing return is
// reached only for a value outside the enumerators.
uint32_t WordsOf(Unit unit, uint32_t count) {
    switch (unit) {
        case Unit::Bit:
            return (count + 15) / 16;
        case Unit::Byte:
            return (count + 1) / 2;
        case Unit::Word:
        case Unit::Bcd:
            return count;
        case Unit::Double:
            return 2 * count;
    }
    return 0;
}

// A pattern of the call's words; bits and bytes beyond the count are 0, as a
// read hands them back.
std::vector<uint16_t> Pattern(Unit unit, uint32_t count) {
    std::vector<uint16_t> words(WordsOf(unit, count));
    for (size_t i = 0; i < words.size(); ++i) {
        if (unit == Unit::Bcd) {
            // BCD words are made from a decimal number below 10000, one digit per nibble. For i =
            // 0, v is 4321 and the word is 0x4321.
            const auto v = static_cast<unsigned>((i * 1237 + 4321) % 10000);
            words[i] = static_cast<uint16_t>((v / 1000) << 12 | (v / 100 % 10) << 8 |
                                             (v / 10 % 10) << 4 | v % 10);
        } else {
            // The product can pass 16 bits; the cast keeps its low 16 bits.
            words[i] = static_cast<uint16_t>(0xA55A ^ (i * 0x1357));
        }
    }
    if (unit == Unit::Bit && count % 16 != 0) {
        // Clears the bits past the count in the last word. With 37 bits, 37 % 16 = 5, so the last
        // word is masked with 0x1F.
        words.back() = static_cast<uint16_t>(words.back() & ((1u << (count % 16)) - 1));
    }
    if (unit == Unit::Byte && count % 2 != 0) words.back() &= 0x00FF;
    return words;
}

class RoundTripTest : public ApplicomTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, AReadGivesBackWhatAWriteSent) {
    const RoundTrip& trip = GetParam();
    const std::vector<uint16_t> pattern = Pattern(trip.unit, trip.count);

    Buffer sent = SentinelBuffer();
    std::copy(pattern.begin(), pattern.end(), sent.begin());
    // Bits and a byte beyond the count are not sent.
    if (trip.unit == Unit::Bit && trip.count % 16 != 0) {
        sent[pattern.size() - 1] |= static_cast<uint16_t>(0xFFFF << (trip.count % 16));
    }
    if (trip.unit == Unit::Byte && trip.count % 2 != 0) sent[pattern.size() - 1] |= 0xFF00;
    // Uses channel 3 and equipment 17, away from the channel 0, equipment 5 that the other tests
    // use.
    Request write{.channel = 3, .equipment = 17, .count = trip.count, .address = trip.address};
    ASSERT_EQ(Call(trip.write, write, sent.data()), APPLICOM_STATUS_OK);
    EXPECT_EQ(write.count, trip.count);

    Buffer received = SentinelBuffer();
    Request read{.channel = 3, .equipment = 17, .count = trip.count, .address = trip.address};
    ASSERT_EQ(Call(trip.read, read, received.data()), APPLICOM_STATUS_OK);
    EXPECT_EQ(read.count, trip.count);
    for (size_t i = 0; i < pattern.size(); ++i) {
        EXPECT_EQ(received[i], pattern[i]) << "word " << i;
    }
    // The sentinel just past the pattern shows that the read filled only the words its count
    // needs.
    EXPECT_EQ(received[pattern.size()], kSentinel) << "the read wrote past its words";

    // The same place of another equipment is untouched.
    Buffer other = SentinelBuffer();
    // Equipment 18 reads zeros at the same place, so each equipment's memory is kept apart.
    Request elsewhere{.channel = 3, .equipment = 18, .count = trip.count, .address = trip.address};
    ASSERT_EQ(Call(trip.read, elsewhere, other.data()), APPLICOM_STATUS_OK);
    EXPECT_TRUE(std::all_of(other.begin(), other.begin() + pattern.size(),
                            [](uint16_t w) { return w == 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    EveryUnit, RoundTripTest,
    ::testing::Values(RoundTrip{"packbit", writepackbit, readpackbit, Unit::Bit, 37, 1000},
                      RoundTrip{"packqbit", writepackqbit, readpackqbit, Unit::Bit, 16384, 0},
                      RoundTrip{"packbyte", writepackbyte, readpackbyte, Unit::Byte, 5, 2043},
                      RoundTrip{"packqbyte", writepackqbyte, readpackqbyte, Unit::Byte, 2, 9},
                      RoundTrip{"byte", writebyte, readbyte, Unit::Byte, 7, 4089},
                      RoundTrip{"qbyte", writeqbyte, readqbyte, Unit::Byte, 2048, 1},
                      RoundTrip{"word", writeword, readword, Unit::Word, 10, 100},
                      RoundTrip{"qword", writeqword, readqword, Unit::Word, 1024, 3072},
                      RoundTrip{"wordbcd", writewordbcd, readwordbcd, Unit::Bcd, 12, 4084},
                      RoundTrip{"dword", writedword, readdword, Unit::Double, 3, 2045},
                      RoundTrip{"fword", writefword, readfword, Unit::Double, 512, 7}),
    [](const ::testing::TestParamInfo<RoundTrip>& trip) { return std::string(trip.param.name); });

TEST_F(ApplicomTest, BitsAndBytesArePackedLowFirst) {
    // Bits 0..19: 1 at 0, 2, 3, 15, 16 and 19.
    uint8_t bits[20] = {};
    for (int i : {0, 2, 3, 15, 16, 19}) bits[i] = 1;
    ASSERT_EQ(applicom_sim_poke(0, 5, "bit", 0, 20, bits), 0);
    Buffer buffer = SentinelBuffer();
    Request request{.count = 20};
    ASSERT_EQ(Call(readpackbit, request, buffer.data()), 0);
    // Bits 0, 2, 3 and 15 give 1 + 4 + 8 + 0x8000 = 0x800D. Bits 16 and 19 give 0x0009 in the next
    // word.
    EXPECT_EQ(buffer[0], 0x800D);
    EXPECT_EQ(buffer[1], 0x0009);
    EXPECT_EQ(buffer[2], kSentinel);

    // The packed byte functions see the same bits eight at a time.
    buffer = SentinelBuffer();
    request = {.count = 3, .address = 0};
    // Three packed bytes cover bits 0 to 23. The third byte, bits 16 to 23, lies in the low half
    // of the second word, and its high half is 0.
    ASSERT_EQ(Call(readpackbyte, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x800D);
    EXPECT_EQ(buffer[1], 0x0009);
    EXPECT_EQ(buffer[2], kSentinel);

    const uint8_t bytes[3] = {0x11, 0x22, 0x33};
    ASSERT_EQ(applicom_sim_poke(0, 5, "byte", 10, 3, bytes), 0);
    buffer = SentinelBuffer();
    request = {.count = 3, .address = 10};
    ASSERT_EQ(Call(readbyte, request, buffer.data()), 0);
    // Bytes are packed low first: 0x11 and 0x22 make 0x2211, and the odd third byte leaves the
    // high half 0.
    EXPECT_EQ(buffer[0], 0x2211);
    EXPECT_EQ(buffer[1], 0x0033);
    EXPECT_EQ(buffer[2], kSentinel);

    // A write of three bytes takes the low half of the second word only.
    uint16_t sent[2] = {0xBBAA, 0xFFCC};
    request = {.count = 3, .address = 20};
    ASSERT_EQ(Call(writebyte, request, sent), 0);
    uint8_t stored[4] = {};
    ASSERT_EQ(applicom_sim_peek(0, 5, "byte", 20, 4, stored), 0);
    EXPECT_EQ(stored[0], 0xAA);
    EXPECT_EQ(stored[1], 0xBB);
    EXPECT_EQ(stored[2], 0xCC);
    // The 0xFF high half of the second word is not stored, so byte 23 keeps its 0.
    EXPECT_EQ(stored[3], 0x00);
}

// The write clears only bits 5 to 24 (20 bits from 5). The other 44 bits keep the ones poked
// before.
TEST_F(ApplicomTest, ABitWriteKeepsTheBitsAroundIt) {
    uint8_t ones[64];
    std::memset(ones, 1, sizeof ones);
    ASSERT_EQ(applicom_sim_poke(0, 5, "qbit", 0, 64, ones), 0);
    uint16_t zeros[2] = {0, 0};
    Request request{.count = 20, .address = 5};
    ASSERT_EQ(Call(writepackqbit, request, zeros), 0);
    uint8_t bits[64] = {};
    ASSERT_EQ(applicom_sim_peek(0, 5, "qbit", 0, 64, bits), 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bits[i], i >= 5 && i < 25 ? 0 : 1) << "bit " << i;
}

TEST_F(ApplicomTest, ThirtyTwoBitItemsLieLowHalfFirst) {
    const uint32_t value = 0x12345678;
    // The 32-bit pattern of -2.5f is 0xC0200000, so the low half 0x0000 comes first.
    const float real = -2.5f;  // 0xC0200000
    ASSERT_EQ(applicom_sim_poke(0, 5, "dword", 4, 1, &value), 0);
    ASSERT_EQ(applicom_sim_poke(0, 5, "fword", 4, 1, &real), 0);
    Buffer buffer = SentinelBuffer();
    Request request{.count = 1, .address = 4};
    ASSERT_EQ(Call(readdword, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x5678);
    EXPECT_EQ(buffer[1], 0x1234);
    EXPECT_EQ(buffer[2], kSentinel);
    // The request is reused as it stands, because the successful dword read handed back count 1.
    ASSERT_EQ(Call(readfword, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x0000);
    EXPECT_EQ(buffer[1], 0xC020);
}

TEST_F(ApplicomTest, BcdFunctionsConvertTheWordArea) {
    const uint16_t words[2] = {1234, 9999};
    ASSERT_EQ(applicom_sim_poke(0, 5, "word", 0, 2, words), 0);
    Buffer buffer = SentinelBuffer();
    Request request{.count = 2};
    ASSERT_EQ(Call(readwordbcd, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x1234);
    EXPECT_EQ(buffer[1], 0x9999);

    uint16_t sent[1] = {0x0987};
    request = {.count = 1, .address = 1};
    ASSERT_EQ(Call(writewordbcd, request, sent), 0);
    uint16_t stored = 0;
    ASSERT_EQ(applicom_sim_peek(0, 5, "word", 1, 1, &stored), 0);
    EXPECT_EQ(stored, 987);
}

// Every area holds something different at the same place; each read function
// must hand back its own area's.
TEST_F(ApplicomTest, EachReadFunctionReachesItsOwnArea) {
    // Each bit area gets a different bit set among bits 8 to 15: bit 8 in bit, 9 in ibit and 10 in
    // qbit. Eight bits read at 8 therefore give 0x01, 0x02 or 0x04. Packed byte 1 covers the same
    // bits 8 to 15, which is why the packed byte reads expect the same values.
    const uint8_t bitBytes[3][8] = {
        {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0}};
    const char* bitAreas[3] = {"bit", "ibit", "qbit"};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(applicom_sim_poke(0, 5, bitAreas[i], 8, 8, bitBytes[i]), 0);
    const uint8_t bytes[3] = {0x11, 0x22, 0x33};
    ASSERT_EQ(applicom_sim_poke(0, 5, "byte", 1, 1, &bytes[0]), 0);
    ASSERT_EQ(applicom_sim_poke(0, 5, "ibyte", 1, 1, &bytes[1]), 0);
    ASSERT_EQ(applicom_sim_poke(0, 5, "qbyte", 1, 1, &bytes[2]), 0);
    const uint16_t words[3] = {1111, 2222, 3333};
    ASSERT_EQ(applicom_sim_poke(0, 5, "word", 1, 1, &words[0]), 0);
    ASSERT_EQ(applicom_sim_poke(0, 5, "iword", 1, 1, &words[1]), 0);
    ASSERT_EQ(applicom_sim_poke(0, 5, "qword", 1, 1, &words[2]), 0);
    const uint32_t dword = 0x00010002;
    const float fword = 1.0f;  // 0x3F800000
    ASSERT_EQ(applicom_sim_poke(0, 5, "dword", 1, 1, &dword), 0);
    ASSERT_EQ(applicom_sim_poke(0, 5, "fword", 1, 1, &fword), 0);

    struct Case {
        ApplicomTransferFn read;
        const char* name;
        uint32_t address;
        uint16_t count;
        uint16_t word0;
        uint16_t word1;
    };
    // 1111 is read as BCD 0x1111. The dword 0x00010002 comes low half first, and 1.0f (0x3F800000)
    // gives 0x0000 then 0x3F80.
    const Case cases[] = {
        {readpackbit, "readpackbit", 8, 8, 0x01, 0},
        {readpackibit, "readpackibit", 8, 8, 0x02, 0},
        {readpackqbit, "readpackqbit", 8, 8, 0x04, 0},
        {readpackbyte, "readpackbyte", 1, 1, 0x01, 0},
        {readpackibyte, "readpackibyte", 1, 1, 0x02, 0},
        {readpackqbyte, "readpackqbyte", 1, 1, 0x04, 0},
        {readbyte, "readbyte", 1, 1, 0x11, 0},
        {readibyte, "readibyte", 1, 1, 0x22, 0},
        {readqbyte, "readqbyte", 1, 1, 0x33, 0},
        {readword, "readword", 1, 1, 1111, 0},
        {readiword, "readiword", 1, 1, 2222, 0},
        {readqword, "readqword", 1, 1, 3333, 0},
        {readwordbcd, "readwordbcd", 1, 1, 0x1111, 0},
        {readdword, "readdword", 1, 1, 0x0002, 0x0001},
        {readfword, "readfword", 1, 1, 0x0000, 0x3F80},
    };
    for (const Case& c : cases) {
        // The first word starts at 0xEEEE so that a read which writes nothing shows. A one-item
        // read of bytes or words must leave the second word 0.
        uint16_t buffer[2] = {0xEEEE, 0};
        Request request{.count = c.count, .address = c.address};
        ASSERT_EQ(Call(c.read, request, buffer), 0) << c.name;
        EXPECT_EQ(buffer[0], c.word0) << c.name;
        EXPECT_EQ(buffer[1], c.word1) << c.name;
        // The name recorded for the last call shows which function the simulator actually ran.
        EXPECT_STREQ(LastCall().function, c.name);
    }
}

TEST_F(ApplicomTest, ReadidentGivesTheTypeTextAndTheNumbers) {
    // Only channel 2, equipment 9 gets the configured text. Equipment 10 gets the default text.
    // Both are padded with spaces to 24 characters.
    Configure("ident 2 9 \"PUMP STATION 4\"\n");
    for (const auto& [equipment, text] :
         {std::pair<uint16_t, const char*>{9, "PUMP STATION 4          "},
          std::pair<uint16_t, const char*>{10, "SIMULATED EQUIPMENT     "}}) {
        Buffer buffer = SentinelBuffer();
        uint16_t channel = 2;
        uint16_t number = equipment;
        uint16_t status = 0xFFFF;
        ASSERT_EQ(readident(&channel, &number, buffer.data(), &status), 0);
        ASSERT_EQ(status, 0);
        char seen[25] = {};
        for (int i = 0; i < 24; ++i) {
            // Takes two characters per word, the low byte first.
            seen[i] = static_cast<char>(i % 2 == 0 ? buffer[i / 2] & 0xFF : buffer[i / 2] >> 8);
        }
        EXPECT_STREQ(seen, text);
        // After the 12 words of text come the channel and the equipment number, then two zero
        // words. The sentinel at APPLICOM_IDENT_WORDS shows that readident writes no further.
        EXPECT_EQ(buffer[12], 2);
        EXPECT_EQ(buffer[13], equipment);
        EXPECT_EQ(buffer[14], 0);
        EXPECT_EQ(buffer[15], 0);
        EXPECT_EQ(buffer[APPLICOM_IDENT_WORDS], kSentinel);
    }
}

}  // namespace
}  // namespace applicomtest
