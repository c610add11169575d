// The three records every page of the sheet works on, and the parts of a
// record that the pages copy between them.
#pragma once

#include "framework/driver.h"
#include "tavrin_instance.h"

namespace tavrin::pages {

struct SheetRecords {
    TavrinInstance& live;       // the instance in the table, run by the exchange
    TavrinInstance& working;    // the copy the pages edit
    TavrinInstance& reference;  // the copy taken when the sheet opened, to restore from
};

SheetRecords RecordsOf(const framework::SheetContext& sheet);

// port, speed, parity, format, stop and errorWord.
void CopyPortSettings(TavrinInstance& to, const TavrinInstance& from);

}  // namespace tavrin::pages
