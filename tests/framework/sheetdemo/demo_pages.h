// sheetdemo's pages: a small sheet that uses every feature of the sheet
// shell (a fixed-pitch list with its header, a drop-down list, filtered
// edits, a help text, a modal dialog opened by a button or a double-click, a
// timer, a centred sheet whose Cancel became Close, a page present only while
// the host is online, the Help/About page with a hidden help button and a
// fixed text). The framework's tests drive it on memory views and through
// the text form; under Wine a test drives the real sheet.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/driver.h"
#include "framework/sheet/help_about_page.h"
#include "framework/sheet/modal_dialog.h"
#include "framework/sheet/page.h"
#include "framework/sheet/sheet.h"

namespace sheetdemo {

enum Id : int {
    kLinesDialog = 200,
    kList = 201,
    kHeader = 202,
    kChoice = 203,
    kHexEdit = 204,
    kDecimalEdit = 205,
    kEditButton = 206,
    kResult = 207,
    kTicks = 208,
    kNote = 209,
    kLineDialog = 210,
    kMarked = 211,
    kLineEdit = 212,
    kEmptyButton = 213,
    kStatusDialog = 220,
    kStatusText = 221,
    kHelpDialog = 230,
    kHelpNote = 231,
    kVersionButton = 232,
    kHelpButton = 233,
};

enum Text : uint32_t {
    kCaptionText = 1,
    kLinesTitle = 2,
    kStatusTitle = 3,
    kHelpTitle = 4,
    kVersionText = 5,
    kHelpNoteText = 6,
    kHeaderText = 7,
};

inline constexpr int kTickTimer = 1;
inline constexpr uint32_t kTickPeriodMs = 300;

// The dialog on one line: its text, and a mark ("*" before the text). OK
// with an empty text is refused (the dialog stays open); "Vider" ends it
// with 0, the line then emptied.
class LineDialog : public framework::sheet::ModalDialog {
public:
    explicit LineDialog(std::string text) : text_(std::move(text)) {}
    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

class LinesPage : public framework::sheet::Page {
public:
    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;
    void OnTimer(framework::sheet::PageView& view, int timerId) override;
    void OnDestroy(framework::sheet::PageView& view) override;

    const std::vector<std::string>& Lines() const { return lines_; }
    int Ticks() const { return ticks_; }

private:
    void Fill(framework::sheet::PageView& view);
    void EditSelected(framework::sheet::PageView& view);

    std::vector<std::string> lines_{"pompe", "vanne", "moteur"};
    int ticks_ = 0;
};

class StatusPage : public framework::sheet::Page {
public:
    void OnCreate(framework::sheet::PageView& view) override;
};

class DemoSheet {
public:
    // The Status page is present only while the host is online (1).
    explicit DemoSheet(bool online);
    const framework::sheet::SheetDefinition& Definition() const { return definition_; }

    LinesPage lines;
    StatusPage status;
    framework::sheet::HelpAboutPage helpAbout;

private:
    std::array<framework::sheet::PageDefinition, 3> pages_;
    framework::sheet::SheetDefinition definition_;
};

int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber);

}  // namespace sheetdemo
