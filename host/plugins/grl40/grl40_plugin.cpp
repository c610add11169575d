// grl40, the GRL40 serial I/O box: it has no settings; the box is looked for
// on COM1, then COM2; inputs 0..14 are the box's, input 15 the link status.
#include <memory>

#include "framework/host_abi.h"
#include "refhost/driver_plugin.h"

namespace refhost::grl40_plugin {
namespace {

// The box's inputs and outputs are numbered 0 to 14. The link bit comes right after them, at input
// 15.
constexpr uint32_t kBoxBits = 15;
constexpr uint32_t kLinkBit = 15;

// One fixed use with no settings: every instance gets the same COM ports, variables and texts.
class Grl40Use : public UseInfo {
public:
    std::vector<int> ComPorts() const override { return {1, 2}; }

    std::vector<VariableUse> Variables() const override {
        // kBoxBits + 1 gives 16 inputs, so the link bit is counted with the box's inputs. The
        // outputs stop at 14.
        return {{VariableKind::Input, 0, kBoxBits + 1,
                 "box inputs 0..14 and the link-status bit (input 15)"},
                {VariableKind::Output, 0, kBoxBits, "box outputs 0..14"}};
    }

    std::string ResultMeaning(uint32_t command, int32_t result) const override {
        switch (command) {
            case framework::Start:
                return result == 0 ? "the box answered on COM1 or COM2 (9600 baud)"
                                   : "no GRL40 box answered on COM1 or COM2";
            case framework::Stop:
                return result == 0 ? "all outputs sent off, port closed" : "";
            case framework::ClearOutputs:
                return result == 0 ? "all outputs sent off" : "";
            case framework::CreateAndLoad:
            case framework::SaveParameters:
                return result == 0 ? "grl40 stores nothing in the parameter file" : "";
            case framework::Configure:
                return result < 0 ? "grl40 has no settings: it shows a message instead" : "";
            default:
                return {};
        }
    }

    void Decode(const HostVariables& variables, std::vector<DecodedVariable>& out) const override {
        // A host table with 15 inputs or fewer has no link bit, so nothing is decoded.
        if (kLinkBit >= variables.InputCount()) return;
        const bool up = variables.Input(kLinkBit);
        // The entry is flagged when the link is down.
        out.push_back({0, VariableKind::Input, kLinkBit, up ? 1u : 0u,
                       up ? "link up: the box answered the latest exchange"
                          : "link down: no complete reply to the latest exchange",
                       !up});
    }
};

class Grl40Plugin : public DriverPlugin {
public:
    const char* Name() const override { return "grl40"; }
    uint32_t Capacity() const override { return 1; }
    std::unique_ptr<UseInfo> DefaultUse(uint32_t /*instance*/) const override {
        return std::make_unique<Grl40Use>();
    }
};

const Grl40Plugin kPlugin;
const PluginRegistration kRegistration(kPlugin);

}  // namespace
}  // namespace refhost::grl40_plugin
