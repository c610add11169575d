// corvane's pages on memory views: the names of host variables, the request
// lines, the request dialogs (driven as a user would, through the list pages
// that open them), the executor's refusals and the sheet around them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane_instance.h"
#include "framework/driver.h"
#include "framework/sheet/dialog_table.h"
#include "framework/sheet/memory_view.h"
#include "framework/sheet/modal_dialog.h"
#include "pages/corvane_sheet.h"
#include "pages/page_ids.h"
#include "pages/request_line.h"
#include "pages/variable_text.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "test_host.h"

namespace {

using corvane::ExchangeRequest;
using corvane::FunctionTable;
using corvane::VariableRef;
using framework::sheet::MemoryView;
using framework::sheet::ModalDialog;
using namespace corvane::pages;

// No variable at index 0. Request lines show it as "-----".
constexpr VariableRef kNone{corvane::kNoVariable, 0};
VariableRef I(uint16_t n) { return {corvane::kInputVariable, n}; }
VariableRef O(uint16_t n) { return {corvane::kOutputVariable, n}; }
VariableRef M(uint16_t n) { return {corvane::kWordVariable, n}; }

// Texts of the string table as the tests hold them (UTF-8 on both targets).
std::string Table(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Compares only the two fields a variable reference is made of.
bool Same(const VariableRef& a, const VariableRef& b) {
    return a.kind == b.kind && a.index == b.index;
}

// Compares the whole request byte by byte, so every field, the three variable references included,
// must match.
bool Same(const ExchangeRequest& a, const ExchangeRequest& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(VariableText, KindLetterAndFourDigitsOrNothing) {
    struct Case {
        VariableRef variable;
        const char* text;
    };
    // Four digits, zero-padded, are the most a name holds: index 10000 and above has no text. A
    // kind with no letter also gives an empty text, whatever its index.
    const Case cases[] = {
        {M(100), "M0100"},
        {I(7), "I0007"},
        {O(9999), "O9999"},
        {M(10000), ""},
        {kNone, ""},
        {{3, 5}, ""},  // a kind without a letter
        {{corvane::kNoVariable, 12}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariableText(c.variable), c.text) << c.text;
    }
}

TEST(VariableText, ReadingATypedName) {
    struct Case {
        const char* typed;
        VariableRef expected;  // read over M(77)
    };
    // A case-insensitive letter followed by digits is read up to the first non-digit, keeping the
    // low 16 bits: "M65537" gives 65537 - 65536 = 1. Anything else sets no variable and leaves the
    // index it had.
    const Case cases[] = {
        {"m250", M(250)},
        {"M12abc", M(12)},
        {"i7", I(7)},
        {"O0003", O(3)},
        {"M65537", M(1)},  // low 16 bits
        {"M10000", M(10000)},
        // Not a name: no variable, the index kept as it was.
        {"X12", {corvane::kNoVariable, 77}},
        {"M", {corvane::kNoVariable, 77}},
        {" M12", {corvane::kNoVariable, 77}},
        {"Mx1", {corvane::kNoVariable, 77}},
        {"", {corvane::kNoVariable, 77}},
    };
    for (const Case& c : cases) {
        VariableRef variable = M(77);
        ReadVariableName(c.typed, variable);
        EXPECT_TRUE(Same(variable, c.expected))
            << "\"" << c.typed << "\" gave kind " << variable.kind << " index " << variable.index;
    }
}

// The header line of the string table with one byte per character, as the
// fixed-pitch list shows it ("N°" is two columns).
std::string HeaderByColumn() {
    char text[128];
    platform::LoadStringResource(kHeaderText, text, sizeof text);
    std::string columns;
    for (const char* c = text; *c != 0; ++c) {
        // A byte whose top two bits are 10 continues a UTF-8 character. Skipping those bytes
        // leaves one byte per displayed column.
        if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) columns += *c;  // UTF-8 lead bytes
    }
    return columns;
}

TEST(RequestLine, FieldsAtFixedColumnsUnderTheHeader) {
    const ExchangeRequest request{10, 2, 5, 10, 100, M(100), O(3), M(200)};
    const std::string line = RequestLine(0, request, FunctionTable::Read);
    // The columns are 4 for the number, 15 for the function, then 6, 6, 10, 6, 7 and 7. This
    // matches the header "N°  Fonction       Canal Equi. Adresse   Nb    Var.   Status
    // Déclenchement" counted by column.
    EXPECT_EQ(line, "  1 readword       2     5     100       10    M0100  M0200  O0003");
    // Each word of the header starts over its field.
    const std::string header = HeaderByColumn();
    for (const char* word :
         {"Fonction", "Canal", "Equi.", "Adresse", "Nb", "Var.", "Status", "clenchement"}) {
        size_t column = header.find(word);
        ASSERT_NE(column, std::string::npos) << word;
        // The header search finds "clenchement", because "Dé" sits two columns before it. The
        // field therefore starts two columns earlier.
        if (std::string(word) == "clenchement") column -= 2;  // "Dé"
        EXPECT_NE(line[column], ' ') << word;
        EXPECT_EQ(line[column - 1], ' ') << word;
    }

    struct Case {
        size_t index;
        ExchangeRequest request;
        FunctionTable table;
        const char* line;
    };
    // Only functions with a name get fields. Code 0, code -1, and 13 (one past the write table's
    // last code, 12) print the 1-based number, right-aligned in three columns, and a space.
    const Case cases[] = {
        // Empty and invalid requests, and a code outside the table: the number alone.
        {4, {0, 1, 2, 3, 4, M(1), M(2), M(3)}, FunctionTable::Read, "  5 "},
        {99, {-1, 1, 2, 3, 4, M(1), M(2), M(3)}, FunctionTable::Write, "100 "},
        {127, {13, 1, 2, 3, 4, M(1), M(2), M(3)}, FunctionTable::Write, "128 "},
        // Variables without a text; a ten-digit address fills its column.
        {127,
         {12, 65535, 98, 65535, 4294967295u, kNone, M(10000), kNone},
         FunctionTable::Write,
         "128 watchdog       65535 98    429496729565535 -----  -----  -----"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestLine(c.index, c.request, c.table), c.line);
    }
}

// Every message box of the test goes here.
struct ShownMessage {
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
};
std::vector<ShownMessage> g_messages;

// Records each box and always answers Ok, so code that waits on a box goes on at once.
platform::MessageAnswer RecordMessage(const platform::MessageRequest& request) {
    g_messages.push_back({request.text, request.title, request.icon});
    return platform::MessageAnswer::Ok;
}

// What a user does in a request dialog: given its view and model.
using DialogSteps = std::function<void(MemoryView& view, ModalDialog& dialog)>;

constexpr uint32_t kInstance = 3;

class CorvanePagesTest : public ::testing::Test {
protected:
    // A host with 64 words; inputs and outputs are left at the host's defaults.
    CorvanePagesTest() : host_({.words = 64}) {}

    void SetUp() override {
        g_messages.clear();
        platform::SetMessageHandler(&RecordMessage);
        framework::LibraryLoaded(nullptr);
        // Creates instance 3. InstanceAt(0) then holds its record, which the context and Live()
        // use.
        ASSERT_EQ(host_.Call(kInstance, framework::CreateDefault), 0);
        const size_t size = corvane::kRecordSize;
        // Two copies of the freshly created record, each corvane::kRecordSize bytes, fill block_
        // back to back. They become the context's second and third records; the first is the live
        // one.
        block_.assign(2 * size, 0);
        std::memcpy(block_.data(), framework::InstanceAt(0), size);
        std::memcpy(block_.data() + size, framework::InstanceAt(0), size);
        context_ = {framework::InstanceAt(0),
                    reinterpret_cast<framework::DriverInstance*>(block_.data()),
                    reinterpret_cast<framework::DriverInstance*>(block_.data() + size)};
        sheet_ = std::make_unique<CorvaneSheet>(context_);
    }
    // Clears the message handler and closes the instance, so the next test's SetUp starts with a
    // fresh one.
    void TearDown() override {
        platform::SetMessageHandler(nullptr);
        host_.Call(kInstance, framework::Close);
    }

    corvane::CorvaneInstance& Live() { return corvane::Record(framework::InstanceAt(0)); }

    // The read page (or the write page) created in a view of its template;
    // its dialogs are answered by the steps given to Edit.
    MemoryView& Show(bool read = true) {
        // The page is created in a view built from its own dialog template. Every dialog it opens
        // is handed to the callback registered below.
        page_ = read ? &sheet_->readRequests : &sheet_->writeRequests;
        view_ = std::make_unique<MemoryView>(
            framework::sheet::DialogControls(read ? kReadPageDialog : kWritePageDialog));
        view_->AnswerDialogs([this](uint16_t, ModalDialog& dialog, MemoryView& view) {
            // Runs the current test's steps, if any. Afterwards the dialog view's function list
            // and selection are kept in lastDialog_ for assertions made once the dialog has
            // closed.
            if (steps_) steps_(view, dialog);
            // read_ is read when the dialog runs, not when the callback is registered. It is set
            // just below, before OnCreate can open anything.
            lastDialog_ = {view.Find(read_ ? kReadFunctionList : kWriteFunctionList)->lines,
                           view.SelectedLine(read_ ? kReadFunctionList : kWriteFunctionList)};
        });
        read_ = read;
        page_->OnCreate(*view_);
        return *view_;
    }

    int List() const { return read_ ? kReadList : kWriteList; }
    int EditButton() const { return read_ ? kReadEditButton : kWriteEditButton; }
    int FunctionList() const { return read_ ? kReadFunctionList : kWriteFunctionList; }

    // Line `line` selected and "Modifier" clicked; the dialog gets steps.
    void Edit(int line, DialogSteps steps) {
        steps_ = std::move(steps);
        ASSERT_TRUE(view_->UserSelect(*page_, List(), line));
        ASSERT_TRUE(view_->UserClick(*page_, EditButton()));
        // Clearing the steps keeps them from answering a dialog opened later by some other action.
        steps_ = nullptr;
    }

    // Steps that choose a function (unless -2), type texts into fields, then
    // click OK.
    static DialogSteps Typing(std::vector<std::pair<int, std::string>> fields, int function = -2) {
        return [fields, function](MemoryView& view, ModalDialog& dialog) {
            if (function != -2) {
                const int list =
                    view.Knows(kReadFunctionList) ? kReadFunctionList : kWriteFunctionList;
                ASSERT_TRUE(view.UserSelect(dialog, list, function));
            }
            for (const auto& [id, text] : fields) ASSERT_TRUE(view.UserSetText(dialog, id, text));
            ASSERT_TRUE(view.UserClick(dialog, kOkButton));
        };
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : g_messages) texts.push_back(m.text);
        return texts;
    }

    testsupport::TestHost host_;
    framework::SheetContext context_{};
    std::vector<uint8_t> block_;
    std::unique_ptr<CorvaneSheet> sheet_;
    framework::sheet::Page* page_ = nullptr;
    std::unique_ptr<MemoryView> view_;
    bool read_ = true;
    DialogSteps steps_;
    struct {
        std::vector<std::string> functions;
        // -2 marks that no dialog has been answered yet.
        int selected = -2;
    } lastDialog_;
};

TEST_F(CorvanePagesTest, ListPageShowsEveryRequestUnderItsHeaderInTheFixedPitchFont) {
    // Slot 1 gets a full request. Slot 2 differs only in function -1, so it lists as its number
    // alone, like the empty slots.
    Live().readRequests[1] = {10, 0, 5, 10, 100, M(100), kNone, M(200)};
    Live().readRequests[2] = {-1, 0, 5, 10, 100, M(100), kNone, M(200)};
    MemoryView& view = Show();
    const auto* list = view.Find(kReadList);
    // There is one line per request slot: 128 lines, numbered 1 to 128.
    ASSERT_EQ(list->lines.size(), 128u);
    EXPECT_EQ(list->lines[0], "  1 ");
    EXPECT_EQ(list->lines[1], "  2 readword       0     5     100       10    M0100  M0200  -----");
    EXPECT_EQ(list->lines[2], "  3 ");
    EXPECT_EQ(list->lines[127], "128 ");
    EXPECT_TRUE(list->fixedPitch);
    EXPECT_TRUE(view.Find(kHeaderLine)->fixedPitch);
    EXPECT_EQ(
        view.Find(kHeaderLine)->text,
        Table(u8"N°  Fonction       Canal Equi. Adresse   Nb    Var.   Status Déclenchement"));
    // "Modifier" only while a line is selected.
    EXPECT_FALSE(view.Find(kReadEditButton)->enabled);
    ASSERT_TRUE(view.UserSelect(*page_, kReadList, 5));
    EXPECT_TRUE(view.Find(kReadEditButton)->enabled);
}

// Fields are filled in struct order: function, channel, equipment, count, address, data, trigger,
// status. Trigger is therefore M0040 and status M0041, and the address shows all ten digits.
TEST_F(CorvanePagesTest, DialogShowsTheRequestAndItsFunctionsByCode) {
    Live().writeRequests[7] = {12, 7, 98, 3, 4000000000u, O(12), M(40), M(41)};
    Show(false);
    std::map<int, std::string> shown;
    Edit(7, [&](MemoryView& view, ModalDialog& dialog) {
        for (int id : {kChannelEdit, kEquipmentEdit, kAddressEdit, kCountEdit, kDataEdit,
                       kStatusEdit, kTriggerEdit}) {
            shown[id] = view.Find(id)->text;
        }
        EXPECT_EQ(view.Caption(), Table(u8"Requête d'écriture"));
        EXPECT_TRUE(view.UserClick(dialog, kCancelButton));
    });
    EXPECT_EQ(shown, (std::map<int, std::string>{{kChannelEdit, "7"},
                                                 {kEquipmentEdit, "98"},
                                                 {kAddressEdit, "4000000000"},
                                                 {kCountEdit, "3"},
                                                 {kDataEdit, "O0012"},
                                                 {kStatusEdit, "M0041"},
                                                 {kTriggerEdit, "M0040"}}));
    ASSERT_EQ(lastDialog_.functions.size(), 13u);
    EXPECT_EQ(lastDialog_.functions[0], "(vide)");
    EXPECT_EQ(lastDialog_.functions[1], "writepackbit");
    EXPECT_EQ(lastDialog_.functions[12], "watchdog");
    EXPECT_EQ(lastDialog_.selected, 12);
    EXPECT_TRUE(g_messages.empty());

    // The read table in the read dialog; an empty or invalid request selects nothing.
    Show(true);
    for (int16_t function : {int16_t{0}, int16_t{-1}}) {
        Live().readRequests[0].function = function;
        Edit(0,
             [](MemoryView& view, ModalDialog& dialog) { view.UserClick(dialog, kCancelButton); });
        // The read table has 17 entries. A request with function 0 or -1 leaves the list with no
        // selection, -1.
        ASSERT_EQ(lastDialog_.functions.size(), 17u);
        EXPECT_EQ(lastDialog_.functions[3], "readpackqbit");
        EXPECT_EQ(lastDialog_.functions[16], "readident");
        EXPECT_EQ(lastDialog_.selected, -1) << function;
    }
}

// What OK makes of what the user typed, in the read or the write dialog,
// over a request that passes its check.
TEST_F(CorvanePagesTest, OkStoresTheFieldsAndChecksTheRequest) {
    const ExchangeRequest start{10, 1, 2, 3, 4, M(5), kNone, M(6)};
    struct Case {
        const char* what;
        bool read;
        std::vector<std::pair<int, std::string>> fields;
        const char8_t* message;  // nullptr: accepted
        ExchangeRequest stored;  // after OK, accepted or not
    };
    // OK writes every typed field into the live request before checking it. A refused request
    // therefore already holds the typed values while the dialog stays open. Cancel brings back the
    // earlier request.
    const Case cases[] = {
        {"lower-case word",
         true,
         {{kDataEdit, "m250"}},
         nullptr,
         {10, 1, 2, 3, 4, M(250), kNone, M(6)}},
        {"trailing letters",
         true,
         {{kDataEdit, "M12abc"}},
         nullptr,
         {10, 1, 2, 3, 4, M(12), kNone, M(6)}},
        {"status not a name",
         true,
         {{kStatusEdit, "X12"}},
         nullptr,
         {10, 1, 2, 3, 4, M(5), kNone, {corvane::kNoVariable, 6}}},
        {"status letter alone",
         true,
         {{kStatusEdit, "M"}},
         nullptr,
         {10, 1, 2, 3, 4, M(5), kNone, {corvane::kNoVariable, 6}}},
        {"status after a space",
         true,
         {{kStatusEdit, " M12"}},
         nullptr,
         {10, 1, 2, 3, 4, M(5), kNone, {corvane::kNoVariable, 6}}},
        {"output as read data",
         true,
         {{kDataEdit, "O0003"}},
         u8"Erreur sur la variable associée aux données.",
         {10, 1, 2, 3, 4, O(3), kNone, M(6)}},
        {"output as write data",
         false,
         {{kDataEdit, "O0003"}},
         nullptr,
         {10, 1, 2, 3, 4, O(3), kNone, M(6)}},
        {"input as trigger",
         true,
         {{kTriggerEdit, "I0001"}},
         u8"Erreur sur la variable associée au déclenchement.",
         {10, 1, 2, 3, 4, M(5), I(1), M(6)}},
        {"output as status",
         false,
         {{kStatusEdit, "O0001"}},
         u8"Erreur sur la variable associée au status.",
         {10, 1, 2, 3, 4, M(5), kNone, O(1)}},
        {"channel not a number",
         true,
         {{kChannelEdit, "abc"}},
         nullptr,
         {10, 0, 2, 3, 4, M(5), kNone, M(6)}},
        {"read channel 40",
         true,
         {{kChannelEdit, "40"}},
         u8"Numéro de canal trop grand.",
         {10, 40, 2, 3, 4, M(5), kNone, M(6)}},
        {"write channel 8",
         false,
         {{kChannelEdit, "8"}},
         u8"Numéro de canal trop grand.",
         {10, 8, 2, 3, 4, M(5), kNone, M(6)}},
        {"write equipment 99",
         false,
         {{kEquipmentEdit, "99"}},
         u8"Numéro d'équipement trop grand",
         {10, 1, 99, 3, 4, M(5), kNone, M(6)}},
        {"numbers kept in their fields' widths",
         true,
         {{kChannelEdit, "65567"},
          {kEquipmentEdit, "255"},
          {kAddressEdit, "4294967295"},
          {kCountEdit, "70000"}},
         nullptr,
         {10, 31, 255, 4464, 4294967295u, M(5), kNone, M(6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_messages.clear();
        Show(c.read);
        // Slot 9 of the table the dialog edits is reset to start before each case.
        ExchangeRequest& request = (c.read ? Live().readRequests : Live().writeRequests)[9];
        request = start;
        // A failed check leaves the dialog open: the user then cancels.
        Edit(9, [&](MemoryView& view, ModalDialog& dialog) {
            Typing(c.fields)(view, dialog);
            EXPECT_EQ(dialog.Ended().has_value(), c.message == nullptr);
            if (!dialog.Ended()) {
                EXPECT_TRUE(Same(request, c.stored));
                view.UserClick(dialog, kCancelButton);
            }
        });
        if (c.message == nullptr) {
            EXPECT_TRUE(g_messages.empty());
            EXPECT_TRUE(Same(request, c.stored));
            EXPECT_EQ(
                view_->Find(List())->lines[9],
                RequestLine(9, c.stored, c.read ? FunctionTable::Read : FunctionTable::Write));
            EXPECT_EQ(view_->SelectedLine(List()), 9);
        } else {
            ASSERT_EQ(g_messages.size(), 1u);
            EXPECT_EQ(g_messages[0].text, Table(c.message));
            EXPECT_EQ(g_messages[0].caption, "Driver CORVANE pour TERVOLAN V6");
            EXPECT_EQ(g_messages[0].icon, platform::MessageIcon::Error);
            EXPECT_TRUE(Same(request, start));  // Cancel restored it
        }
    }
}

TEST_F(CorvanePagesTest, ARefusedIndexStaysWithNoVariableUntilCancelRestoresTheRequest) {
    const ExchangeRequest start{10, 1, 2, 3, 4, M(5), kNone, M(6)};
    Live().readRequests[0] = start;
    Show();
    Edit(0, [&](MemoryView& view, ModalDialog& dialog) {
        // M10000 is refused: the kind becomes none and index 10000 stays. Clearing the field is
        // not a name either, so the index is kept and the same message comes again.
        ASSERT_TRUE(view.UserSetText(dialog, kDataEdit, "M10000"));
        ASSERT_TRUE(view.UserClick(dialog, kOkButton));
        ASSERT_TRUE(view.UserSetText(dialog, kDataEdit, ""));
        ASSERT_TRUE(view.UserClick(dialog, kOkButton));
        EXPECT_FALSE(dialog.Ended());
        EXPECT_TRUE(Same(Live().readRequests[0].data, {corvane::kNoVariable, 10000}));
        ASSERT_TRUE(view.UserClick(dialog, kCancelButton));
    });
    const std::string refused = Table(u8"Erreur sur la variable associée aux données.");
    EXPECT_EQ(Texts(), (std::vector<std::string>{refused, refused}));
    EXPECT_TRUE(Same(Live().readRequests[0], start));
}

TEST_F(CorvanePagesTest, EmptyFunctionEmptiesTheRequestWhateverTheFields) {
    Live().writeRequests[3] = {7, 1, 2, 3, 4, M(5), kNone, M(6)};
    Show(false);
    // The other fields would fail the check: nothing checks them.
    Edit(3, Typing({{kChannelEdit, "99"}, {kDataEdit, "I5"}}, 0));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_TRUE(Same(Live().writeRequests[3], corvane::kEmptyRequest));
    EXPECT_EQ(view_->Find(kWriteList)->lines[3], "  4 ");
    // A function chosen in an empty request: its code is the line's position.
    Edit(3, Typing({{kDataEdit, "O1"}}, 5));
    EXPECT_EQ(Live().writeRequests[3].function, 5);
    EXPECT_EQ(view_->Find(kWriteList)->lines[3],
              "  4 writebyte      0     0     0         0     O0001  -----  -----");
}

TEST_F(CorvanePagesTest, NothingChangesWhileTheExecutorRuns) {
    const ExchangeRequest start{10, 1, 2, 3, 4, M(5), kNone, M(6)};
    Live().readRequests[2] = start;
    MemoryView& view = Show();
    host_.SetRunState(framework::kRunStateRunning);
    // While the executor runs, the Modifier click and the double-click on a line each show the
    // refusal and open no dialog.
    steps_ = [](MemoryView&, ModalDialog&) { ADD_FAILURE() << "a dialog opened"; };
    ASSERT_TRUE(view.UserSelect(*page_, kReadList, 2));
    ASSERT_TRUE(view.UserClick(*page_, kReadEditButton));
    ASSERT_TRUE(view.UserDoubleClick(*page_, kReadList, 2));
    EXPECT_TRUE(view.DialogsRun().empty());
    const std::string refusal =
        Table(u8"L'exécuteur doit être en stop pour pouvoir modifier ces paramètres.");
    EXPECT_EQ(Texts(), (std::vector<std::string>{refusal, refusal}));

    // Stopped when the dialog opened, running at its OK: refused, unchanged,
    // still open.
    g_messages.clear();
    host_.SetRunState(framework::kRunStateStopped);
    // The run state is tested at OK, not only when the dialog opens. The first OK is refused with
    // the request unchanged; the second, once stopped, stores channel 9 and closes the dialog.
    steps_ = [&](MemoryView& dialogView, ModalDialog& dialog) {
        ASSERT_TRUE(dialogView.UserSetText(dialog, kChannelEdit, "9"));
        host_.SetRunState(framework::kRunStateRunning);
        ASSERT_TRUE(dialogView.UserClick(dialog, kOkButton));
        EXPECT_FALSE(dialog.Ended());
        EXPECT_TRUE(Same(Live().readRequests[2], start));
        host_.SetRunState(framework::kRunStateStopped);
        ASSERT_TRUE(dialogView.UserClick(dialog, kOkButton));
    };
    ASSERT_TRUE(view.UserDoubleClick(*page_, kReadList, 2));
    EXPECT_EQ(Texts(), (std::vector<std::string>{refusal}));
    EXPECT_EQ(Live().readRequests[2].channel, 9);
    EXPECT_EQ(view.DialogsRun(), (std::vector<uint16_t>{kReadRequestDialog}));
}

TEST_F(CorvanePagesTest, SheetCaptionPagesAndAboutPage) {
    const framework::sheet::SheetDefinition& definition = sheet_->Definition();
    // The sheet caption is the driver title followed by " - # " and the instance number.
    EXPECT_EQ(framework::sheet::SheetCaption(definition, 3),
              "Driver CORVANE pour TERVOLAN V6 - # 3");
    std::vector<std::pair<int, std::string>> pages;
    for (const framework::sheet::PageDefinition& page : definition.pages) {
        pages.emplace_back(page.dialogId, framework::sheet::PageTitle(page));
    }
    EXPECT_EQ(pages,
              (std::vector<std::pair<int, std::string>>{{100, Table(u8"Requêtes de lecture")},
                                                        {101, Table(u8"Requêtes d'écriture")},
                                                        {102, " A propos du driver CORVANE ..."}}));

    MemoryView about(framework::sheet::DialogControls(kAboutDialog));
    sheet_->about.OnCreate(about);
    framework::sheet::DrawnText drawn;
    // The version text comes through TextToDraw for the version button, not from the button's own
    // text.
    ASSERT_TRUE(sheet_->about.TextToDraw(kVersionButton, drawn));
    EXPECT_EQ(drawn.text, "Version 1.00");
    // The help button is never shown, so a user cannot press it.
    EXPECT_FALSE(about.Find(kHelpButton)->shown);
    EXPECT_FALSE(about.UserClick(sheet_->about, kHelpButton));
}

}  // namespace
