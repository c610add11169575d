// What the three list pages (requests, watch-dogs, initialisation frames)
// share: the current position in the working record's list, an edit buffer
// holding a copy of the current entry and an undo buffer holding it as it was
// loaded, the list of lines, and the buttons "Appliquer", "Annuler",
// "Sauver", add and delete. The entries are shared with the live record, so
// what the page copies into an entry the running exchange uses at once.
#pragma once

#include <cstdint>
#include <string>

#include "entry_lists.h"
#include "framework/sheet/page.h"
#include "sheet_records.h"

namespace tavrin::pages {

struct ListPageDefinition {
    ListKind list;
    int listId;           // the list box of the entries
    int hexEditId;        // the edit that gets the hexadecimal filter
    uint32_t questionId;  // asked when the sheet is confirmed with "Sauver" enabled
    bool (*save)(TavrinInstance& record);  // saves this list of a record
    bool firstPage;                        // centres the sheet and turns Cancel into Close
};

template <class Entry>
class ListPage : public framework::sheet::Page {
public:
    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;
    void OnApply(framework::sheet::PageView& view) override;
    void OnReset(framework::sheet::PageView& view) override;

    int32_t Position() const { return position_; }
    const Entry& Buffer() const { return buffer_; }

    // "Esclave N° %.3d Fonction %.2d"
    static std::string Line(int slave, int function);

protected:
    ListPage(const SheetRecords& records, const ListPageDefinition& definition)
        : r_(records), definition_(definition) {}

    // Fills the drop-down list of function codes (once, at creation).
    virtual void PrepareFields(framework::sheet::PageView& view) = 0;
    // Shows the edit buffer in the fields.
    virtual void ShowFields(framework::sheet::PageView& view) = 0;
    // A report of a field: true when the edit buffer took it ("Appliquer" and
    // "Annuler" are then enabled). False for anything else, the page's buttons
    // and list included.
    virtual bool TakeField(framework::sheet::PageView& view, int id,
                           framework::sheet::ControlEvent event) = 0;

    // The edit buffer from the current entry (cleared when there is none),
    // the undo buffer from it, the fields and the list.
    void Fill(framework::sheet::PageView& view);
    void ShowList(framework::sheet::PageView& view);

    Entry buffer_{};
    SheetRecords r_;

private:
    Entry* Current();
    Entry* Head(TavrinInstance& record) const;
    // The entry takes the buffer's settings; its place in the list (links)
    // and the exchange's cursor in it stay its own.
    static void CopyOver(Entry& entry, const Entry& from);
    void Delete(framework::sheet::PageView& view);
    void SetHead(TavrinInstance& record, Entry* head) const;

    ListPageDefinition definition_;
    int32_t position_ = -1;
    Entry undo_{};
};

}  // namespace tavrin::pages
