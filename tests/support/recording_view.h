// A page's memory view that keeps the message boxes and help requests the
// page (or a dialog it runs) asks for instead of showing them, and answers
// questions as the test says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/sheet/memory_view.h"
#include "platform/help.h"
#include "platform/message_box.h"

namespace testsupport {

struct ShownMessage {
    framework::sheet::WindowRole owner;
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

struct HelpRequest {
    framework::sheet::WindowRole owner;
    int control;
    platform::HelpCommand command;
    uint32_t data;
};

class RecordingView : public framework::sheet::MemoryView {
public:
    using MemoryView::MemoryView;
    platform::MessageAnswer Message(framework::sheet::WindowRole owner, const char* text,
                                    const char* caption, platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override {
        messages.push_back({owner, text, caption, icon, buttons});
        return buttons == platform::MessageButtons::YesNo ? answer : platform::MessageAnswer::Ok;
    }
    void Help(framework::sheet::WindowRole owner, int control, platform::HelpCommand command,
              uint32_t data) override {
        helps.push_back({owner, control, command, data});
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : messages) texts.push_back(m.text);
        return texts;
    }
    std::string Line(int list, int index) const { return Find(list)->lines.at(index); }
    const std::vector<std::string>& Lines(int list) const { return Find(list)->lines; }
    bool On(int id) const { return Find(id)->enabled; }

    std::vector<ShownMessage> messages;
    std::vector<HelpRequest> helps;
    platform::MessageAnswer answer = platform::MessageAnswer::Yes;  // to questions
};

}  // namespace testsupport
