/*
 * Turns corvane's configured exchange requests into text lines for the host's display.
 * LoadRequests fills a fresh instance record for each instance through corvane's own settings
 * table. It keeps only the rows whose function code FindFunction knows, read table first, then
 * write table. RequestLine formats one such request, using VariableText for its variable
 * references and the host's word table for the current status value.
 */
#include "corvane_requests.h"

#include <cstdio>

#include "corvane_settings.h"
#include "framework/settings_table.h"
#include "function_tables.h"

namespace refhost::corvane_view {

using ::corvane::ExchangeRequest;
using ::corvane::FunctionTable;

std::vector<ShownRequest> LoadRequests(const std::string& parameterFile,
                                       const std::vector<uint32_t>& instances) {
    std::vector<ShownRequest> shown;
    const framework::ParameterFile file(parameterFile.c_str());
    // Each instance is loaded into its own zero-initialised record, so no rows carry over from the
    // instance before. The result of LoadSettings is discarded, so whatever the record holds
    // afterwards goes through the filter below.
    for (uint32_t instance : instances) {
        ::corvane::CorvaneInstance record{};
        (void)framework::LoadSettings(::corvane::Settings(), &record, instance, file);
        for (bool write : {false, true}) {
            const ExchangeRequest* rows = write ? record.writeRequests : record.readRequests;
            const FunctionTable table = write ? FunctionTable::Write : FunctionTable::Read;
            for (uint32_t row = 0; row < ::corvane::kRequestsPerTable; ++row) {
                // Whether a row is shown depends only on its function code being known in the
                // table for its direction. Any code that FindFunction does not find is skipped.
                if (::corvane::FindFunction(table, rows[row].function) == nullptr) continue;
                shown.push_back({instance, write, row, rows[row]});
            }
        }
    }
    return shown;
}

std::string VariableText(const ::corvane::VariableRef& ref) {
    char letter = 0;
    switch (ref.kind) {
        case ::corvane::kInputVariable:
            letter = 'I';
            break;
        case ::corvane::kOutputVariable:
            letter = 'O';
            break;
        case ::corvane::kWordVariable:
            letter = 'M';
            break;
        default:
            break;
    }
    // An unknown kind and an index above kMaxVariableIndex both print as the five-dash
    // placeholder.
    if (letter == 0 || ref.index > ::corvane::kMaxVariableIndex) return "-----";
    char text[8];
    // The index is zero-padded to four digits, so an input variable with index 7 gives "I0007" and
    // a word with index 100 gives "M0100".
    std::snprintf(text, sizeof text, "%c%04u", letter, static_cast<unsigned>(ref.index));
    return text;
}

std::string RequestLine(const ShownRequest& shown, const uint16_t* words, uint32_t wordCount) {
    const ExchangeRequest& r = shown.request;
    const auto* function = ::corvane::FindFunction(
        shown.write ? FunctionTable::Write : FunctionTable::Read, r.function);
    std::string status = "-";
    // The value is shown only for a word status inside the given table. For example, status word
    // 200 shows words[200] when wordCount is 256, but stays "-" when wordCount is 128.
    if (r.status.kind == ::corvane::kWordVariable && words != nullptr &&
        r.status.index < wordCount) {
        status = std::to_string(words[r.status.index]);
    }
    char text[160];
    // Rows are numbered from 1, so row 0 of the write table prints as "W1". Every field is padded
    // to a fixed width so the lines form columns, and snprintf cuts the line at 159 characters.
    std::snprintf(text, sizeof text,
                  "%c%-4u %-13s ch%-2u eq%-3u @%-10lu n%-5u %-5s trig %-5s %s=%s",
                  shown.write ? 'W' : 'R', static_cast<unsigned>(shown.row + 1),
                  function != nullptr ? function->name : "?", static_cast<unsigned>(r.channel),
                  static_cast<unsigned>(r.equipment), static_cast<unsigned long>(r.address),
                  static_cast<unsigned>(r.count), VariableText(r.data).c_str(),
                  VariableText(r.trigger).c_str(), VariableText(r.status).c_str(), status.c_str());
    return text;
}

}  // namespace refhost::corvane_view
