// Remote control of a configuration sheet that another thread of this process
// shows: finds the sheet by its caption and drives its pages, its dialogs and
// its message boxes with window messages, as a user's keys and clicks reach
// them. What cannot be done is noted as a problem, for the test to report.
// Used by the Wine sheet tests of every driver.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace refhost {
class Host;
}

namespace winesheet {

std::string TextOf(HWND window);
std::vector<std::string> LinesOf(HWND list);
bool Checked(HWND box);

class SheetRemote {
public:
    // sheetThread: the thread that shows the sheet (its dialogs and message
    // boxes are looked for there); shots: the folder that screenshot
    // requests go to ("" for none); problems: where what could not be done is
    // noted.
    SheetRemote(DWORD sheetThread, std::string caption, std::string shots,
                std::vector<std::string>& problems);

    // Waits (10 s at most) for the visible sheet with a current page.
    bool WaitForSheet();
    HWND Sheet() const { return sheet_; }
    HWND Page() const;
    HWND Item(int id) const { return GetDlgItem(Page(), id); }
    void ShowPage(int index);
    int PageCount() const;
    std::vector<std::string> PageTitles() const;

    void SetText(int id, const std::string& text);
    // Empties the edit, then types each character (through the edit's filter).
    void Type(HWND edit, const std::string& typed);
    void Type(int id, const std::string& typed) { Type(Item(id), typed); }
    void Click(int id);
    // Selects a list line and tells the page, as a click does.
    void SelectLine(int id, int line);
    // A double click on a list line; posted, as the dialog it opens is modal.
    void PostDoubleClick(int id, int line);
    void SelectChoice(int id, int line);
    std::string ChoiceText(int id) const;
    int SelectedLine(int id) const;
    bool Checked(int id) const { return winesheet::Checked(Item(id)); }
    bool FixedPitch(HWND control) const;
    bool FixedPitch(int id) const { return FixedPitch(Item(id)); }

    // Whether condition holds within ms: what a page asks of the sheet while
    // it opens (centring, Cancel turned into Close) may come a moment after
    // the sheet shows.
    static bool Eventually(const std::function<bool()>& condition, int ms = 3000);

    // A visible dialog of the sheet's thread, other than the sheet, that
    // holds control id (5 s at most).
    HWND WaitForDialogWith(int id);
    HWND WaitForWindow(const std::string& caption);
    void WaitUntilGone(HWND window, const char* what);

    // A picture of the window: a request (its rectangle) that the wrapper
    // script turns into name.png, waited for.
    void Screenshot(HWND window, const std::string& name);
    void Screenshot(const std::string& name) { Screenshot(sheet_, name); }

    // The message box the sheet's thread shows now, if any.
    HWND OpenMessageBox() const;
    // Answers the box with Yes when it asks, else with OK; its text.
    static std::string Answer(HWND box);
    // Answers every box that comes within rounds × 25 ms of the last one.
    void AnswerBoxes(int rounds, std::vector<std::string>& texts);
    // Answers every box until the sheet is gone (10 s at most; then it is
    // cancelled and a problem noted).
    void AnswerUntilClosed(std::vector<std::string>& texts);

    void Problem(std::string what) { problems_.push_back(std::move(what)); }

private:
    DWORD thread_;
    std::string caption_;
    std::string shots_;
    std::vector<std::string>& problems_;
    HWND sheet_ = nullptr;
};

// Sends Configure for instance from this thread while session drives the
// sheet from another (given this thread's id); Configure's result.
int32_t ConfigureWhile(refhost::Host& host, uint32_t instance,
                       const std::function<void(DWORD sheetThread)>& session);

}  // namespace winesheet
