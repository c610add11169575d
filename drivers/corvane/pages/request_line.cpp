/*
 * Builds the fixed-column text of one request for a list page, using the function table to decide
 * whether the request has fields to show.
 */
#include "request_line.h"

#include <cstdio>

#include "variable_text.h"

namespace corvane::pages {
namespace {

// The line so far ends where column starts, then holds text.
void PutAt(std::string& line, size_t column, const std::string& text) {
    // resize pads with spaces when the line is shorter than column and cuts it when longer, so a
    // 16-character name at column 4 loses its last character to the channel at 19.
    line.resize(column, ' ');
    line += text;
}

std::string Number(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lu", value);
    return text;
}

std::string ListedVariable(const VariableRef& variable) {
    const std::string text = VariableText(variable);
    return text.empty() ? "-----" : text;
}

}  // namespace

std::string RequestLine(size_t index, const ExchangeRequest& request, FunctionTable table) {
    char number[16];
    // Index 0 prints as "  1 ", four characters, so the function name at column 4 follows it
    // directly.
    std::snprintf(number, sizeof number, "%3u ", static_cast<unsigned>(index + 1));
    std::string line = number;
    const FunctionEntry* function = FindFunction(table, request.function);
    if (function == nullptr) return line;  // empty or invalid: the number alone
    PutAt(line, 4, function->name);
    PutAt(line, 19, Number(request.channel));
    PutAt(line, 25, Number(request.equipment));
    PutAt(line, 31, Number(request.address));
    PutAt(line, 41, Number(request.count));
    PutAt(line, 47, ListedVariable(request.data));
    PutAt(line, 54, ListedVariable(request.status));
    PutAt(line, 61, ListedVariable(request.trigger));
    return line;
}

}  // namespace corvane::pages
