/*
 * Fills and reads the request dialog. OnCreate copies the request into the function list and
 * fields, and OnCommand sends OK to Confirm and any other command to the base dialog. Confirm
 * writes the fields back into the request the page passed by reference, then either ends the
 * dialog or shows why the request was refused. Confirm stores into the live request before
 * checking it, so a refused request stays changed while the dialog is open; the page puts it back
 * only when the dialog ends with Cancel.
 */
#include "request_dialog.h"

#include <string>

#include "framework/sheet/field_text.h"
#include "page_ids.h"
#include "page_messages.h"
#include "platform/resources.h"
#include "request_check.h"
#include "variable_text.h"

namespace corvane::pages {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;

namespace {

// Longest text read from a number's field: a 32-bit number and room to spare.
constexpr size_t kNumberChars = 31;

std::string Decimal(uint32_t value) { return std::to_string(value); }

// The whole field as an unsigned decimal number; 0 when it holds none.
uint32_t NumberIn(PageView& view, int id) {
    return framework::sheet::ParseUnsignedDecimal(view.Text(id, kNumberChars)).value_or(0);
}

// The message of a refused check.
uint32_t MessageOf(ValidationResult result) {
    // Both refusals for one variable, a wrong kind or an index above the limit, share that
    // variable's message.
    switch (result) {
        case kUnknownFunction:
            return kUnknownFunctionText;
        case kChannelTooLarge:
            return kChannelTooLargeText;
        case kEquipmentTooLarge:
            return kEquipmentTooLargeText;
        case kDataKindRefused:
        case kDataIndexTooLarge:
            return kDataVariableText;
        case kTriggerKindRefused:
        case kTriggerIndexTooLarge:
            return kTriggerVariableText;
        case kStatusKindRefused:
        case kStatusIndexTooLarge:
            return kStatusVariableText;
        case kRequestGood:
            break;
    }
    // Reached for kRequestGood, which Confirm never passes here, or for a value outside the enum.
    return kUnknownFunctionText;
}

}  // namespace

int RequestDialog::FunctionList() const {
    return table_ == FunctionTable::Read ? kReadFunctionList : kWriteFunctionList;
}

void RequestDialog::OnCreate(PageView& view) {
    const int list = FunctionList();
    char empty[32];
    platform::LoadStringResource(kEmptyFunctionText, empty, sizeof empty);
    view.ClearLines(list);
    view.AddLine(list, empty);
    // Rows are added until the one with code 0, which ends the table and is not listed.
    for (const FunctionEntry* row = FunctionRows(table_); row->code != 0; ++row) {
        view.AddLine(list, row->name);
    }
    // A code outside the list (0, -1 or unknown) selects nothing.
    view.SelectLine(list, request_.function > 0 ? request_.function : -1);
    view.SetText(kChannelEdit, Decimal(request_.channel));
    view.SetText(kEquipmentEdit, Decimal(request_.equipment));
    view.SetText(kAddressEdit, Decimal(request_.address));
    view.SetText(kCountEdit, Decimal(request_.count));
    view.SetText(kDataEdit, VariableText(request_.data));
    view.SetText(kStatusEdit, VariableText(request_.status));
    view.SetText(kTriggerEdit, VariableText(request_.trigger));
}

void RequestDialog::OnCommand(PageView& view, int id, ControlEvent event) {
    if (id == kOkButton && event == ControlEvent::Clicked) {
        Confirm(view);
    } else {
        ModalDialog::OnCommand(view, id, event);  // Cancel ends with 2
    }
}

void RequestDialog::Confirm(PageView& view) {
    if (!ExecutorStopped()) {
        ShowError(view, kNotStoppedText);
        return;
    }
    const int selected = view.SelectedLine(FunctionList());
    request_.function = static_cast<int16_t>(selected > 0 ? selected : 0);
    // The cast keeps the low 16 bits, so a channel field of 70000 becomes 4464, and the check sees
    // 4464.
    request_.channel = static_cast<uint16_t>(NumberIn(view, kChannelEdit));
    request_.equipment = static_cast<uint16_t>(NumberIn(view, kEquipmentEdit));
    request_.address = NumberIn(view, kAddressEdit);
    request_.count = static_cast<uint16_t>(NumberIn(view, kCountEdit));
    // A name that is not a known letter followed by a digit makes the variable none but keeps its
    // old index.
    ReadVariableName(view.Text(kDataEdit, kVariableNameChars), request_.data);
    ReadVariableName(view.Text(kStatusEdit, kVariableNameChars), request_.status);
    ReadVariableName(view.Text(kTriggerEdit, kVariableNameChars), request_.trigger);
    if (request_.function == kEmptyFunction) {
        // "(vide)": the request holds nothing else either, as a loaded one.
        request_ = kEmptyRequest;
        End(kEndedEmpty);
        return;
    }
    // The dialog's table picks the limits; for example, channel may go up to 31 in a read request
    // but only up to 7 in a write request.
    const ValidationResult result =
        table_ == FunctionTable::Read ? CheckReadRequest(request_) : CheckWriteRequest(request_);
    if (result == kRequestGood) {
        End(kEndedChecked);
        return;
    }
    // The dialog stays open with the typed fields already stored in the request; only Cancel lets
    // the page restore the request.
    ShowError(view, MessageOf(result));
}

}  // namespace corvane::pages
