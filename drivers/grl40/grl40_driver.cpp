// The grl40 driver: its instance record, its command handlers and its
// definition for the framework.
#include <cstddef>
#include <cstdint>

#include "box_exchange.h"
#include "box_link.h"
#include "framework/driver.h"
#include "framework/host_variables.h"
#include "platform/message_box.h"
#include "platform/resources.h"

namespace grl40 {

namespace {

using framework::DriverInstance;

// The instance record: 16 bytes, of which only the framework's instance
// number at offset 4 is used.
#pragma pack(push, 1)
struct Grl40Instance {
    uint8_t unused0[4];
    uint32_t instanceNumber;
    uint8_t unused8[8];
};
#pragma pack(pop)
static_assert(sizeof(Grl40Instance) == 16);                   // recordSize
static_assert(offsetof(Grl40Instance, instanceNumber) == 4);  // numberOffset

// Host input 15 carries the link status: 1 when the latest exchange was complete.
constexpr uint32_t kLinkStatusInput = 15;

// String table ids (strings.inc).
constexpr uint32_t kStartFailedText = 1;
constexpr uint32_t kNoSettingsText = 2;
constexpr int kMessageBufferSize = 256;
constexpr const char* kMessageTitle = "GRL40";

void ShowErrorMessage(uint32_t stringId) {
    char text[kMessageBufferSize];
    platform::LoadStringResource(stringId, text, kMessageBufferSize);
    platform::ShowMessage(text, kMessageTitle, platform::MessageIcon::Error);
}

int32_t StartRun(DriverInstance*) {
    if (BoxProbe() == 0) return 0;
    ShowErrorMessage(kStartFailedText);
    return -1;
}

int32_t StopRun(DriverInstance*) {
    SwitchAllOutputsOff();
    (void)BoxExchange();
    WaitUntilTransmitted(kTransmitDrainBoundMs);
    BoxClosePort();
    return 0;
}

int32_t ClearOutputs(DriverInstance*) {
    SwitchAllOutputsOff();
    (void)BoxExchange();  // the link-status bit carries the outcome
    return 0;
}

int32_t ReadInputs(DriverInstance*) {
    const framework::HostContext* context = framework::CurrentContext();
    const BoxState& box = Box();
    if (!box.replyValid) {
        // Inputs 0 to 14 keep their values.
        framework::SetInputBit(context, kLinkStatusInput, false);
        return 0;
    }
    for (uint32_t i = 0; i < kBoxInputs; ++i) {
        framework::SetInputBit(context, i, ((box.inputWord >> i) & 1u) != 0);
    }
    framework::SetInputBit(context, kLinkStatusInput, true);  // reply bit 15 is ignored
    return 0;
}

int32_t WriteOutputs(DriverInstance*) {
    const framework::HostContext* context = framework::CurrentContext();
    BoxState& box = Box();
    for (uint32_t i = 0; i < kBoxOutputs; ++i) {
        box.outputImage[i] = framework::GetOutputBit(context, i) ? 1 : 0;
    }
    (void)BoxExchange();  // the link-status bit carries the outcome
    return 0;
}

// Configure: no sheet, only the message.
int32_t ShowSheet(framework::WindowHandle, framework::SheetContext*, uint32_t) {
    ShowErrorMessage(kNoSettingsText);
    return -1;
}

}  // namespace

}  // namespace grl40

FRAMEWORK_DEFINE_DRIVER(16, 4, 1, "GRL40.HLP",
                        {
                            .startRun = grl40::StartRun,
                            .stopRun = grl40::StopRun,
                            .clearOutputs = grl40::ClearOutputs,
                            .preRead = framework::NoAction,
                            .readInputs = grl40::ReadInputs,
                            .writeOutputs = grl40::WriteOutputs,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = framework::NoAction,
                            .createAndLoad = framework::NoAction,
                            .saveParameters = framework::NoAction,
                            .closeInstance = framework::NoAction,
                            .showSheet = grl40::ShowSheet,
                        })
