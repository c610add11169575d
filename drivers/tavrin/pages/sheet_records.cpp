/*
 * Bundles a sheet context's live, working and reference records, and copies the port settings
 * between two records, so pages can edit a copy and then apply or restore it.
 */
#include "sheet_records.h"

namespace tavrin::pages {

SheetRecords RecordsOf(const framework::SheetContext& sheet) {
    return {Record(sheet.instance), Record(sheet.working), Record(sheet.reference)};
}

void CopyPortSettings(TavrinInstance& to, const TavrinInstance& from) {
    to.port = from.port;
    to.speed = from.speed;
    to.parity = from.parity;
    to.format = from.format;
    to.stop = from.stop;
    to.errorWord = from.errorWord;
}

}  // namespace tavrin::pages
