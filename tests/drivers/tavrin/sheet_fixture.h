// tavrin's pages over an instance of the driver linked into the test: a sheet
// opened as Configure opens it (two copies of the record), each page in a
// memory view that records the messages and help requests the page makes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/parameter_file.h"
#include "framework/sheet/dialog_table.h"
#include "framework/sheet/memory_view.h"
#include "pages/page_ids.h"
#include "pages/tavrin_sheet.h"
#include "recording_view.h"
#include "tavrin_instance.h"
#include "test_host.h"

namespace tavrinsheet {

using framework::sheet::WindowRole;

using testsupport::HelpRequest;
using testsupport::RecordingView;
using testsupport::ShownMessage;

inline constexpr uint32_t kInstance = 12;

class SheetTest : public ::testing::Test {
protected:
    explicit SheetTest(const testsupport::TestHostConfig& config = {.words = 16}) : host_(config) {}

    void SetUp() override {
#if !defined(_WIN32)
        // No free port to be found: a new instance gets port -1.
        setenv("TERVOLAN_COM_DIR", "/nonexistent-tavrin-ports", 1);
#endif
        framework::LibraryLoaded(nullptr);
        ASSERT_EQ(host_.Call(kInstance, framework::CreateDefault), 0);
    }
    void TearDown() override { host_.Call(kInstance, framework::Close); }

    tavrin::TavrinInstance& Live() { return tavrin::Record(framework::InstanceAt(0)); }
    tavrin::TavrinInstance& Working() { return tavrin::Record(context_.working); }

    // The sheet as Configure opens it over the instance as it is now.
    tavrin::pages::TavrinSheet& OpenSheet() {
        const size_t size = tavrin::kRecordSize;
        block_.assign(2 * size, 0);
        std::memcpy(block_.data(), framework::InstanceAt(0), size);
        std::memcpy(block_.data() + size, framework::InstanceAt(0), size);
        context_ = {framework::InstanceAt(0),
                    reinterpret_cast<framework::DriverInstance*>(block_.data()),
                    reinterpret_cast<framework::DriverInstance*>(block_.data() + size)};
        sheet_ = std::make_unique<tavrin::pages::TavrinSheet>(context_);
        return *sheet_;
    }

    // Creates page (as the sheet shows it) in a view of its template.
    RecordingView& Show(framework::sheet::Page& page, uint16_t dialog) {
        views_.push_back(std::make_unique<RecordingView>(framework::sheet::DialogControls(dialog)));
        shown_.push_back(&page);
        page.OnCreate(*views_.back());
        return *views_.back();
    }

    // The sheet confirmed (every shown page applies) or cancelled (resets).
    void CloseSheet(bool confirmed) {
        for (size_t i = 0; i < shown_.size(); ++i) {
            if (confirmed) {
                shown_[i]->OnApply(*views_[i]);
            } else {
                shown_[i]->OnReset(*views_[i]);
            }
        }
        shown_.clear();
    }

    std::string Stored(const std::string& key) {
        char text[256];
        framework::ParameterFile(host_.ParameterFile().c_str())
            .ReadString(key.c_str(), "absent", text, sizeof text);
        return text;
    }

    testsupport::TestHost host_;
    framework::SheetContext context_{};
    std::vector<uint8_t> block_;
    std::unique_ptr<tavrin::pages::TavrinSheet> sheet_;
    std::vector<std::unique_ptr<RecordingView>> views_;
    std::vector<framework::sheet::Page*> shown_;
};

}  // namespace tavrinsheet
