#include "libmodbus_slave.h"

#include <modbus/modbus.h>

#include <stdexcept>

namespace modbussim {

LibmodbusSlave::LibmodbusSlave(const std::string& linkPath, int slave, int registers)
    : link_(linkPath), registers_(registers) {
    // The RTU back end works on any descriptor given to it: the master side
    // of our pseudo-terminal, which has no device path of its own.
    context_ = modbus_new_rtu(link_.slaveName().c_str(), 9600, 'N', 8, 1);
    mapping_ = modbus_mapping_new(0, 0, registers, registers);
    if (context_ == nullptr || mapping_ == nullptr) {
        if (mapping_ != nullptr) modbus_mapping_free(mapping_);
        if (context_ != nullptr) modbus_free(context_);
        throw std::runtime_error("libmodbus: cannot create the slave");
    }
    modbus_set_slave(context_, slave);
    modbus_set_socket(context_, link_.masterFd());
    // Wake up now and then to notice the end.
    modbus_set_indication_timeout(context_, 0, 100'000);
    thread_ = std::thread([this] { Serve(); });
}

LibmodbusSlave::~LibmodbusSlave() {
    stop_ = true;
    thread_.join();
    modbus_set_socket(context_, -1);  // the descriptor is the link's to close
    modbus_free(context_);
    modbus_mapping_free(mapping_);
}

void LibmodbusSlave::Serve() {
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop_) {
        const int length = modbus_receive(context_, query);
        if (length > 0) {
            std::lock_guard lock(mutex_);
            modbus_reply(context_, query, length, mapping_);
            ++served_;
        } else if (length < 0 && errno != ETIMEDOUT) {
            modbus_flush(context_);
        }
    }
}

uint16_t LibmodbusSlave::Holding(int address) const {
    std::lock_guard lock(mutex_);
    return address >= 0 && address < registers_ ? mapping_->tab_registers[address] : 0;
}

void LibmodbusSlave::SetHolding(int address, uint16_t value) {
    std::lock_guard lock(mutex_);
    if (address >= 0 && address < registers_) mapping_->tab_registers[address] = value;
}

uint16_t LibmodbusSlave::Input(int address) const {
    std::lock_guard lock(mutex_);
    return address >= 0 && address < registers_ ? mapping_->tab_input_registers[address] : 0;
}

void LibmodbusSlave::SetInput(int address, uint16_t value) {
    std::lock_guard lock(mutex_);
    if (address >= 0 && address < registers_) mapping_->tab_input_registers[address] = value;
}

}  // namespace modbussim
