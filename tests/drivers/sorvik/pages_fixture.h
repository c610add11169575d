// sorvik's pages over an instance of the driver linked into the test, on the
// rig's test host (simulated cards behind its card bus): a sheet opened as
// Configure opens it (the reference copy beside the live record), each page
// in a memory view that records the messages and help requests it makes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/parameter_file.h"
#include "framework/sheet/dialog_table.h"
#include "framework/sheet/memory_view.h"
#include "pages/page_ids.h"
#include "pages/sorvik_sheet.h"
#include "recording_view.h"
#include "sorvik_rig.h"
#include "temp_dir.h"

namespace sorvikpages {

using framework::sheet::WindowRole;

using testsupport::HelpRequest;
using testsupport::RecordingView;
using testsupport::ShownMessage;

inline constexpr uint32_t kInstance = 3;

class PagesTest : public ::testing::Test {
protected:
    explicit PagesTest(const sorvik_test::RigConfig& config = {.words = 212}) : rig(config) {}

    void SetUp() override {
        use = &rig.Create(kInstance);
        testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    }

    // The sheet as Configure opens it over the instance as it is now.
    sorvik::pages::SorvikSheet& OpenSheet(uint32_t online = 1) {
        block_.assign(2 * sorvik::kRecordSize, 0);
        std::memcpy(block_.data(), use, sorvik::kRecordSize);
        std::memcpy(block_.data() + sorvik::kRecordSize, use, sorvik::kRecordSize);
        auto* base = reinterpret_cast<framework::DriverInstance*>(block_.data());
        context_ = {
            sorvik::AsInstance(*use), base,
            reinterpret_cast<framework::DriverInstance*>(block_.data() + sorvik::kRecordSize)};
        sheet_ = std::make_unique<sorvik::pages::SorvikSheet>(context_, online);
        return *sheet_;
    }

    // Creates page (as the sheet shows it) in a view of its template.
    RecordingView& Show(framework::sheet::Page& page, uint16_t dialog) {
        views_.push_back(std::make_unique<RecordingView>(framework::sheet::DialogControls(dialog)));
        page.OnCreate(*views_.back());
        return *views_.back();
    }

    std::string Stored(const std::string& key) {
        char text[1024];
        framework::ParameterFile(rig.host.ParameterFile().c_str())
            .ReadString(key.c_str(), "absent", text, sizeof text);
        return text;
    }
    // Empties the parameter file: what a page saves afterwards is all it holds.
    void ForgetFile() { testsupport::WriteText(rig.host.ParameterFile(), ""); }

    sorvik_test::SorvikRig rig;
    sorvik::SorvikInstance* use = nullptr;
    framework::SheetContext context_{};
    std::vector<uint8_t> block_;
    std::unique_ptr<sorvik::pages::SorvikSheet> sheet_;
    std::vector<std::unique_ptr<RecordingView>> views_;
};

}  // namespace sorvikpages
