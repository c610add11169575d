// Loading a library at run time and resolving its functions, with a library
// built for the test (a .so natively, a DLL under Wine).
#include "platform/library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#ifndef SAMPLE_LIBRARY_PATH
#error "SAMPLE_LIBRARY_PATH must name the sample library"
#endif

namespace {

using platform::Library;
using platform::LibraryResult;

using AddFn = int32_t (*)(int32_t, int32_t);
using NameFn = const char* (*)();

// Resolve fills in a typed function pointer, so sample_add(40, 2) returns 42. An unknown name
// returns NoSuchFunction and leaves the pointer null.
TEST(Library, ResolvesTheFunctionsOfALoadedLibrary) {
    Library library;
    ASSERT_TRUE(library.Load(SAMPLE_LIBRARY_PATH)) << library.Error();
    AddFn add = nullptr;
    NameFn name = nullptr;
    ASSERT_EQ(library.Resolve("sample_add", &add), LibraryResult::Ok);
    ASSERT_EQ(library.Resolve("sample_name", &name), LibraryResult::Ok);
    EXPECT_EQ(add(40, 2), 42);
    EXPECT_STREQ(name(), "sample");

    EXPECT_EQ(library.Resolve("sample_subtract", &add), LibraryResult::NoSuchFunction);
    EXPECT_EQ(add, nullptr);
}

// A failed load leaves Loaded() false and a non-empty Error(). Resolve then answers NotLoaded,
// Symbol gives null, and both empty and null paths are refused.
TEST(Library, ALibraryThatCannotBeLoadedSaysSo) {
    Library library;
    EXPECT_FALSE(library.Load("no_such_vendor_library"));
    EXPECT_FALSE(library.Loaded());
    EXPECT_FALSE(library.Error().empty());
    AddFn add = nullptr;
    EXPECT_EQ(library.Resolve("sample_add", &add), LibraryResult::NotLoaded);
    EXPECT_EQ(library.Symbol("sample_add"), nullptr);
    EXPECT_FALSE(library.Load(""));
    EXPECT_FALSE(library.Load(nullptr));
}

// After Unload, Resolve answers NotLoaded, as for a library never loaded, and the pointer stays
// null.
TEST(Library, UnloadingForgetsTheFunctions) {
    Library library;
    ASSERT_TRUE(library.Load(SAMPLE_LIBRARY_PATH)) << library.Error();
    library.Unload();
    EXPECT_FALSE(library.Loaded());
    AddFn add = nullptr;
    EXPECT_EQ(library.Resolve("sample_add", &add), LibraryResult::NotLoaded);
    EXPECT_EQ(add, nullptr);
}

}  // namespace
