// INI ("private profile") files natively: our own reader and writer with the
// observable behaviour of GetPrivateProfileStringA / WritePrivateProfileStringA
// as Wine 8 shows it (the measured cases of tests/platform/profile_cases.h,
// run against both implementations).
//
// Where the files are: a file name with a '/' is used as given; a bare name
// (no '/') is looked up in the INI directory, $TERVOLAN_INI_DIR when that
// variable is set and not empty, /etc/tervolan otherwise (the counterpart of
// the Windows directory, where "TERVOLAN.INI" lies).
//
// The model, as Wine's: a file is a list of sections, the first one nameless
// (the lines before any header); each section is a list of entries "name" or
// "name=value". Lines are trimmed of blanks (space, tab, CR, LF, VT, FF and
// Ctrl-Z); blank lines are not kept; "[ name ]" gives the section "name" (up to
// the last ']', what follows it is dropped); in an entry, blanks around the
// name and the value are trimmed. Names compare without regard to ASCII case.
// A line without '=' (a comment, say) is an entry without a value: reading it
// gives the default; it is written back as it was.
//
// A write that changes something rewrites the whole file from the model, with
// CRLF line endings: the file is written to a temporary file in the same
// directory and renamed over the old one, so that a crash leaves either the old
// or the new file. A write that changes nothing (the same value, the deletion
// of a missing key) leaves the file untouched and creates none.
//
// Bytes are passed through unchanged (Windows-1252 or UTF-8 alike); a UTF-8
// byte-order mark at the start is kept.
//
// A batch of writes (ProfileBeginBatch .. ProfileEndBatch) edits the parsed
// file and rewrites it once, at the end of the batch: each write has the
// effect it would have alone (a write that changes nothing changes nothing,
// reads in between see the writes), only the rewriting is put off. A call on
// another file within the batch writes the batch's file first. The batch's
// file is not looked at again while the batch runs (changes made by others
// meanwhile are lost, as they would be by a rewrite a moment later).
//
// Files held in memory (profile_memory.h) go through the same reader and
// writer; only the bytes come from and go to memory instead of the disk.
//
// Reads parse the file again only when it may have changed: the parsed file is
// kept with its identity (device, inode, size, modification and change times)
// and trusted only while that identity holds and the file's last change is
// older than the parse by more than a clock tick (file times are coarse: a
// change in the same tick as an earlier one could otherwise go unseen). So an
// external change is seen at the next call.
//
// Deliberate differences from Wine, in cases no driver meets:
// - a quoted value truncated to exactly its length without the quotes keeps
//   all its characters ("abc" quoted, size 4: "abc", Wine "ab");
// - a new section or key written with blanks around its name gets the trimmed
//   name (Wine keeps the trailing blanks until the file is read again);
// - after a byte-order mark the bytes are still passed through (Wine converts
//   between UTF-8 and the ANSI code page); UTF-16 files are not understood.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/profile_memory.h"

namespace platform {
namespace {

constexpr const char* kDefaultIniDirectory = "/etc/tervolan";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Entry {
    std::string name;
    std::string value;
    bool hasValue = false;
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
    // Lower-case name to the index of its first entry: built by Parse, kept
    // by the writes.
    std::unordered_map<std::string, size_t> firstIndex;
};

struct Profile {
    std::string bom;                // a UTF-8 byte-order mark, kept
    std::vector<Section> sections;  // sections[0]: the nameless head
};

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& other) const {
        if (exists != other.exists) return false;
        if (!exists) return true;
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// ASCII letters to lower case, every other byte unchanged: a table, so that
// folding a name costs no comparison per character.
constexpr auto kLowerAscii = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return table;
}();

char LowerAscii(char c) { return kLowerAscii[static_cast<unsigned char>(c)]; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

// The lower-case form of a name to look up, in a buffer kept between calls
// (every lookup runs under the cache's lock).
const std::string& LowerForLookup(std::string_view text) {
    static std::string scratch;
    scratch.assign(text);
    for (char& c : scratch) c = LowerAscii(c);
    return scratch;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return true;  // the usual case
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

void IndexEntries(Section& section) {
    section.firstIndex.clear();
    for (size_t i = 0; i < section.entries.size(); ++i) {
        section.firstIndex.emplace(Lower(section.entries[i].name), i);
    }
}

Profile Parse(std::string_view text) {
    Profile profile;
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        profile.bom = kUtf8Bom;
        text.remove_prefix(kUtf8Bom.size());
    }
    profile.sections.emplace_back();
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end);
        while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) {
            text.remove_prefix(1);
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                Section section;
                section.name = Trim(line.substr(1, close - 1));
                profile.sections.push_back(std::move(section));
                continue;
            }
        }
        Entry entry;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            entry.name = line;
        } else {
            entry.name = Trim(line.substr(0, equals));
            entry.value = Trim(line.substr(equals + 1));
            entry.hasValue = true;
        }
        profile.sections.back().entries.push_back(std::move(entry));
    }
    for (Section& section : profile.sections) IndexEntries(section);
    return profile;
}

std::string Serialize(const Profile& profile) {
    std::string text = profile.bom;
    for (const Section& section : profile.sections) {
        if (!section.name.empty()) {
            text += '[';
            text += section.name;
            text += "]\r\n";
        }
        for (const Entry& entry : section.entries) {
            text += entry.name;
            if (entry.hasValue) {
                text += '=';
                text += entry.value;
            }
            text += "\r\n";
        }
    }
    // A first line that starts with the bytes of a byte-order mark (its
    // leading blanks were trimmed) would be taken for a mark when the file is
    // read again, and the rest of the line for what follows it: an empty line
    // ahead keeps its meaning.
    if (profile.bom.empty() && text.starts_with(kUtf8Bom)) text.insert(0, "\r\n");
    return text;
}

std::string ResolvePath(const char* file) {
    if (std::strchr(file, '/') != nullptr) return file;
    const char* directory = std::getenv("TERVOLAN_INI_DIR");
    if (directory == nullptr || *directory == '\0') directory = kDefaultIniDirectory;
    std::string path = directory;
    if (path.back() != '/') path += '/';
    return path + file;
}

FileIdentity Identify(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modified = info.st_mtim;
    identity.changed = info.st_ctim;
    return identity;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            return got == 0;
        }
        text.append(chunk, static_cast<size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        text.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Replaces the file at path by text: a temporary file beside it, renamed over
// it. A link is followed so that the link stays. When no temporary file can be
// made in the directory (not writable), the file is rewritten in place.
bool ReplaceFile(const std::string& path, std::string_view text) {
    std::string target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat info {};
    bool existed = ::stat(target.c_str(), &info) == 0;

    std::string temporary = target + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        if (errno != EACCES && errno != EPERM && errno != EROFS) return false;
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        bool ok = WriteAll(fd, text);
        return (::close(fd) == 0) && ok;
    }
    mode_t mode;
    if (existed) {
        mode = info.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 || !existed;
    ok = WriteAll(fd, text) && ok;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

// The parsed file of the latest call, kept while the file stays the same.
struct Cache {
    std::mutex mutex;
    std::string path;
    FileIdentity identity;
    timespec parsedAt{};
    Profile profile;
    bool valid = false;

    // The batch of writes under way (nested batches count as one).
    int batchDepth = 0;
    bool batchTrusted = false;  // profile was loaded within the batch
    bool batchDirty = false;    // profile holds writes not yet in the file
    bool batchFailed = false;   // a write of the batch failed
    // The entry whose value the latest write left with blanks at its end, as
    // the file holds it; a parse of the file would not keep them, so the next
    // write (which rewrites the file from the parse) cuts them off.
    std::optional<std::pair<std::string, std::string>> untrimmed;  // section, key

    // Files held in memory: resolved path to bytes; inMemory: path is one.
    std::unordered_map<std::string, std::string> memoryFiles;
    bool inMemory = false;
};

timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Whether a file last changed at changed, parsed at parsedAt, may have changed
// again since in a way that its times do not show: file times come from the
// kernel's coarse clock (one tick, at most 10 ms, behind), so a change less
// than a tick after the previous one may leave the times as they were.
bool MayBeRacy(const timespec& changed, const timespec& parsedAt) {
    constexpr int64_t kMarginNs = 50'000'000;
    int64_t changedNs = int64_t{changed.tv_sec} * 1'000'000'000 + changed.tv_nsec;
    int64_t parsedNs = int64_t{parsedAt.tv_sec} * 1'000'000'000 + parsedAt.tv_nsec;
    return changedNs + kMarginNs >= parsedNs;
}

// Keeps profile as the parse of path; identity must have been taken after
// parsedAt.
void Store(Cache& cache, const std::string& path, const timespec& parsedAt,
           const FileIdentity& identity, Profile profile) {
    cache.inMemory = false;
    cache.path = path;
    cache.identity = identity;
    cache.parsedAt = parsedAt;
    cache.profile = std::move(profile);
    cache.valid = true;
    cache.untrimmed.reset();
}

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Puts text in place of the file at path: the memory file, or the disk file
// through a temporary file renamed over it.
bool PutFile(Cache& cache, const std::string& path, std::string_view text) {
    auto memory = cache.memoryFiles.find(path);
    if (memory != cache.memoryFiles.end()) {
        memory->second.assign(text);
        return true;
    }
    return ReplaceFile(path, text);
}

// The identity of the file at path as just written, for the cache.
FileIdentity WrittenIdentity(Cache& cache, const std::string& path) {
    return cache.memoryFiles.count(path) != 0 ? FileIdentity{} : Identify(path);
}

// Keeps text, just put in place of the file at path, as the cache's parse.
void StoreWritten(Cache& cache, const std::string& path, std::string_view text) {
    timespec now = Now();
    Store(cache, path, now, WrittenIdentity(cache, path), Parse(text));
    cache.inMemory = cache.memoryFiles.count(path) != 0;
}

// Writes the batch's edits out, once (caller holds the lock). The edits of a
// batch are all exact (the others were written at once), so the edited parse
// is what the written file parses to: it is kept as it is.
void FlushBatch(Cache& cache) {
    if (!cache.batchDirty) return;
    cache.batchDirty = false;
    const std::string text = Serialize(cache.profile);
    cache.valid = false;
    if (!PutFile(cache, cache.path, text)) {
        cache.batchFailed = true;
        return;
    }
    cache.parsedAt = Now();
    cache.identity = WrittenIdentity(cache, cache.path);
    cache.valid = true;
}

// Loads path into the cache (caller holds the lock).
Profile& Load(Cache& cache, const std::string& path) {
    if (cache.batchDirty && cache.path != path) FlushBatch(cache);
    // Only the profile calls change a memory file: its parse stays good.
    if (cache.valid && cache.path == path &&
        (cache.inMemory || (cache.batchDepth > 0 && cache.batchTrusted))) {
        return cache.profile;
    }
    if (cache.batchDepth > 0) cache.batchTrusted = true;
    auto memory = cache.memoryFiles.find(path);
    if (memory != cache.memoryFiles.end()) {
        Store(cache, path, Now(), FileIdentity{}, Parse(memory->second));
        cache.inMemory = true;
        return cache.profile;
    }
    timespec now = Now();
    FileIdentity identity = Identify(path);
    if (cache.valid && cache.path == path && cache.identity == identity &&
        (!identity.exists || !MayBeRacy(identity.changed, cache.parsedAt))) {
        return cache.profile;
    }
    std::string text;
    if (identity.exists && !ReadWholeFile(path, text)) text.clear();
    Store(cache, path, now, identity, Parse(text));
    return cache.profile;
}

// The first section of that name (later ones of the same name are not seen).
template <typename P>
auto FindSection(P& profile, std::string_view name) -> decltype(&profile.sections[0]) {
    for (size_t i = 1; i < profile.sections.size(); ++i) {
        if (SameName(profile.sections[i].name, name)) return &profile.sections[i];
    }
    return nullptr;
}

Entry* FindEntry(Section& section, std::string_view name) {
    auto it = section.firstIndex.find(LowerForLookup(name));
    return it != section.firstIndex.end() ? &section.entries[it->second] : nullptr;
}

bool HasLineEnd(std::string_view text) {
    return std::memchr(text.data(), '\r', text.size()) != nullptr ||
           std::memchr(text.data(), '\n', text.size()) != nullptr;
}

// Whether a write of key=value into section, edited in the parsed file, gives
// what parsing the rewritten file would give. Otherwise (names or values that
// the line format cannot carry as they are) the write goes to the file at
// once, even in a batch, and the file is parsed again as the next read of it
// will see it. A value with blanks at its end is exact: the file keeps them,
// and a read cuts them off the edited value as a parse would.
bool EditIsExact(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || HasLineEnd(section)) return false;  // no header, or a broken one
    if (HasLineEnd(key) || key.find('=') != key.npos) return false;
    if (!key.empty() && key.front() == '[' && key.find(']') != key.npos) return false;
    return !HasLineEnd(value);
}

// What a write did to the parsed file: nothing; an edit that a parse of the
// rewritten file would show as it is; an edit that it would not.
enum class Edit { None, Exact, Reparse };

// The edit of one write on the parsed file (the first section of that name;
// the first copy of the key).
Edit ApplyWrite(Profile& profile, std::string_view sectionName, const char* key,
                const char* value) {
    if (key == nullptr) {  // delete the (first) section
        for (size_t i = 1; i < profile.sections.size(); ++i) {
            if (SameName(profile.sections[i].name, sectionName)) {
                profile.sections.erase(profile.sections.begin() + static_cast<ptrdiff_t>(i));
                return Edit::Exact;
            }
        }
        return Edit::None;
    }
    std::string_view keyName = Trim(key);
    if (value == nullptr) {  // delete the first copy, in any section of that name
        const std::string& lowerKey = LowerForLookup(keyName);
        for (size_t i = 1; i < profile.sections.size(); ++i) {
            Section& candidate = profile.sections[i];
            if (!SameName(candidate.name, sectionName)) continue;
            auto it = candidate.firstIndex.find(lowerKey);
            if (it == candidate.firstIndex.end()) continue;
            candidate.entries.erase(candidate.entries.begin() + static_cast<ptrdiff_t>(it->second));
            IndexEntries(candidate);
            return Edit::Exact;
        }
        return Edit::None;
    }
    // Leading blanks are not written (as Windows does); trailing ones are.
    std::string_view text = value;
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    const Edit edit = EditIsExact(sectionName, keyName, text) ? Edit::Exact : Edit::Reparse;
    Section* target = FindSection(profile, sectionName);
    if (target == nullptr) {
        profile.sections.emplace_back();
        profile.sections.back().name = sectionName;
        target = &profile.sections.back();
    }
    Entry* entry = FindEntry(*target, keyName);
    if (entry == nullptr) {
        target->entries.push_back(Entry{std::string(keyName), std::string(text), true});
        target->firstIndex.emplace(Lower(keyName), target->entries.size() - 1);
        return edit;
    }
    // (compared as a read sees the value: an earlier write's blanks at its end
    // are not in the file's parse)
    if (entry->hasValue && Trim(entry->value) == text) return Edit::None;
    entry->value = text;
    entry->hasValue = true;
    return edit;
}

// Whether a value, once its leading blanks are dropped, ends in a blank.
bool EndsInBlank(const char* value) {
    if (value == nullptr) return false;
    std::string_view text = value;
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return !text.empty() && IsBlank(text.back());
}

// Before the file is rewritten for a write other than to it, the entry that
// an earlier write left with blanks at its end gets the value a parse of the
// file gives.
void CutUntrimmed(Cache& cache, Profile& profile, std::string_view section, const char* key) {
    if (!cache.untrimmed) return;
    const auto [oldSection, oldKey] = std::move(*cache.untrimmed);
    cache.untrimmed.reset();
    if (key != nullptr && SameName(oldSection, section) && SameName(oldKey, Trim(key))) return;
    if (Section* found = FindSection(profile, oldSection)) {
        if (Entry* entry = FindEntry(*found, oldKey)) entry->value = std::string(Trim(entry->value));
    }
}

// Copies text into out without one pair of surrounding quotes, at most
// size - 1 characters; returns the number copied.
uint32_t CopyValue(std::string_view text, char* out, uint32_t size) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front()) {
        text = text.substr(1, text.size() - 2);
    }
    size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<uint32_t>(count);
}

}  // namespace

uint32_t ProfileReadString(const char* section, const char* key, const char* defaultValue,
                           char* out, uint32_t size, const char* file) {
    if (out == nullptr || size == 0) return 0;
    std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
    // Only spaces are cut from the end of the default, and never its first
    // character (as Wine does).
    while (fallback.size() > 1 && fallback.back() == ' ') fallback.remove_suffix(1);

    if (section == nullptr || key == nullptr || file == nullptr) {
        return CopyValue(fallback, out, size);
    }
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const Profile& profile = Load(cache, ResolvePath(file));
    if (const Section* found = FindSection(profile, Trim(section))) {
        auto it = found->firstIndex.find(LowerForLookup(Trim(key)));
        if (it != found->firstIndex.end()) {
            const Entry& entry = found->entries[it->second];
            if (entry.hasValue) return CopyValue(Trim(entry.value), out, size);
        }
    }
    return CopyValue(fallback, out, size);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (section == nullptr || file == nullptr) {
        if (cache.batchDepth > 0) cache.batchFailed = true;
        return false;
    }
    const std::string path = ResolvePath(file);
    Profile& profile = Load(cache, path);
    const Edit edit = ApplyWrite(profile, Trim(section), key, value);
    if (edit == Edit::None) return true;
    CutUntrimmed(cache, profile, Trim(section), key);
    if (cache.batchDepth > 0 && edit == Edit::Exact) {
        cache.batchDirty = true;  // written out at the end of the batch
        if (key != nullptr && EndsInBlank(value)) {
            cache.untrimmed.emplace(std::string(Trim(section)), std::string(Trim(key)));
        }
        return true;
    }
    // Written now: outside a batch, or (rarely) a write whose parse the edited
    // file would not show, so that what follows sees the file as it reads.
    cache.batchDirty = false;
    const std::string text = Serialize(profile);
    cache.valid = false;
    if (!PutFile(cache, path, text)) {
        if (cache.batchDepth > 0) cache.batchFailed = true;
        return false;
    }
    // What the file now holds, parsed as the next read will see it.
    StoreWritten(cache, path, text);
    return true;
}

void ProfileBeginBatch() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (cache.batchDepth++ > 0) return;
    cache.batchTrusted = false;
    cache.batchDirty = false;
    cache.batchFailed = false;
}

bool ProfileEndBatch() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (cache.batchDepth == 0) return true;
    if (--cache.batchDepth == 0) {
        FlushBatch(cache);
        cache.batchTrusted = false;
    }
    return !cache.batchFailed;
}

void ProfileSetMemoryFile(const char* file, std::string_view text) {
    if (file == nullptr) return;
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const std::string path = ResolvePath(file);
    if (cache.batchDirty) FlushBatch(cache);
    cache.memoryFiles[path].assign(text);
    if (cache.path == path) cache.valid = false;
}

std::string ProfileMemoryFileText(const char* file) {
    if (file == nullptr) return {};
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    if (cache.batchDirty) FlushBatch(cache);
    auto memory = cache.memoryFiles.find(ResolvePath(file));
    return memory != cache.memoryFiles.end() ? memory->second : std::string();
}

void ProfileForgetMemoryFile(const char* file) {
    if (file == nullptr) return;
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const std::string path = ResolvePath(file);
    if (cache.batchDirty) FlushBatch(cache);
    cache.memoryFiles.erase(path);
    if (cache.path == path) cache.valid = false;
}

std::vector<std::string> ProfileReadKeys(const char* section, const char* file) {
    std::vector<std::string> keys;
    if (section == nullptr || file == nullptr) return keys;
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    const Profile& profile = Load(cache, ResolvePath(file));
    if (const Section* found = FindSection(profile, Trim(section))) {
        // As Windows lists them: entries with a value, comments (';') left out.
        for (const Entry& entry : found->entries) {
            if (entry.hasValue && !entry.name.empty() && entry.name.front() != ';') {
                keys.push_back(entry.name);
            }
        }
    }
    return keys;
}

}  // namespace platform
