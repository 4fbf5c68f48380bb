#pragma once
// The command line of nv820-sim.

#include "sim/unit_faults.h"

#include <string>
#include <vector>

namespace nv::sim {

struct SimOptions {
    std::string portName;       // "COM1".."COM16"; empty: attach to no COM entry
    std::string portsFolder;    // empty: the tool's default ports folder
    std::string stateFile;      // empty: memory lasts as long as the process
    bool blank = false;         // a new unit holds no configuration
    bool paceLineRate = true;
    bool paceReceive = false;
    bool help = false;
    bool version = false;
    Faults faults;
};

// The arguments after the program name; "--name value" and "--name=value"
// both work. Throws std::invalid_argument with a message for the user.
SimOptions parseSimOptions(const std::vector<std::string>& args);

std::string simUsage();

} // namespace nv::sim
