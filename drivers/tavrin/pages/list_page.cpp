/*
 * A template shared by the three list pages: position_ indexes the working record's list, and Fill
 * copies the entry there into buffer_ and undo_. The buffer goes back into the shared entry only
 * by "Appliquer", "Sauver", "Annuler" or a reset, through CopyOver. Add and delete change the
 * working record's list; a deletion passes the new heads to the live record within one exclusive
 * step. Confirming the sheet gives the live and reference records the working record's head and
 * may save. FrameEntry serves both frame lists, chosen by the definition's list kind.
 */
#include "list_page.h"

#include <cstdio>
#include <type_traits>

#include "page_ids.h"
#include "platform/resources.h"

namespace tavrin::pages {

using framework::sheet::ControlEvent;
using framework::sheet::PageView;
using framework::sheet::WindowRole;

namespace {

// Overloads that let ShowList draw a line for either entry type.
int SlaveOf(const RequestEntry& entry) { return entry.numescl; }
int SlaveOf(const FrameEntry& entry) { return entry.escl; }
int FunctionOf(const RequestEntry& entry) { return entry.numfonc; }
int FunctionOf(const FrameEntry& entry) { return entry.fonc; }

// The live record takes the working record's list heads (what a deletion in
// the working record's list changes).
void PassHeads(TavrinInstance& to, const TavrinInstance& from) {
    to.requests = from.requests;
    to.watchdogs = from.watchdogs;
    to.initFrames = from.initFrames;
}

}  // namespace

template <class Entry>
std::string ListPage<Entry>::Line(int slave, int function) {
    // Example: slave 5, function 3 gives "Esclave N° 005 Fonction 03"; the precision pads with
    // zeros.
    char line[64];
    std::snprintf(line, sizeof line, "Esclave N° %.3d Fonction %.2d", slave, function);
    return line;
}

template <class Entry>
Entry* ListPage<Entry>::Head(TavrinInstance& record) const {
    // Chosen at compile time: a request page always uses the request list, a frame page the list
    // its kind names.
    if constexpr (std::is_same_v<Entry, RequestEntry>) {
        return record.requests;
    } else {
        return definition_.list == ListKind::Watchdogs ? record.watchdogs : record.initFrames;
    }
}

template <class Entry>
Entry* ListPage<Entry>::Current() {
    // An empty list leaves the position at -1, which names no entry.
    return position_ < 0 ? nullptr : EntryAt(Head(r_.working), position_);
}

template <class Entry>
void ListPage<Entry>::CopyOver(Entry& entry, const Entry& from) {
    // The assignment would copy the buffer's links and cursor, taken when it was filled; putting
    // back the entry's own keeps the list as it is now and the exchange's place in it.
    Entry* const previous = entry.previous;
    Entry* const next = entry.next;
    const auto cursor = entry.cursor;
    entry = from;
    entry.previous = previous;
    entry.next = next;
    entry.cursor = cursor;
}

template <class Entry>
void ListPage<Entry>::SetHead(TavrinInstance& record, Entry* head) const {
    if constexpr (std::is_same_v<Entry, RequestEntry>) {
        record.requests = head;
    } else if (definition_.list == ListKind::Watchdogs) {
        record.watchdogs = head;
    } else {
        record.initFrames = head;
    }
}

template <class Entry>
void ListPage<Entry>::OnCreate(PageView& view) {
    // The page opens on the last entry, or at -1 when the list is empty.
    position_ = CountEntries(r_.working, definition_.list) - 1;
    PrepareFields(view);
    Fill(view);
    view.Enable(kSaveButton, false);
    view.Enable(kApplyButton, false);
    view.Enable(kUndoButton, false);
    view.FilterHexadecimal(definition_.hexEditId);
    // Only the request page is built with firstPage set.
    if (definition_.firstPage) {
        view.CentreSheet();
        view.CancelToClose();
    }
}

template <class Entry>
void ListPage<Entry>::Fill(PageView& view) {
    // Cleared first so an empty list shows a default entry; undo_ then marks this state as the one
    // "Annuler" returns to.
    buffer_ = Entry{};
    if (Entry* entry = Current(); entry != nullptr) buffer_ = *entry;
    undo_ = buffer_;
    ShowFields(view);
    ShowList(view);
}

template <class Entry>
void ListPage<Entry>::ShowList(PageView& view) {
    view.ClearLines(definition_.listId);
    int32_t index = 0;
    for (const Entry* entry = Head(r_.working); entry != nullptr; entry = entry->next, ++index) {
        // The current line is drawn from the buffer, so edits not yet applied show in the list.
        const Entry& shown = index == position_ ? buffer_ : *entry;
        view.AddLine(definition_.listId, Line(SlaveOf(shown), FunctionOf(shown)));
    }
    // An empty list selects nothing and disables "Delete".
    if (index > 0) view.SelectLine(definition_.listId, position_);
    view.Enable(kDeleteButton, index > 0);
}

template <class Entry>
void ListPage<Entry>::Delete(PageView& view) {
    // The deletion and the new heads of the live record in one go, so that no
    // step sees the live record reach the deleted entry. The live record's
    // settings and cycle state stay its own.
    ExclusiveOfSteps([this] {
        RemoveEntryHeld(r_.working, definition_.list, position_);
        PassHeads(r_.live, r_.working);
    });
    // After a deletion the last entry becomes current, not a neighbour: deleting the 2nd of 4
    // leaves 3 and position 2.
    position_ = CountEntries(r_.working, definition_.list) - 1;
    Fill(view);
    // The list now differs from the file, so "Sauver" is offered.
    view.Enable(kSaveButton, true);
}

template <class Entry>
void ListPage<Entry>::OnCommand(PageView& view, int id, ControlEvent event) {
    if (id == definition_.listId) {
        // Selecting another line reloads the buffer through Fill, dropping edits not yet applied
        // without a question.
        if (event != ControlEvent::Selected || view.SelectedLine(id) < 0) return;
        position_ = view.SelectedLine(id);
        Fill(view);
        return;
    }
    const bool clicked = event == ControlEvent::Clicked;
    // Looked up once for the buttons below; null on an empty list, and the buttons then skip the
    // copy.
    Entry* current = Current();
    switch (id) {
        case kApplyButton:
            if (!clicked) return;
            // The shared entry takes the buffer, so the running exchange uses it at once.
            if (current != nullptr) CopyOver(*current, buffer_);
            view.Enable(kApplyButton, false);
            view.Enable(kSaveButton, true);
            return;
        case kUndoButton:
            if (!clicked) return;
            // Puts back the entry as filled, undoing an "Appliquer" since then, before Fill
            // reloads the buffer from it.
            if (current != nullptr) CopyOver(*current, undo_);
            view.Enable(kSaveButton, false);
            view.Enable(kApplyButton, false);
            view.Enable(kUndoButton, false);
            Fill(view);
            return;
        case kSaveButton:
            if (!clicked) return;
            if (current != nullptr) CopyOver(*current, buffer_);
            // Saves the whole list of the working record; Fill then makes the saved state the new
            // undo point.
            definition_.save(r_.working);
            Fill(view);
            view.Enable(kApplyButton, false);
            view.Enable(kSaveButton, false);
            return;
        case kAddButton: {
            if (!clicked) return;
            // AppendRequest or AppendFrame; when it returns null nothing else changes.
            const bool added = std::is_same_v<Entry, RequestEntry>
                                   ? AppendRequest(r_.working) != nullptr
                                   : AppendFrame(r_.working, definition_.list) != nullptr;
            if (!added) return;
            // The new entry, at the end, becomes current.
            position_ = CountEntries(r_.working, definition_.list) - 1;
            Fill(view);
            view.Enable(kSaveButton, true);
            return;
        }
        case kDeleteButton:
            if (clicked) Delete(view);
            return;
        default:
            // Every other id goes to the page's fields.
            if (TakeField(view, id, event)) {
                view.Enable(kApplyButton, true);
                view.Enable(kUndoButton, true);
            }
            return;
    }
}

template <class Entry>
void ListPage<Entry>::OnApply(PageView& view) {
    // Heads first, so entries added in this sheet reach the live and reference records whether or
    // not the user saves.
    SetHead(r_.live, Head(r_.working));
    SetHead(r_.reference, Head(r_.working));
    if (!view.Enabled(kSaveButton)) return;
    char question[128];
    platform::LoadStringResource(definition_.questionId, question, sizeof question);
    if (view.Message(WindowRole::Sheet, question, "", platform::MessageIcon::Question,
                     platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes) {
        definition_.save(r_.working);
    }
}

template <class Entry>
void ListPage<Entry>::OnReset(PageView&) {
    // The current entry goes back to undo_, which undoes an "Appliquer" since the last Fill;
    // entries applied before that keep their settings.
    if (Entry* current = Current(); current != nullptr) CopyOver(*current, undo_);
    // Entries added to a list that was empty when the sheet opened are
    // reached from the working record only: the live record takes them, as
    // it keeps those added to any other list, rather than lose them.
    if (Head(r_.live) == nullptr) SetHead(r_.live, Head(r_.working));
}

// The member definitions live in this file, so both entry types are instantiated here.
template class ListPage<RequestEntry>;
template class ListPage<FrameEntry>;

}  // namespace tavrin::pages
