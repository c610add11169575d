// The text form of one slave on a simulated line, for the command line:
//   N[:behaviour][:key=value]...
// e.g. "1", "2:silent", "3:exception:code=2", "4:normal:delay=40",
// "5:split:parts=1+7:gap=30". Keys: code (exception code), other (the slave
// number of other-slave replies), parts (sizes joined by +), gap (ms), garbage
// (bytes), delay (ms). What a definition leaves out keeps the defaults given.
#pragma once

#include <string>

#include "scripted_slave.h"

namespace modbussim {

// False with *error set when the text is not such a definition.
bool ParseSlaveDefinition(const std::string& text, const SlaveConfig& defaults, SlaveConfig* config,
                          std::string* error);

}  // namespace modbussim
