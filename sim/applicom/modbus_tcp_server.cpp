/*
 * Runs a libmodbus TCP server on its own thread and answers requests from several connections at
 * once, using 256 per-unit maps whose four tables each hold size items. The constructor creates
 * the context and every map, listens, reads back the bound port and only then starts the thread.
 * The destructor sets stop_, joins the thread and calls Release to free everything. Serve polls
 * the listener and every client and hands each readable client to ServeClient, which points the
 * one shared context at that socket before receiving and replying. mutex_ guards the maps, so the
 * accessors and Animate can run on other threads while requests are served.
 */
#include "modbus_tcp_server.h"

#include <arpa/inet.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace applicomsim {

ModbusTcpServer::ModbusTcpServer(const std::string& address, int port, int size) : size_(size) {
    context_ = modbus_new_tcp(address.c_str(), port);
    if (context_ == nullptr) throw std::runtime_error("libmodbus: cannot create the server");
    // Each unit needs its own maps. If any allocation fails, Release frees those already made,
    // which works because units_ starts out all null.
    for (auto& unit : units_) {
        unit = modbus_mapping_new(size, size, size, size);
        if (unit == nullptr) {
            Release();
            throw std::runtime_error("libmodbus: cannot allocate the registers");
        }
    }
    // Allows a backlog of 8 pending connections. The reason is copied from errno before Release,
    // whose close calls could change errno.
    listener_ = modbus_tcp_listen(context_, 8);
    if (listener_ < 0) {
        const std::string reason = modbus_strerror(errno);
        Release();
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) + ": " +
                                 reason);
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // With port 0 the system picks a free port, so reading it back lets port() report the real
    // one.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    // A client that stops in the middle of a request cannot hold the others.
    modbus_set_byte_timeout(context_, 0, 200'000);
    // Started last, so Serve never sees a half-built object.
    thread_ = std::thread([this] { Serve(); });
}

ModbusTcpServer::~ModbusTcpServer() {
    // Serve checks stop_ after each poll, which waits at most 100 ms, so the join returns soon
    // after.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    Release();
}

void ModbusTcpServer::Release() {
    for (int client : clients_) close(client);
    clients_.clear();
    if (listener_ >= 0) close(listener_);
    // Setting -1 here and null below makes a second Release do nothing.
    listener_ = -1;
    if (context_ != nullptr) {
        modbus_set_socket(context_, -1);  // the descriptors were ours to close
        modbus_free(context_);
        context_ = nullptr;
    }
    for (auto& unit : units_) {
        if (unit != nullptr) modbus_mapping_free(unit);
        unit = nullptr;
    }
}

void ModbusTcpServer::Serve() {
    std::vector<pollfd> watched;
    while (!stop_) {
        // Slot 0 is always the listener and client k sits in slot k + 1, which is why a slot i is
        // served as ServeClient(i - 1).
        watched.assign(1, pollfd{listener_, POLLIN, 0});
        for (int client : clients_) watched.push_back(pollfd{client, POLLIN, 0});
        if (poll(watched.data(), watched.size(), 100) <= 0) continue;
        // Clients first, from the last, so that removing one keeps the
        // positions of those still to serve.
        for (size_t i = watched.size() - 1; i >= 1; --i) {
            if (watched[i].revents != 0) ServeClient(i - 1);
        }
        // New clients are accepted only after serving, so they have no slot in this round and are
        // first polled on the next turn.
        if (watched[0].revents & POLLIN) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client >= 0) clients_.push_back(client);
        }
    }
}

void ModbusTcpServer::ServeClient(size_t index) {
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    modbus_set_socket(context_, clients_[index]);
    const int length = modbus_receive(context_, query);
    // A zero length is neither answered nor dropped; the connection stays open.
    if (length > 0) {
        // The unit identifier is the last byte of the Modbus TCP header. As a byte it runs from 0
        // to 255, so it always indexes inside units_.
        const int unit = query[modbus_get_header_length(context_) - 1];
        // The lock is held across the reply, so a write request and the Set* or Animate calls
        // never touch a map at the same time.
        std::lock_guard lock(mutex_);
        modbus_reply(context_, query, length, units_[unit]);
        ++served_;
    } else if (length < 0) {  // closed, or a broken request: drop the connection
        close(clients_[index]);
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

modbus_mapping_t* ModbusTcpServer::Unit(int unit) const {
    // Units outside 0 to kUnits - 1 give null, which every accessor turns into a read of 0 or a
    // write that does nothing.
    return unit >= 0 && unit < kUnits ? units_[unit] : nullptr;
}

uint16_t ModbusTcpServer::Holding(int unit, int address) const {
    std::lock_guard lock(mutex_);
    const modbus_mapping_t* m = Unit(unit);
    return m != nullptr && address >= 0 && address < size_ ? m->tab_registers[address] : 0;
}

void ModbusTcpServer::SetHolding(int unit, int address, uint16_t value) {
    std::lock_guard lock(mutex_);
    modbus_mapping_t* m = Unit(unit);
    if (m != nullptr && address >= 0 && address < size_) m->tab_registers[address] = value;
}

uint16_t ModbusTcpServer::Input(int unit, int address) const {
    std::lock_guard lock(mutex_);
    const modbus_mapping_t* m = Unit(unit);
    return m != nullptr && address >= 0 && address < size_ ? m->tab_input_registers[address] : 0;
}

void ModbusTcpServer::SetInput(int unit, int address, uint16_t value) {
    std::lock_guard lock(mutex_);
    modbus_mapping_t* m = Unit(unit);
    if (m != nullptr && address >= 0 && address < size_) m->tab_input_registers[address] = value;
}

bool ModbusTcpServer::Coil(int unit, int address) const {
    std::lock_guard lock(mutex_);
    const modbus_mapping_t* m = Unit(unit);
    return m != nullptr && address >= 0 && address < size_ && m->tab_bits[address] != 0;
}

void ModbusTcpServer::SetCoil(int unit, int address, bool on) {
    std::lock_guard lock(mutex_);
    modbus_mapping_t* m = Unit(unit);
    if (m != nullptr && address >= 0 && address < size_) m->tab_bits[address] = on ? 1 : 0;
}

bool ModbusTcpServer::DiscreteInput(int unit, int address) const {
    std::lock_guard lock(mutex_);
    const modbus_mapping_t* m = Unit(unit);
    return m != nullptr && address >= 0 && address < size_ && m->tab_input_bits[address] != 0;
}

void ModbusTcpServer::SetDiscreteInput(int unit, int address, bool on) {
    std::lock_guard lock(mutex_);
    modbus_mapping_t* m = Unit(unit);
    if (m != nullptr && address >= 0 && address < size_) m->tab_input_bits[address] = on ? 1 : 0;
}

void ModbusTcpServer::Animate() {
    std::lock_guard lock(mutex_);
    ++steps_;
    // steps_ is 16 bits and wraps at 65536, and the walking bit is its low four bits. For example,
    // after 18 steps walking is 2, input register 1 holds 4 and only discrete input 2 is on.
    const int walking = steps_ % 16;
    for (modbus_mapping_t* m : units_) {
        // The two input registers are written only when both exist. The bit loop is limited by
        // size_ on its own.
        if (size_ >= 2) {
            m->tab_input_registers[0] = steps_;
            m->tab_input_registers[1] = static_cast<uint16_t>(1u << walking);
        }
        for (int i = 0; i < 16 && i < size_; ++i) m->tab_input_bits[i] = i == walking ? 1 : 0;
    }
}

}  // namespace applicomsim
