#include "corvane_settings.h"

#include <cstddef>

#include "corvane_instance.h"
#include "request_text.h"

namespace corvane {
namespace {

using framework::Setting;
using framework::SettingKind;

// A row is parsed and checked as a whole; an empty or invalid request is
// saved by removing its key.
void ParseReadRow(const char* text, void* field) {
    LoadReadRequest(text, *static_cast<ExchangeRequest*>(field));
}
void ParseWriteRow(const char* text, void* field) {
    LoadWriteRequest(text, *static_cast<ExchangeRequest*>(field));
}
bool FormatRow(const void* field, char* text, size_t size) {
    return FormatRequestText(*static_cast<const ExchangeRequest*>(field), text, size);
}

constexpr framework::SettingCodec kReadRow{ParseReadRow, FormatRow};
constexpr framework::SettingCodec kWriteRow{ParseWriteRow, FormatRow};

// The whole row is one setting; an absent key reads as the empty text (not
// the "NU" marker), which gives the empty request.
constexpr Setting kReadSettings[] = {
    {.stem = kReadKeyStem,
     .kind = SettingKind::Codec,
     .offset = 0,
     .width = sizeof(ExchangeRequest),
     .defaultText = "",
     .codec = &kReadRow},
};
constexpr Setting kWriteSettings[] = {
    {.stem = kWriteKeyStem,
     .kind = SettingKind::Codec,
     .offset = 0,
     .width = sizeof(ExchangeRequest),
     .defaultText = "",
     .codec = &kWriteRow},
};

CorvaneInstance& RecordAt(void* record) { return *static_cast<CorvaneInstance*>(record); }

// The two tables as fixed rows of the description.
template <bool kRead>
struct TableRows {
    static ExchangeRequest* Rows(void* record) {
        return kRead ? RecordAt(record).readRequests : RecordAt(record).writeRequests;
    }
    static int32_t Count(void*) { return static_cast<int32_t>(kRequestsPerTable); }
    static void* At(void* record, int32_t index) {
        if (index < 0 || static_cast<size_t>(index) >= kRequestsPerTable) return nullptr;
        return &Rows(record)[index];
    }
    static void Clear(void* record) {
        for (size_t i = 0; i < kRequestsPerTable; ++i) Rows(record)[i] = kEmptyRequest;
    }
};

template <bool kRead>
constexpr framework::SettingRows kTableRows{
    .countStem = nullptr,
    .maxRows = static_cast<int32_t>(kRequestsPerTable),
    .unsignedKeys = true,
    .count = TableRows<kRead>::Count,
    .at = TableRows<kRead>::At,
    .append = nullptr,
    .clear = TableRows<kRead>::Clear,
};

constexpr framework::SettingGroup kGroups[] = {
    {.name = "read requests", .settings = kReadSettings, .rows = &kTableRows<true>},
    {.name = "write requests", .settings = kWriteSettings, .rows = &kTableRows<false>},
};

constexpr framework::SettingsTable kSettings{
    .driver = "corvane",
    .recordSize = kRecordSize,
    .groups = kGroups,
};

}  // namespace

const framework::SettingsTable& Settings() { return kSettings; }

}  // namespace corvane
