// The port page: port, speed, parity, stop bits and the first of the two
// error words, edited in the working record and applied to the live record
// (reopening the port) with "Appliquer".
#pragma once

#include <array>
#include <cstdint>

#include "framework/sheet/page.h"
#include "sheet_records.h"

namespace tavrin::pages {

// The speeds offered, in list order.
inline constexpr std::array<int32_t, 10> kSpeeds = {2400,  4800,  9600,   19200,  38400,
                                                    56000, 57600, 115200, 128000, 256000};
// The ports offered: list index = port number, 0 = no port.
inline constexpr std::array<const char*, 9> kPortNames = {
    "Aucun", "COM1:", "COM2:", "COM3:", "COM4:", "COM5:", "COM6:", "COM7:", "COM8:"};

class PortPage : public framework::sheet::Page {
public:
    explicit PortPage(const SheetRecords& records) : r_(records) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;
    void OnApply(framework::sheet::PageView& view) override;
    bool TextToDraw(int id, framework::sheet::DrawnText& out) override;

private:
    void Show(framework::sheet::PageView& view, const TavrinInstance& record);
    void Apply(framework::sheet::PageView& view);
    void Restore(framework::sheet::PageView& view);
    void Edited(framework::sheet::PageView& view);

    SheetRecords r_;
};

}  // namespace tavrin::pages
