// The Modbus TCP back-end against the libmodbus server: registers, coils and
// discrete inputs reached by the card-library calls, their statuses, and the
// applicom-modbus-server program whose inputs move.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "applicom_fixture.h"
#include "modbus_tcp_server.h"

#ifndef APPLICOM_MODBUS_SERVER
#error "APPLICOM_MODBUS_SERVER names the server program"
#endif

namespace applicomtest {
namespace {

// The channel the scenario points at the server, and the equipment number that reaches the server
// as the Modbus unit id.
constexpr uint16_t kChannel = 1;
constexpr uint16_t kUnit = 5;

class ModbusChannelTest : public ApplicomTest {
protected:
    void SetUp() override {
        ApplicomTest::SetUp();
        server_ = std::make_unique<applicomsim::ModbusTcpServer>("127.0.0.1", 0, 1024);
        Configure("channel 1 modbus 127.0.0.1 " + std::to_string(server_->port()) +
                  " timeout 1000\n");
    }

    // Builds a request for the server's channel and unit at the given address and count.
    static Request At(uint32_t address, uint16_t count) {
        return Request{.channel = kChannel, .equipment = kUnit, .count = count, .address = address};
    }

    std::unique_ptr<applicomsim::ModbusTcpServer> server_;
};

TEST_F(ModbusChannelTest, WordsAreHoldingRegisters) {
    uint16_t sent[3] = {0x1111, 1234, 0xFFFF};
    Request request = At(100, 3);
    ASSERT_EQ(Call(writeword, request, sent), 0);
    EXPECT_EQ(server_->Holding(kUnit, 100), 0x1111);
    EXPECT_EQ(server_->Holding(kUnit, 101), 1234);
    EXPECT_EQ(server_->Holding(kUnit, 102), 0xFFFF);
    // Writing unit 5 leaves register 100 of unit 6 at zero.
    EXPECT_EQ(server_->Holding(kUnit + 1, 100), 0) << "the equipment is the unit id";

    Buffer buffer = SentinelBuffer();
    ASSERT_EQ(Call(readword, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x1111);
    EXPECT_EQ(buffer[2], 0xFFFF);
    // Only three words are read, so the fourth keeps the sentinel.
    EXPECT_EQ(buffer[3], kSentinel);
    buffer = SentinelBuffer();
    // readqword reaches the same holding registers as readword.
    ASSERT_EQ(Call(readqword, request, buffer.data()), 0);
    EXPECT_EQ(buffer[1], 1234);

    Request bcd = At(101, 1);
    // Register 101 holds 1234, which readwordbcd hands back as the BCD word 0x1234; 0xFFFF has
    // digits above 9, so it is refused with NOT_BCD.
    ASSERT_EQ(Call(readwordbcd, bcd, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x1234);
    bcd = At(102, 1);
    EXPECT_EQ(Call(readwordbcd, bcd, buffer.data()), APPLICOM_STATUS_NOT_BCD);
}

TEST_F(ModbusChannelTest, BitsAreCoilsAndDiscreteInputs) {
    // Starting at coil 3, bits 0, 2 and 9 land on coils 3, 5 and 12; the loop also checks the
    // neighbouring coils, which must stay clear.
    uint16_t sent[1] = {0x0205};  // bits 0, 2 and 9 of 10
    Request request = At(3, 10);
    ASSERT_EQ(Call(writepackbit, request, sent), 0);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(server_->Coil(kUnit, i), i == 3 || i == 5 || i == 12) << "coil " << i;
    }
    Buffer buffer = SentinelBuffer();
    // Ten bits pack into one word, so the second word keeps the sentinel.
    ASSERT_EQ(Call(readpackqbit, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x0205);
    EXPECT_EQ(buffer[1], kSentinel);

    // Input 17, read from address 16, becomes bit 1 of the packed result, which gives 0x0002.
    server_->SetDiscreteInput(kUnit, 17, true);
    Request inputs = At(16, 4);
    ASSERT_EQ(Call(readpackibit, inputs, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x0002);
    // Packed bytes: coils 8a to 8a + 7.
    Request bytes = At(2, 1);
    // Byte address 2 spans bits 16 to 23, so input 17, set above, gives 0x0002 again.
    ASSERT_EQ(Call(readpackibyte, bytes, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x0002);
}

TEST_F(ModbusChannelTest, IWordsAndIBytesAreInputRegisters) {
    server_->SetInput(kUnit, 7, 0xABCD);
    Buffer buffer = SentinelBuffer();
    Request word = At(7, 1);
    ASSERT_EQ(Call(readiword, word, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0xABCD);
    // Byte address 15 is 2 × 7 + 1, so 0xAB comes back in the low byte with the high byte zero.
    Request bytes = At(15, 1);  // the high half of register 7
    ASSERT_EQ(Call(readibyte, bytes, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x00AB);
}

TEST_F(ModbusChannelTest, ABytesWriteKeepsTheBytesItSharesRegistersWith) {
    server_->SetHolding(kUnit, 20, 0x1122);
    server_->SetHolding(kUnit, 21, 0x3344);
    uint16_t sent[1] = {0xBBAA};
    // Byte 41 is 2 × 20 + 1 and byte 42 is the low half of register 21; sent 0xBBAA puts AA in
    // register 20 and BB in register 21, and the other halves must keep 22 and 33.
    Request request = At(41, 2);  // the high half of register 20, the low half of 21
    ASSERT_EQ(Call(writebyte, request, sent), 0);
    EXPECT_EQ(server_->Holding(kUnit, 20), 0xAA22);
    EXPECT_EQ(server_->Holding(kUnit, 21), 0x33BB);
    Buffer buffer = SentinelBuffer();
    // readqbyte packs the two bytes back into one word, the first byte low.
    ASSERT_EQ(Call(readqbyte, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0xBBAA);
}

TEST_F(ModbusChannelTest, DoubleWordsTakeTwoRegistersLowHalfFirst) {
    uint16_t sent[2] = {0x5678, 0x1234};
    // A count of 1 double word takes two registers: 50 gets the low word and 51 the high word.
    Request request = At(50, 1);
    ASSERT_EQ(Call(writedword, request, sent), 0);
    EXPECT_EQ(server_->Holding(kUnit, 50), 0x5678);
    EXPECT_EQ(server_->Holding(kUnit, 51), 0x1234);
    Buffer buffer = SentinelBuffer();
    // readfword with a count of 1 reads the same two registers as one float, so exactly two words
    // change.
    ASSERT_EQ(Call(readfword, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 0x5678);
    EXPECT_EQ(buffer[1], 0x1234);
    EXPECT_EQ(buffer[2], kSentinel);
}

TEST_F(ModbusChannelTest, LargeTransfersAreSplitIntoModbusRequests) {
    Buffer sent{};
    // The largest value, 1023 × 3 = 3069, fits in 16 bits.
    for (int i = 0; i < 1024; ++i) sent[i] = static_cast<uint16_t>(i * 3);
    Request words = At(0, 1024);  // the whole table: 9 requests of at most 123
    ASSERT_EQ(Call(writeword, words, sent.data()), 0);
    EXPECT_EQ(server_->Holding(kUnit, 1023), 1023 * 3);
    Buffer buffer = SentinelBuffer();
    ASSERT_EQ(Call(readword, words, buffer.data()), 0);
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 1024, buffer.begin()));
    Request bits = At(0, 1024);
    // 1024 bits take 64 packed words of the same data, which is why only the first 64 words are
    // compared.
    ASSERT_EQ(Call(writepackbit, bits, sent.data()), 0);
    ASSERT_EQ(Call(readpackbit, bits, buffer.data()), 0);
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 64, buffer.begin()));
}

TEST_F(ModbusChannelTest, StatusesOfTheServer) {
    Buffer buffer = SentinelBuffer();
    Request beyondServer = At(1024, 1);  // the server has 1024 registers
    EXPECT_EQ(Call(readword, beyondServer, buffer.data()), APPLICOM_STATUS_ADDRESS_RANGE);
    // Two words from address 65535 run past the last Modbus address; the call is refused, and the
    // buffer keeps the sentinel because nothing was written.
    Request beyondModbus = At(65535, 2);
    EXPECT_EQ(Call(readword, beyondModbus, buffer.data()), APPLICOM_STATUS_ADDRESS_RANGE);
    EXPECT_EQ(buffer[0], kSentinel);

    uint16_t channel = kChannel, unit = kUnit, status = 0xFFFF;
    // Over Modbus, readident puts 'M' in the low byte and 'O' in the high byte of word 0, and the
    // unit in word 13.
    ASSERT_EQ(readident(&channel, &unit, buffer.data(), &status), 0);
    EXPECT_EQ(buffer[0], 'M' | 'O' << 8);
    EXPECT_EQ(buffer[13], kUnit);

    // The server goes away: no answer; it comes back on the same port: the
    // next call connects again.
    const int port = server_->port();
    // Destroying the server closes its port, so the channel's connection is gone; the next call
    // finds no one to answer.
    server_.reset();
    Request request = At(0, 1);
    EXPECT_EQ(Call(readword, request, buffer.data()), APPLICOM_STATUS_NO_ANSWER);
    // A new server on the same port lets the following call connect again without any
    // reconfiguration.
    server_ = std::make_unique<applicomsim::ModbusTcpServer>("127.0.0.1", port, 1024);
    server_->SetHolding(kUnit, 0, 77);
    EXPECT_EQ(Call(readword, request, buffer.data()), 0);
    EXPECT_EQ(buffer[0], 77);
}

// The program for demonstrations: it prints its port, takes --set, and its
// input registers and discrete inputs move with --animate.
TEST(ApplicomModbusServerProgram, ServesAndMovesItsInputs) {
    // The pipe carries the child's standard output to this process, so the test can read the port
    // the server printed.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, standard output is redirected into the pipe and the process is replaced by the
    // server program; execl returns only on failure, and _exit then leaves without running the
    // parent's exit handlers.
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        // The --set value is read back below as holding register 3 of unit 5.
        execl(APPLICOM_MODBUS_SERVER, APPLICOM_MODBUS_SERVER, "--port", "0", "--animate", "20",
              "--set", "5:holding:3=4660", "--duration", "20000", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE* output = fdopen(pipeEnds[0], "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, output), nullptr);
    int port = 0;
    const char* at = std::strstr(line, "127.0.0.1:");
    ASSERT_NE(at, nullptr) << line;
    port = std::atoi(at + std::strlen("127.0.0.1:"));
    ASSERT_GT(port, 0);

    applicom_sim_reset();
    ASSERT_EQ(applicom_sim_configure(
                  ("channel 0 modbus 127.0.0.1 " + std::to_string(port) + "\n").c_str()),
              0);
    ASSERT_EQ(Open(), 0);
    uint16_t buffer[2] = {};
    Request holding{.channel = 0, .equipment = 5, .count = 1, .address = 3};
    EXPECT_EQ(Call(readword, holding, buffer), 0);
    EXPECT_EQ(buffer[0], 4660);

    // Input registers 0 and 1: after 200 ms of animation the counter in register 0 has moved, and
    // register 1 holds the single bit at the counter's value modulo 16.
    Request counter{.channel = 0, .equipment = 5, .count = 2, .address = 0};
    ASSERT_EQ(Call(readiword, counter, buffer), 0);
    const uint16_t first = buffer[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(Call(readiword, counter, buffer), 0);
    EXPECT_NE(buffer[0], first);
    EXPECT_EQ(buffer[1], 1u << (buffer[0] % 16)) << "the walking bit follows the counter";
    // The first 16 discrete inputs of unit 9 must hold exactly one set bit.
    Request walking{.channel = 0, .equipment = 9, .count = 16, .address = 0};
    ASSERT_EQ(Call(readpackibit, walking, buffer), 0);
    EXPECT_EQ(__builtin_popcount(buffer[0]), 1);

    // SIGTERM stops the server before its duration ends, and the test expects the program to exit
    // with status 0.
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::fclose(output);
}

}  // namespace
}  // namespace applicomtest
