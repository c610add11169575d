// The INI behaviour that both implementations of platform/profile.h must
// show: our own reader and writer natively, the Win32 profile calls on
// Windows (and under Wine 8, where every expected value below was measured).
//
// One row is one call on a fresh file holding `initial` (nullptr: no file).
// Reads give `expected` and `length` (the file stays as it was); writes and
// deletes return true and leave the file holding `file` (nullptr: no file).
#pragma once

#include <cstdint>

namespace profile_cases {

// Picks the call a row makes. Read rows go to ProfileReadString. Write and Delete rows both go to
// ProfileWriteString, and a Delete passes a null value in place of `value` so that the key is
// removed.
enum class Op { Read, Write, Delete };

// Fields that an op does not use are left nullptr or 0. CaseTable checks expected and length only
// for Read rows, and file only for Write and Delete rows, so those fields in the other rows are
// never looked at.
struct Case {
    // Shown by SCOPED_TRACE when a row fails, so it should say which rule the row pins down.
    const char* name;
    // An empty string, unlike nullptr, still creates the file before the call, as in the "write
    // into empty file" row.
    const char* initial;  // file bytes before the call; nullptr: no file
    Op op;
    // Matched against the file without regard to case and after trimming blanks, so " a " finds
    // [a] and "sEC" finds [Sec]. Reads and writes search only the first matching section, while a
    // delete looks on to later ones.
    const char* section;
    // Also matched case-insensitively after trimming. A line with no '=' never matches, even when
    // the whole line equals the key, as in the "bare line" rows.
    const char* key;
    // For Delete rows CaseTable ignores this field and passes nullptr itself. When a Read falls
    // back to the default, the default is cleaned like a value: a matched pair of quotes is
    // removed and trailing spaces are cut, but leading spaces and a trailing tab stay ("NU  "
    // gives "NU", "t\t" stays as it is).
    const char* value;     // the default (Read) or the value (Write); may be nullptr
    // Counts the terminating NUL, so at most size-1 characters come back: 100 gives 99, 2 gives
    // one and 1 gives an empty string. CaseTable checks that byte [size] of its 300-byte buffer is
    // untouched, which keeps sizes below 300.
    uint32_t size;         // buffer size (Read)
    const char* expected;  // text read (Read)
    // Equals the strlen of what was stored, not the length of the full value: a 150-character
    // value read with size 100 returns 99. Truncation comes after the quotes are removed, so a
    // double-quoted "quoted" with size 5 gives "quot" and 4.
    uint32_t length;       // result of the read
    // A write that changes nothing leaves the original bytes, LF endings included. Any change
    // rewrites every line with CRLF and drops blank lines.
    const char* file;      // the whole file afterwards (Write, Delete); nullptr: no file
};

// Ten characters, the unit that the lengths below are counted in.
#define PC_10 "0123456789"
// Fifty characters.
#define PC_50 PC_10 PC_10 PC_10 PC_10 PC_10
// 5*10 + 4*10 + 9 = 99 characters. Because both macros repeat "0123456789" from the start, this
// equals the first 99 characters of PC_150, which is what a size-100 buffer holds beside its NUL.
#define PC_99 PC_50 PC_10 PC_10 PC_10 PC_10 "012345678"
// 150 characters, long enough to be cut in a 100-byte read.
#define PC_150 PC_50 PC_50 PC_50

// A file with the usual accidents: a comment before the first section, blank
// lines, indentation, blanks around names and values, LF and CRLF lines mixed.
#define PC_MESSY                                                                      \
    "; head comment\n\n  [ Sec ]  \n  key1 = value 1  \n\n; mid comment\nbare line\n" \
    "k2=\t\"quoted\" \nk3='abc\nempty=\n[other]\r\nx=1\r\n\r\n[SEC]\nkey1=second\n"

// `inline` gives one array shared by every file that includes the header. The read rows pin down
// these value rules. Blanks, tabs, vertical tab, form feed and ctrl-Z are trimmed at both ends,
// while bytes above 127 pass unchanged. A value whose first and last characters are the same quote
// loses only that pair, so a"b inside double quotes stays a"b, and 'x" keeps both quotes. ';' and
// '=' inside a value are ordinary characters. An empty value reads as empty, not as the default.
inline const Case kCases[] = {
    // Defaults.
    {"missing file gives default", nullptr, Op::Read, "a", "k", "dflt", 100, "dflt", 4, nullptr},
    {"missing section gives default", "[a]\r\nk=1\r\n", Op::Read, "b", "k", "d", 100, "d", 1,
     nullptr},
    {"missing key gives default", "[a]\r\nk=1\r\n", Op::Read, "a", "j", "d", 100, "d", 1, nullptr},
    {"default trailing blanks cut", "[a]\r\n", Op::Read, "a", "k", "NU  ", 100, "NU", 2, nullptr},
    {"default leading blanks kept", "[a]\r\n", Op::Read, "a", "k", "  x", 100, "  x", 3, nullptr},
    {"default trailing tab kept", "[a]\r\n", Op::Read, "a", "k", "t\t", 100, "t\t", 2, nullptr},
    {"null default gives empty", "[a]\r\n", Op::Read, "a", "k", nullptr, 100, "", 0, nullptr},
    {"default quotes removed", "[a]\r\n", Op::Read, "a", "k", "\"dq\"", 100, "dq", 2, nullptr},
    {"default quoted then blanks", "[a]\r\n", Op::Read, "a", "k", "\"d\"   ", 100, "d", 1, nullptr},
    {"default unbalanced quote", "[a]\r\n", Op::Read, "a", "k", "'d ", 100, "'d", 2, nullptr},
    {"default truncated", "[a]\r\n", Op::Read, "a", "k", "abc", 2, "a", 1, nullptr},
    {"bare line gives default", "[a]\r\nk\r\n", Op::Read, "a", "k", "d", 100, "d", 1, nullptr},
    {"key before any section not in a section", "k=1\r\n[a]\r\n", Op::Read, "a", "k", "d", 100, "d",
     1, nullptr},

    // Values.
    {"empty value is not the default", "[a]\r\nk=\r\n", Op::Read, "a", "k", "d", 100, "", 0,
     nullptr},
    {"plain value", "[a]\r\nk=42\r\n", Op::Read, "a", "k", "NU", 100, "42", 2, nullptr},
    {"blanks around value trimmed", "[a]\r\n  k  =  v w  \r\n", Op::Read, "a", "k", "d", 100, "v w",
     3, nullptr},
    {"tabs and ctrl-z trimmed", "[a]\r\nk=\t\vy\f\x1a\r\n", Op::Read, "a", "k", "d", 100, "y", 1,
     nullptr},
    {"no-break space kept", "[a]\r\nn=x\xA0\r\n", Op::Read, "a", "n", "d", 100, "x\xA0", 2,
     nullptr},
    {"double quotes removed", "[a]\r\nk= \" a b \" \r\n", Op::Read, "a", "k", "d", 100, " a b ", 5,
     nullptr},
    {"single quotes removed", "[a]\r\nk='a b'\r\n", Op::Read, "a", "k", "d", 100, "a b", 3,
     nullptr},
    {"empty quotes", "[a]\r\nk=\"\"\r\n", Op::Read, "a", "k", "d", 100, "", 0, nullptr},
    {"lone quote stays", "[a]\r\nq=\"\r\n", Op::Read, "a", "q", "d", 100, "\"", 1, nullptr},
    {"unbalanced quote stays", "[a]\r\nk='abc\r\n", Op::Read, "a", "k", "d", 100, "'abc", 4,
     nullptr},
    {"mixed quotes stay", "[a]\r\nr='x\"\r\n", Op::Read, "a", "r", "d", 100, "'x\"", 3, nullptr},
    {"inner quote kept", "[a]\r\nk=\"a\"b\"\r\n", Op::Read, "a", "k", "d", 100, "a\"b", 3, nullptr},
    {"semicolon is part of value", "[a]\r\nk=a;b ;c\r\n", Op::Read, "a", "k", "d", 100, "a;b ;c", 6,
     nullptr},
    {"value starting with semicolon", "[a]\r\nk=;x\r\n", Op::Read, "a", "k", "d", 100, ";x", 2,
     nullptr},
    {"equals sign in value", "[a]\r\nk=x=y\r\n", Op::Read, "a", "k", "d", 100, "x=y", 3, nullptr},
    {"windows-1252 bytes passed through", "[a]\r\nk=\xE9t\xE9\r\n", Op::Read, "a", "k", "d", 100,
     "\xE9t\xE9", 3, nullptr},
    {"utf-8 bytes passed through", "[a]\r\nk=voil\xC3\xA0\r\n", Op::Read, "a", "k", "d", 100,
     "voil\xC3\xA0", 6, nullptr},
    {"windows-1252 section name", "[\xC9t\xE9]\r\nk=1\r\n", Op::Read, "\xC9t\xE9", "K", "d", 100,
     "1", 1, nullptr},

    // Truncation.
    {"150 characters into 100", "[a]\r\nk=" PC_150 "\r\n", Op::Read, "a", "k", "d", 100, PC_99, 99,
     nullptr},
    {"size 1 gives empty", "[a]\r\nk=1\r\n", Op::Read, "a", "k", "d", 1, "", 0, nullptr},
    {"size 2 fits one", "[a]\r\nk=12\r\n", Op::Read, "a", "k", "d", 2, "1", 1, nullptr},
    {"quoted value truncated", "[a]\r\nk=\"quoted\"\r\n", Op::Read, "a", "k", "d", 5, "quot", 4,
     nullptr},
    {"quoted value truncated short", "[a]\r\nk='a b'\r\n", Op::Read, "a", "k", "d", 3, "a ", 2,
     nullptr},

    // Names.
    {"section name case", "[Sec]\r\nk=1\r\n", Op::Read, "sEC", "k", "d", 100, "1", 1, nullptr},
    {"key name case", "[a]\r\nKey1=1\r\n", Op::Read, "a", "KEY1", "d", 100, "1", 1, nullptr},
    {"blanks inside brackets", "[ Sec ]\r\nk=1\r\n", Op::Read, "Sec", "k", "d", 100, "1", 1,
     nullptr},
    {"blanks around asked names", "[a]\r\nk=v\r\n", Op::Read, " a ", " k ", "d", 100, "v", 1,
     nullptr},
    {"text after bracket ignored", "[a] trailing\r\nk=1\r\n", Op::Read, "a", "k", "d", 100, "1", 1,
     nullptr},
    {"unclosed bracket is no section", "[a\r\nk=1\r\n", Op::Read, "a", "k", "d", 100, "d", 1,
     nullptr},
    {"last bracket closes", "[b]]\r\nm=2\r\n", Op::Read, "b]", "m", "d", 100, "2", 1, nullptr},
    {"duplicate key first wins", "[a]\r\nk=1\r\nk=2\r\n", Op::Read, "a", "k", "d", 100, "1", 1,
     nullptr},
    {"duplicate section only first searched", "[a]\r\nk=1\r\n[A]\r\nj=2\r\n", Op::Read, "A", "j",
     "d", 100, "d", 1, nullptr},
    {"messy file: first section", PC_MESSY, Op::Read, "sec", "KEY1", "d", 100, "value 1", 7,
     nullptr},
    {"messy file: quoted after tab", PC_MESSY, Op::Read, "SEC", "k2", "d", 100, "quoted", 6,
     nullptr},
    {"messy file: crlf section", PC_MESSY, Op::Read, "other", "x", "d", 100, "1", 1, nullptr},
    {"messy file: bare line", PC_MESSY, Op::Read, "sec", "bare line", "d", 100, "d", 1, nullptr},

    // Line endings.
    {"lf file", "[a]\nk=1\nj=2\n", Op::Read, "a", "j", "d", 100, "2", 1, nullptr},
    {"no final line break", "[a]\r\nk=1", Op::Read, "a", "k", "d", 100, "1", 1, nullptr},
    {"cr alone ends a line", "[a]\rk=1\rj=2\r", Op::Read, "a", "j", "d", 100, "2", 1, nullptr},
    {"utf-8 byte-order mark", "\xEF\xBB\xBF[a]\nk=1\n", Op::Read, "a", "k", "d", 100, "1", 1,
     nullptr},

    // Writes.
    {"write creates file", nullptr, Op::Write, "a", "k", "v", 0, nullptr, 0, "[a]\r\nk=v\r\n"},
    {"write into empty file", "", Op::Write, "a", "k", "1", 0, nullptr, 0, "[a]\r\nk=1\r\n"},
    {"write into blank file", "\n\n", Op::Write, "a", "k", "1", 0, nullptr, 0, "[a]\r\nk=1\r\n"},
    {"write same value leaves file", "[a]\nk=1\n", Op::Write, "a", "k", "1", 0, nullptr, 0,
     "[a]\nk=1\n"},
    {"write same value after trim leaves file", "[a]\n  k = 1  \n", Op::Write, "a", "K", " 1", 0,
     nullptr, 0, "[a]\n  k = 1  \n"},
    {"write updates key of other case", "[a]\nKey1=1\n", Op::Write, "a", "KEY1", "2", 0, nullptr, 0,
     "[a]\r\nKey1=2\r\n"},
    {"write rewrites whole file", PC_MESSY, Op::Write, "sec", "key1", "  new  ", 0, nullptr, 0,
     "; head comment\r\n[Sec]\r\nkey1=new  \r\n; mid comment\r\nbare line\r\nk2=\"quoted\"\r\n"
     "k3='abc\r\nempty=\r\n[other]\r\nx=1\r\n[SEC]\r\nkey1=second\r\n"},
    {"write appends key to its section", "[a]\nk=1\n; c\n\n[b]\n", Op::Write, "a", "j", "2", 0,
     nullptr, 0, "[a]\r\nk=1\r\n; c\r\nj=2\r\n[b]\r\n"},
    {"write appends section at end", "[a]\r\nk=2\r\n", Op::Write, "b", "kk", "v", 0, nullptr, 0,
     "[a]\r\nk=2\r\n[b]\r\nkk=v\r\n"},
    {"write without final line break", "[a]\nk=1", Op::Write, "a", "j", "2", 0, nullptr, 0,
     "[a]\r\nk=1\r\nj=2\r\n"},
    {"write empty value", "[a]\r\nk=1\r\n", Op::Write, "a", "new", "", 0, nullptr, 0,
     "[a]\r\nk=1\r\nnew=\r\n"},
    {"write keeps inner and trailing blanks", "[a]\r\nk=1\r\n", Op::Write, "a", "k", "x\ty ", 0,
     nullptr, 0, "[a]\r\nk=x\ty \r\n"},
    {"write goes to first of duplicate sections", "[a]\nk=1\n[A]\nj=2\n", Op::Write, "A", "j", "3",
     0, nullptr, 0, "[a]\r\nk=1\r\nj=3\r\n[A]\r\nj=2\r\n"},
    {"write updates first duplicate key", "[a]\nk=1\nk=2\n", Op::Write, "a", "k", "3", 0, nullptr,
     0, "[a]\r\nk=3\r\nk=2\r\n"},
    {"write sets bare line", "[a]\nk\n", Op::Write, "a", "k", "1", 0, nullptr, 0, "[a]\r\nk=1\r\n"},
    {"write windows-1252 bytes", "[a]\r\n", Op::Write, "a", "k", "\xE9t\xE9", 0, nullptr, 0,
     "[a]\r\nk=\xE9t\xE9\r\n"},
    {"write keeps lines before first section", "top=1\n; c\n[a]\nk=1\n", Op::Write, "a", "k", "2",
     0, nullptr, 0, "top=1\r\n; c\r\n[a]\r\nk=2\r\n"},
    {"write drops text after bracket", "[a] trailing\nk=1\n", Op::Write, "a", "k", "2", 0, nullptr,
     0, "[a]\r\nk=2\r\n"},
    {"write keeps byte-order mark", "\xEF\xBB\xBF[a]\nk=1\n", Op::Write, "a", "k", "2", 0, nullptr,
     0, "\xEF\xBB\xBF[a]\r\nk=2\r\n"},

    // Deletes.
    {"delete first copy only", "top=1\n[a]\nk=1\nk=2\n", Op::Delete, "a", "k", nullptr, 0, nullptr,
     0, "top=1\r\n[a]\r\nk=2\r\n"},
    {"delete last key keeps section", "[a]\nk=1\n", Op::Delete, "a", "K", nullptr, 0, nullptr, 0,
     "[a]\r\n"},
    {"delete missing key leaves file", "[a]\nk=1\n", Op::Delete, "a", "zz", nullptr, 0, nullptr, 0,
     "[a]\nk=1\n"},
    {"delete in missing section leaves file", "[a]\nk=1\n", Op::Delete, "b", "k", nullptr, 0,
     nullptr, 0, "[a]\nk=1\n"},
    {"delete in missing file creates none", nullptr, Op::Delete, "a", "k", nullptr, 0, nullptr, 0,
     nullptr},
    {"delete looks past first duplicate section", "[a]\nk=1\n[A]\nj=2\n", Op::Delete, "A", "j",
     nullptr, 0, nullptr, 0, "[a]\r\nk=1\r\n[A]\r\n"},
};

#undef PC_10
#undef PC_50
#undef PC_99
#undef PC_150
#undef PC_MESSY

}  // namespace profile_cases
