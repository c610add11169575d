/*
 * The request page and the two frame pages over ListPage: each offers its own table of function
 * codes in the drop-down and shows the edit buffer in the fields. Each field report is parsed and
 * written into the buffer only when it changes a value, so ListPage enables "Appliquer" and
 * "Annuler" only on a real change. Numeric edits keep their low 16 bits, and slave numbers their
 * low 8 bits. A change of slave or function redraws the list, whose current line shows the buffer.
 * The request page's first variable must also pass the host's range check.
 */
#include "entry_pages.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "framework/range_check.h"
#include "framework/sheet/field_text.h"
#include "instance_settings.h"
#include "page_ids.h"

namespace tavrin::pages {
namespace {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;

// A line of the drop-down is an index into its table: FillFunctions, ShowFunction and
// SelectedFunction all rely on the same order.
constexpr std::array<uint8_t, 3> kRequestFunctions = {3, 4, 16};
constexpr std::array<uint8_t, 4> kFrameFunctions = {5, 6, 15, 16};

void FillFunctions(PageView& view, std::span<const uint8_t> codes) {
    view.ClearLines(kFunctionList);
    for (uint8_t code : codes) view.AddLine(kFunctionList, std::to_string(code));
}

// A function missing from the table leaves line at -1, which is passed on as the selection.
void ShowFunction(PageView& view, std::span<const uint8_t> codes, uint8_t function) {
    int line = -1;
    for (size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == function) line = static_cast<int>(i);
    }
    view.SelectLine(kFunctionList, line);
}

// No selection (-1) or a line past the table gives no value, so the buffer keeps its function.
std::optional<uint8_t> SelectedFunction(PageView& view, std::span<const uint8_t> codes) {
    const int line = view.SelectedLine(kFunctionList);
    if (line < 0 || line >= static_cast<int>(codes.size())) return std::nullopt;
    return codes[static_cast<size_t>(line)];
}

// Reads the edit's text (up to 64 characters); text that does not parse as an unsigned decimal
// gives no value, and the callers then take nothing.
std::optional<uint32_t> Decimal(PageView& view, int id) {
    return framework::sheet::ParseUnsignedDecimal(view.Text(id, 64));
}

// A field of the edit buffer takes value when it differs; true when it did.
template <class Field>
bool Take(Field& field, Field value) {
    // Retyping the value already held reports no change, so "Appliquer" stays as it was.
    if (field == value) return false;
    field = value;
    return true;
}

// A numeric edit into an integer field: its low 16 bits (low 8 bits for the
// slave numbers), when the whole edit reads as a number.
bool Take16(PageView& view, int id, int32_t& field) {
    const auto value = Decimal(view, id);
    // Example: 70000 keeps its low 16 bits, 70000 - 65536 = 4464.
    return value && Take(field, static_cast<int32_t>(static_cast<uint16_t>(*value)));
}

bool TakeSlave(PageView& view, uint8_t& field) {
    const auto value = Decimal(view, kSlaveEdit);
    // Example: 300 becomes 300 - 256 = 44.
    return value && Take(field, static_cast<uint8_t>(*value));
}

}  // namespace

RequestPage::RequestPage(const SheetRecords& records)
    : ListPage(records, {.list = ListKind::Requests,
                         .listId = kRequestList,
                         .hexEditId = kRegisterEdit,
                         .questionId = kSaveRequestsQuestion,
                         .save = SaveRequests,
                         .firstPage = true}) {}

void RequestPage::PrepareFields(PageView& view) { FillFunctions(view, kRequestFunctions); }

void RequestPage::ShowFields(PageView& view) {
    const RequestEntry& b = buffer_;
    char hex[16];
    // The register is shown as uppercase hexadecimal without prefix (500 shows as "1F4"), the form
    // TakeField reads back with ParseHexadecimal.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(b.varescl));
    view.SetText(kSlaveEdit, std::to_string(b.numescl));
    ShowFunction(view, kRequestFunctions, b.numfonc);
    view.SetText(kRegisterEdit, hex);
    view.SetText(kVariableCountEdit, std::to_string(b.nbvar));
    view.SetText(kFirstVariableEdit, std::to_string(b.varexe));
    // A type other than the three leaves every radio unchecked.
    view.SetChecked(kInputRadio, b.typevarexe == framework::InputBits);
    view.SetChecked(kOutputRadio, b.typevarexe == framework::OutputBits);
    view.SetChecked(kWordRadio, b.typevarexe == framework::Words);
    view.SetText(kPeriodEdit, std::to_string(b.periode));
    view.SetText(kTimeoutEdit, std::to_string(b.timeout));
}

// The first variable is taken only when the host's tables hold the variables
// it starts; otherwise the page is filled again from the entry (every edit of
// the entry not yet applied is dropped), without a message.
bool RequestPage::TakeFirstVariable(PageView& view) {
    const auto value = Decimal(view, kFirstVariableEdit);
    if (!value) return false;
    // Truncated like the other 16-bit edits, so 65537 is checked as 1.
    const int32_t first = static_cast<uint16_t>(*value);
    if (first == buffer_.varexe) return false;
    // The check uses the buffer's count and type, so edits of those not yet applied take part in
    // it.
    if (framework::RangeCheck(static_cast<uint32_t>(first), static_cast<uint32_t>(buffer_.nbvar),
                              static_cast<uint32_t>(buffer_.typevarexe)) == 0) {
        Fill(view);
        return false;
    }
    buffer_.varexe = first;
    return true;
}

// True only when the buffer took a new value; the events a field ignores return false.
bool RequestPage::TakeField(PageView& view, int id, ControlEvent event) {
    RequestEntry& b = buffer_;
    const bool changed = event == ControlEvent::Changed;
    const bool clicked = event == ControlEvent::Clicked;
    switch (id) {
        case kSlaveEdit:
            if (!changed || !TakeSlave(view, b.numescl)) return false;
            // The slave and function make up the list line, and ShowList draws the current line
            // from the buffer, so the list follows the edit at once.
            ShowList(view);
            return true;
        case kFunctionList: {
            if (event != ControlEvent::Selected) return false;
            const auto function = SelectedFunction(view, kRequestFunctions);
            if (!function || !Take(b.numfonc, *function)) return false;
            ShowList(view);
            return true;
        }
        case kRegisterEdit: {
            if (!changed) return false;
            // Parsed as hexadecimal (the edit has the hexadecimal filter), then cut to 16 bits
            // like the decimal edits.
            const auto value = framework::sheet::ParseHexadecimal(view.Text(id, 64));
            return value && Take(b.varescl, static_cast<int32_t>(static_cast<uint16_t>(*value)));
        }
        case kVariableCountEdit:
            return changed && Take16(view, id, b.nbvar);
        case kFirstVariableEdit:
            return changed && TakeFirstVariable(view);
        case kInputRadio:
            return clicked && Take(b.typevarexe, static_cast<int32_t>(framework::InputBits));
        case kOutputRadio:
            return clicked && Take(b.typevarexe, static_cast<int32_t>(framework::OutputBits));
        case kWordRadio:
            return clicked && Take(b.typevarexe, static_cast<int32_t>(framework::Words));
        case kPeriodEdit:
        case kTimeoutEdit:
            // Both edits follow the same 16-bit rule; the id picks the field.
            return changed && Take16(view, id, id == kPeriodEdit ? b.periode : b.timeout);
        default:
            return false;
    }
}

// The list kind picks the list box, the question, the save and whether there is a period; only the
// watch-dog page has a period.
FramePage::FramePage(const SheetRecords& records, ListKind list)
    : ListPage(records, {.list = list,
                         .listId = list == ListKind::Watchdogs ? kWatchdogList : kInitFrameList,
                         .hexEditId = kFrameEdit,
                         .questionId = list == ListKind::Watchdogs ? kSaveWatchdogsQuestion
                                                                   : kSaveInitFramesQuestion,
                         .save = list == ListKind::Watchdogs ? SaveWatchdogs : SaveInitFrames,
                         .firstPage = false}),
      hasPeriod_(list == ListKind::Watchdogs) {}

void FramePage::PrepareFields(PageView& view) { FillFunctions(view, kFrameFunctions); }

void FramePage::ShowFields(PageView& view) {
    const FrameEntry& b = buffer_;
    view.SetText(kSlaveEdit, std::to_string(b.escl));
    ShowFunction(view, kFrameFunctions, b.fonc);
    // An initialisation frame page leaves the period edit as it is.
    if (hasPeriod_) view.SetText(kPeriodEdit, std::to_string(b.periode));
    view.SetText(kTimeoutEdit, std::to_string(b.timeout));
    // The length is bounded by kFrameTextSize - 1, so a frame text with no terminator within that
    // size shows that many characters.
    view.SetText(kFrameEdit, std::string(b.trame, strnlen(b.trame, kFrameTextSize - 1)));
}

bool FramePage::TakeField(PageView& view, int id, ControlEvent event) {
    FrameEntry& b = buffer_;
    const bool changed = event == ControlEvent::Changed;
    switch (id) {
        case kSlaveEdit:
            if (!changed || !TakeSlave(view, b.escl)) return false;
            ShowList(view);
            return true;
        case kFunctionList: {
            if (event != ControlEvent::Selected) return false;
            const auto function = SelectedFunction(view, kFrameFunctions);
            if (!function || !Take(b.fonc, *function)) return false;
            ShowList(view);
            return true;
        }
        case kPeriodEdit:
            // Reports of the period edit are ignored on initialisation frame pages.
            return hasPeriod_ && changed && Take16(view, id, b.periode);
        case kTimeoutEdit:
            return changed && Take16(view, id, b.timeout);
        case kFrameEdit: {
            // Every report of the frame edit takes its text, changed or not.
            const std::string text = view.Text(id, kFrameEditChars);
            // Zeroing first leaves no characters of a longer earlier text after a shorter new one.
            std::memset(b.trame, 0, sizeof b.trame);
            std::memcpy(b.trame, text.data(), text.size());
            // Returning true on every report enables "Appliquer" and "Annuler" even when the text
            // is the same.
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tavrin::pages
